/*
 * Wraps POSIX descriptors, repeating calls interrupted by EINTR. The errno of the last failure is
 * kept in the object, so callers test a bool or a count and then read Error. Reads and writes loop
 * through Transfer until the whole count has moved, and WroteAll turns a short write into ENOSPC.
 * OpenRegularFile opens the path without blocking and refuses anything but a regular file before
 * clearing O_NONBLOCK. OpenRegular and ReadSmallFile build on it and return Failure values rather
 * than a bare errno.
 */
#include "platform/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wabrin {
namespace {

// Repeats step(done), which moves bytes from offset done on, until n bytes have moved,
// the file ends (step gives 0) or it fails other than by an interruption: the count
// moved, or -1 with the system's reason in nError.
template <class Step> std::int64_t Transfer(std::size_t n, int& nError, Step step) {
    std::size_t done = 0;
    while (done < n) {
        // Each step starts at done, so after a partial transfer the next call continues with the
        // bytes not yet moved instead of repeating any.
        const ssize_t moved = step(done);
        if (moved < 0) {
            if (errno == EINTR)
                continue;
            nError = errno;
            return -1;
        }
        // Zero means end of file for a read; the loop then stops with the short count instead of
        // spinning.
        if (moved == 0)
            break;
        done += static_cast<std::size_t>(moved);
    }
    return static_cast<std::int64_t>(done);
}

// A write that moved fewer bytes than asked without a reason found no room.
bool WroteAll(std::size_t n, int& nError, std::int64_t moved) {
    if (moved >= 0 && static_cast<std::size_t>(moved) < n)
        nError = ENOSPC;
    return moved >= 0 && static_cast<std::size_t>(moved) == n;
}

} // namespace

bool CPosixFile::Open(const std::string& strPath, Mode mode) {
    // Any descriptor still open is closed first, so reopening the same object does not leak one.
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::Create:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    case Mode::CreateKeep:
        // Leaving the content in place lets the caller take the lock before emptying the file,
        // which O_TRUNC at open would do unlocked.
        flags |= O_WRONLY | O_CREAT;
        break;
    }
    do {
        // The mode 0666 matters only when the file is created, and the process umask narrows it.
        m_fd = ::open(strPath.c_str(), flags, 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_nError = errno;
        return false;
    }
    // A folder opens for reading on Linux but is no file to read.
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        Close();
        m_nError = EISDIR;
        return false;
    }
    return true;
}

Status CPosixFile::OpenRegular(const std::string& strPath) {
    Close();
    Result<int> fd = OpenRegularFile(strPath, O_RDONLY);
    if (!fd) {
        // The errno is copied as well, so Error reports the same failure as the returned Status.
        m_nError = fd.error().sysErr;
        return fd.error();
    }
    m_fd = fd.value();
    return {};
}

Result<int> OpenRegularFile(const std::string& strPath, int nFlags) {
    int fd;
    do {
        // O_NONBLOCK keeps open from waiting, for example on a FIFO with no writer; it is cleared
        // only once the file is known to be regular.
        fd = ::open(strPath.c_str(), nFlags | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return SystemFailure("open", strPath, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // errno is saved before close, which may overwrite it.
        const int err = errno;
        ::close(fd);
        return SystemFailure("open", strPath, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            return SystemFailure("open", strPath, EISDIR);
        return NotRegularFile(strPath);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

Failure NotRegularFile(const std::string& strPath) {
    return Refusal("open", strPath, "not a regular file");
}

bool CPosixFile::Lock(bool bShared) {
    int rc;
    do {
        // LOCK_NB makes the call fail at once when the lock is held instead of waiting for it.
        rc = ::flock(m_fd, (bShared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        // EWOULDBLOCK becomes EBUSY, so the error text reports a busy file rather than a call that
        // would block.
        m_nError = errno == EWOULDBLOCK ? EBUSY : errno;
        return false;
    }
    return true;
}

std::int64_t CPosixFile::Read(void* pBuffer, std::size_t n) {
    char* p = static_cast<char*>(pBuffer);
    // Read moves the file position forward by the count read; a count below n means the file
    // ended.
    return Transfer(n, m_nError,
                    [&](std::size_t done) { return ::read(m_fd, p + done, n - done); });
}

bool CPosixFile::Seek(std::uint64_t nOffset) {
    if (::lseek(m_fd, static_cast<off_t>(nOffset), SEEK_SET) < 0) {
        m_nError = errno;
        return false;
    }
    return true;
}

std::int64_t CPosixFile::ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t n) {
    char* p = static_cast<char*>(pBuffer);
    return Transfer(n, m_nError, [&](std::size_t done) {
        // The offset advances by done on each call, so a partial pread continues at the next
        // unread byte without touching the file position.
        return ::pread(m_fd, p + done, n - done, static_cast<off_t>(nOffset + done));
    });
}

bool CPosixFile::WriteAt(std::uint64_t nOffset, const void* pBuffer, std::size_t n) {
    const char* p = static_cast<const char*>(pBuffer);
    // A pwrite that moves 0 bytes ends Transfer early, and WroteAll then reports the shortfall as
    // ENOSPC.
    return WroteAll(n, m_nError, Transfer(n, m_nError, [&](std::size_t done) {
                        return ::pwrite(m_fd, p + done, n - done,
                                        static_cast<off_t>(nOffset + done));
                    }));
}

bool CPosixFile::Truncate(std::uint64_t nLength) {
    int rc;
    do {
        rc = ::ftruncate(m_fd, static_cast<off_t>(nLength));
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        m_nError = errno;
        return false;
    }
    return true;
}

bool CPosixFile::Sync() {
    if (::fsync(m_fd) < 0) {
        m_nError = errno;
        return false;
    }
    return true;
}

bool CPosixFile::Write(const void* pBuffer, std::size_t n) {
    const char* p = static_cast<const char*>(pBuffer);
    return WroteAll(n, m_nError, Transfer(n, m_nError, [&](std::size_t done) {
                        return ::write(m_fd, p + done, n - done);
                    }));
}

bool CPosixFile::Length(std::uint64_t& nLength) {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        m_nError = errno;
        return false;
    }
    // The length comes from the open descriptor, so it includes writes made through it and does
    // not depend on the file position.
    nLength = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool CPosixFile::Close() {
    // Closing a file that was never opened or is already closed succeeds, so Open and the
    // destructor can always call Close.
    if (m_fd < 0)
        return true;
    const int result = ::close(m_fd);
    // m_fd is cleared even when close fails, because on Linux the descriptor is released either
    // way.
    m_fd = -1;
    if (result != 0) {
        m_nError = errno;
        return false;
    }
    return true;
}

std::string LastPathComponent(const std::string& strPath) {
    const std::size_t slash = strPath.find_last_of('/');
    // A path with no slash is returned whole, and a path ending in a slash gives an empty name.
    return slash == std::string::npos ? strPath : strPath.substr(slash + 1);
}

Result<std::string> ReadSmallFile(const std::string& strPath, std::size_t nMaxBytes,
                                  const std::string& strWhat) {
    CPosixFile file;
    if (Status opened = file.OpenRegular(strPath); !opened)
        return opened.error();
    std::string text;
    char buffer[65536];
    for (;;) {
        const std::int64_t n = file.Read(buffer, sizeof buffer);
        if (n < 0)
            return SystemFailure("read", strPath, file.Error());
        if (n == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
        // The size is checked after each append, so a file of exactly nMaxBytes is accepted and
        // one byte more is refused; at most one buffer is read past the limit.
        if (text.size() > nMaxBytes)
            return Refusal("read", strPath, "too large for " + strWhat);
    }
}

} // namespace wabrin
