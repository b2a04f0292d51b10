/*
 * Begin creates an exclusive temporary beside the target, Write and the optional Stream put bytes
 * into it, and Commit flushes, closes and renames it over the target, then returns what
 * SyncFolderOf reports. Every failing step of Begin, Write and Commit goes through Fail or its own
 * cleanup, which removes the temporary. The stream and the raw descriptor share one file offset,
 * and Write flushes the stream first, so bytes land in call order.
 */
#include "platform/ReplaceFile.h"

#include "platform/Folder.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace wabrin {

namespace {

// A new file beside strPath, created exclusively (O_EXCL does not follow a link either);
// its name is returned in strTemp.
int CreateTemporary(const std::string& strPath, std::string& strTemp) {
    static std::atomic<unsigned> s_nSerial{0};
    const std::size_t slash = strPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : strPath.substr(0, slash + 1);
    const std::string name = strPath.substr(folder.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For "/data/plan.wsd" this tries names like "/data/.plan.wsd.<pid>.<serial>.tmp"; the
        // process-wide atomic serial keeps threads apart, and up to 100 names are tried while each
        // already exists.
        strTemp = folder + "." + name + "." + std::to_string(::getpid()) + "." +
                  std::to_string(s_nSerial++) + ".tmp";
        int fd;
        do {
            fd =
                ::open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        // Any error other than EEXIST ends the attempts at once, with errno kept for the caller.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

Status CFileReplacement::Fail(const char* action, int err) {
    Abandon();
    return SystemFailure(action, m_strPath, err);
}

Status CFileReplacement::Begin() {
    Abandon();
    m_fd = CreateTemporary(m_strPath, m_strTemp);
    if (m_fd < 0) {
        m_strTemp.clear();
        return SystemFailure("create", m_strPath, errno);
    }
    return {};
}

Status CFileReplacement::Write(std::span<const std::uint8_t> bytes) {
    // Bytes still buffered in the stream go out before these, since both write at the shared
    // offset.
    if (m_pStream != nullptr && std::fflush(m_pStream) != 0)
        return Fail("write", errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write that moves nothing without a reason found no room.
        if (put <= 0)
            return Fail("write", put < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(put);
    }
    return {};
}

std::FILE* CFileReplacement::Stream() {
    if (m_pStream == nullptr && m_fd >= 0) {
        // The stream gets its own descriptor, so that closing it leaves m_fd to Commit.
        const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        // When fdopen fails its duplicate is closed and null is returned; a later call tries
        // again.
        if (fd >= 0 && !(m_pStream = ::fdopen(fd, "wb")))
            ::close(fd);
    }
    return m_pStream;
}

Status CFileReplacement::Commit() {
    if (m_fd < 0)
        return SystemFailure("write", m_strPath, EBADF);
    if (m_pStream != nullptr) {
        errno = 0;
        // errno is cleared first, so an error flag set without a fresh errno is reported as EIO.
        const bool bFailed = std::fflush(m_pStream) != 0 || std::ferror(m_pStream) != 0;
        const int err = errno != 0 ? errno : EIO;
        std::fclose(m_pStream);
        m_pStream = nullptr;
        if (bFailed)
            return Fail("write", err);
    }
    // EINVAL means the file cannot be synced at all, which is not taken as a failure.
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        return Fail("write", errno);
    const int fd = m_fd;
    // m_fd is cleared before close, so Abandon never closes the number a second time.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        ::unlink(m_strTemp.c_str());
        m_strTemp.clear();
        return SystemFailure("write", m_strPath, err);
    }
    if (::rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
        const int err = errno;
        ::unlink(m_strTemp.c_str());
        m_strTemp.clear();
        return SystemFailure("create", m_strPath, err);
    }
    m_strTemp.clear();
    return SyncFolderOf(m_strPath);
}

void CFileReplacement::Abandon() {
    if (m_pStream != nullptr) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_strTemp.empty()) {
        ::unlink(m_strTemp.c_str());
        m_strTemp.clear();
    }
}

Status ReplaceFileWith(const std::string& strPath, std::span<const std::uint8_t> bytes) {
    CFileReplacement replacement(strPath);
    if (Status begun = replacement.Begin(); !begun)
        return begun;
    if (Status written = replacement.Write(bytes); !written)
        return written;
    return replacement.Commit();
}

} // namespace wabrin
