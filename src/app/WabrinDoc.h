// CWabrinDoc: the frame's empty document. It holds no data and stores nothing; the
// survey lives in the site view's data file.
#pragma once

namespace wabrin {

class CWabrinDoc {
public:
    virtual ~CWabrinDoc() = default;
    bool OnNewDocument() { return true; }
};

} // namespace wabrin
