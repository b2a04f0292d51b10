// One bit per pixel of a picture: which pixels something opaque will paint over. The
// survey markers use it to leave out circles and lines that later ones hide.
#pragma once

#include <cstdint>
#include <vector>

namespace wabrin {

class COcclusionMask {
public:
    void Reset(int nWidth, int nHeight);
    // Pixels outside the picture count as covered: nothing there can be seen.
    bool SpanCovered(int y, int x0, int n) const;
    void CoverSpan(int y, int x0, int n);
    // Edges included.
    bool RectCovered(int left, int top, int right, int bottom) const;
    void CoverRect(int left, int top, int right, int bottom);

private:
    bool ClipSpan(int y, int& x0, int& x1) const;

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nWords = 0; // 64-bit words per row
    std::vector<std::uint64_t> m_bits;
};

} // namespace wabrin
