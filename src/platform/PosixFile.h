// A file opened for one operation and closed at its end (or when the object goes), with
// the operating system's error number kept for the collector's file error texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wabrin {

class CPlanFile {
public:
    enum class Mode { Read, Create };

    CPlanFile() = default;
    ~CPlanFile() { Close(); }
    CPlanFile(const CPlanFile&) = delete;
    CPlanFile& operator=(const CPlanFile&) = delete;

    // Read: an existing file, read only. Create: created or truncated, write only.
    bool Open(const std::string& strPath, Mode mode);
    bool IsOpen() const { return m_fd >= 0; }
    // Reads up to n bytes, fewer only at the end of the file; the count, or -1.
    std::int64_t Read(void* pBuffer, std::size_t n);
    std::int64_t ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t n);
    bool Seek(std::uint64_t nOffset);
    bool Write(const void* pBuffer, std::size_t n);
    bool Length(std::uint64_t& nLength);
    bool Close();
    // errno of the last failure.
    int Error() const { return m_nError; }

private:
    int m_fd = -1;
    int m_nError = 0;
};

// The last path component: "plans/hall.qpf" gives "hall.qpf".
std::string FileNameOf(const std::string& strPath);

} // namespace wabrin
