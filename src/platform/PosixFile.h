// A POSIX file opened for one operation and closed at its end (or when the object goes),
// with the operating system's error number kept for the collector's file error texts.
#pragma once

#include "platform/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace wabrin {

class CPosixFile {
public:
    enum class Mode {
        Read,      // an existing file, read only
        Create,    // created or truncated, write only
        ReadWrite, // an existing file, read and write
        CreateKeep // created if missing, write only, not emptied (lock it, then Truncate)
    };

    CPosixFile() = default;
    ~CPosixFile() { Close(); }
    CPosixFile(const CPosixFile&) = delete;
    CPosixFile& operator=(const CPosixFile&) = delete;

    // A folder does not open (EISDIR).
    bool Open(const std::string& strPath, Mode mode);
    // An existing regular file, read only, as OpenRegularFile opens it.
    Status OpenRegular(const std::string& strPath);
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // An advisory lock on the whole file, shared or exclusive, without waiting: EBUSY
    // when another holder has it.
    bool Lock(bool bShared);
    // Reads up to n bytes, fewer only at the end of the file; the count, or -1.
    std::int64_t Read(void* pBuffer, std::size_t n);
    // The same at an offset, leaving the file position alone.
    std::int64_t ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t n);
    bool Seek(std::uint64_t nOffset);
    bool Write(const void* pBuffer, std::size_t n);
    // Writes all n bytes at an offset, leaving the file position alone.
    bool WriteAt(std::uint64_t nOffset, const void* pBuffer, std::size_t n);
    bool Truncate(std::uint64_t nLength);
    bool Sync(); // to stable storage
    bool Length(std::uint64_t& nLength);
    bool Close();
    // errno of the last failure.
    int Error() const { return m_nError; }

private:
    int m_fd = -1;
    int m_nError = 0;
};

// Opens an existing file (flags: O_RDONLY or O_RDWR, O_CLOEXEC is added) without waiting
// on it, as opening a FIFO or a device would, and refuses anything but a regular file: a
// folder with the system's EISDIR, anything else as NotRegularFile says. The descriptor
// is left blocking.
Result<int> OpenRegularFile(const std::string& strPath, int nFlags);
// "Cannot open 'PATH': not a regular file." for a FIFO, a device or a socket.
Failure NotRegularFile(const std::string& strPath);
// A small text file whole (a project, a site model, a grid), opened as OpenRegularFile
// opens it; more than nMaxBytes is refused as "too large for strWhat".
Result<std::string> ReadSmallFile(const std::string& strPath, std::size_t nMaxBytes,
                                  const std::string& strWhat);

// The last path component: "plans/hall.qpf" gives "hall.qpf".
std::string LastPathComponent(const std::string& strPath);

} // namespace wabrin
