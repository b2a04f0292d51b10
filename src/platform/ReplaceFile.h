// Writing a file by replacing it, the one way the program writes a whole file: the bytes
// go to a new file in the same folder (created exclusively, never through a link), are
// flushed to stable storage, and the new file is renamed over the target and the folder
// flushed. An existing file or link at the target is never opened, so a link there is
// replaced rather than written through, and readers see the old file or the new one,
// never a half-written one. On any failure the new file is removed and the old one stays
// whole.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace wabrin {

// A replacement under way, for a writer that produces its bytes in pieces or through a
// stdio stream. Failures name the target with the action "create" (the new file cannot
// be made or renamed into place) or "write" and the system's reason. Destroying it before
// Commit removes the new file and leaves the target as it was.
class CFileReplacement {
public:
    explicit CFileReplacement(std::string strPath) : m_strPath(std::move(strPath)) {}
    ~CFileReplacement() { Abandon(); }
    CFileReplacement(const CFileReplacement&) = delete;
    CFileReplacement& operator=(const CFileReplacement&) = delete;

    // Creates the new file beside the target.
    Status Begin();
    Status Write(std::span<const std::uint8_t> bytes);
    // A stdio stream on the new file, for writers that print (valid until Commit or
    // Abandon; null when it cannot be made). Its errors are found by Commit.
    std::FILE* Stream();
    // Flushes the new file, renames it over the target and flushes the folder.
    Status Commit();
    // Removes the new file, if any; the target stays as it was.
    void Abandon();
    const std::string& Path() const { return m_strPath; }

private:
    Status Fail(const char* action, int err);

    std::string m_strPath;
    std::string m_strTemp;
    int m_fd = -1;
    std::FILE* m_pStream = nullptr;
    int m_nStreamError = 0;
};

// Replaces strPath with bytes, as CFileReplacement does.
Status ReplaceFileWith(const std::string& strPath, std::span<const std::uint8_t> bytes);

} // namespace wabrin
