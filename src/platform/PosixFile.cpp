#include "platform/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wabrin {

bool CPosixFile::Open(const std::string& strPath, Mode mode) {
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
        flags |= O_WRONLY | O_CREAT;
        break;
    }
    do {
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

bool CPosixFile::Lock(bool bShared) {
    int rc;
    do {
        rc = ::flock(m_fd, (bShared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        m_nError = errno == EWOULDBLOCK ? EBUSY : errno;
        return false;
    }
    return true;
}

std::int64_t CPosixFile::Read(void* pBuffer, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::read(m_fd, static_cast<char*>(pBuffer) + done, n - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            m_nError = errno;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

bool CPosixFile::Seek(std::uint64_t nOffset) {
    if (::lseek(m_fd, static_cast<off_t>(nOffset), SEEK_SET) < 0) {
        m_nError = errno;
        return false;
    }
    return true;
}

std::int64_t CPosixFile::ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(m_fd, static_cast<char*>(pBuffer) + done, n - done,
                                    static_cast<off_t>(nOffset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            m_nError = errno;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

bool CPosixFile::WriteAt(std::uint64_t nOffset, const void* pBuffer, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(m_fd, static_cast<const char*>(pBuffer) + done, n - done,
                                     static_cast<off_t>(nOffset + done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            m_nError = errno;
            return false;
        }
        if (put == 0) {
            m_nError = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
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
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(m_fd, static_cast<const char*>(pBuffer) + done, n - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            m_nError = errno;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool CPosixFile::Length(std::uint64_t& nLength) {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        m_nError = errno;
        return false;
    }
    nLength = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool CPosixFile::Close() {
    if (m_fd < 0)
        return true;
    const int result = ::close(m_fd);
    m_fd = -1;
    if (result != 0) {
        m_nError = errno;
        return false;
    }
    return true;
}

std::string LastPathComponent(const std::string& strPath) {
    const std::size_t slash = strPath.find_last_of('/');
    return slash == std::string::npos ? strPath : strPath.substr(slash + 1);
}

} // namespace wabrin
