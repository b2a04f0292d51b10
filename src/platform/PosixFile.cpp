#include "platform/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wabrin {

bool CPlanFile::Open(const std::string& strPath, Mode mode) {
    Close();
    const int flags = mode == Mode::Read ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
    m_fd = ::open(strPath.c_str(), flags | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_nError = errno;
        return false;
    }
    if (mode == Mode::Read) {
        // A folder opens for reading on Linux but cannot be read as a projection.
        struct stat st {};
        if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            Close();
            m_nError = EISDIR;
            return false;
        }
    }
    return true;
}

std::int64_t CPlanFile::Read(void* pBuffer, std::size_t n) {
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

bool CPlanFile::Seek(std::uint64_t nOffset) {
    if (::lseek(m_fd, static_cast<off_t>(nOffset), SEEK_SET) < 0) {
        m_nError = errno;
        return false;
    }
    return true;
}

std::int64_t CPlanFile::ReadAt(std::uint64_t nOffset, void* pBuffer, std::size_t n) {
    return Seek(nOffset) ? Read(pBuffer, n) : -1;
}

bool CPlanFile::Write(const void* pBuffer, std::size_t n) {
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

bool CPlanFile::Length(std::uint64_t& nLength) {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        m_nError = errno;
        return false;
    }
    nLength = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool CPlanFile::Close() {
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

std::string FileNameOf(const std::string& strPath) {
    const std::size_t slash = strPath.find_last_of('/');
    return slash == std::string::npos ? strPath : strPath.substr(slash + 1);
}

} // namespace wabrin
