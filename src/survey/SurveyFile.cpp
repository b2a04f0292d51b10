#include "survey/SurveyFile.h"

#include "platform/Folder.h"
#include "platform/PosixFile.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace wabrin {

namespace {

// How long a writer waits for another writer to let go of the file.
constexpr auto kBusyWait = std::chrono::seconds(2);
constexpr auto kBusyRetry = std::chrono::milliseconds(20);

// The exclusive lock of a writer; EBUSY when another writer still holds it after
// kBusyWait. Readers take no lock, so only writers wait here.
int LockForWriting(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + kBusyWait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return errno;
        if (std::chrono::steady_clock::now() >= deadline)
            return EBUSY;
        std::this_thread::sleep_for(kBusyRetry);
    }
}

} // namespace

Status CSurveyFile::Open(SurveyOpenMode mode) {
    Close();
    // Only a regular file is a survey: a FIFO or a device is refused before anything
    // waits on it (an existing one before it is opened for writing, and every open is
    // non-blocking until the descriptor has been checked).
    struct stat st;
    if (mode == SurveyOpenMode::Create && ::stat(m_strPath.c_str(), &st) == 0 &&
        !S_ISREG(st.st_mode))
        return NotRegular(st);
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
    case SurveyOpenMode::Create:
        // No O_TRUNC: the file is emptied only once the lock is ours.
        flags |= O_WRONLY | O_CREAT;
        break;
    case SurveyOpenMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case SurveyOpenMode::Read:
        flags |= O_RDONLY;
        break;
    }
    int fd;
    do {
        fd = ::open(m_strPath.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Error(mode == SurveyOpenMode::Create ? "create" : "open", errno);
    if (::fstat(fd, &st) < 0) {
        const int err = errno;
        ::close(fd);
        return Error("open", err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return NotRegular(st);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Writers exclude each other, so other programs may read the file but not write
    // it meanwhile; a reader takes no lock, so it never costs a writer its store and
    // never fails because a writer holds the file.
    if (mode != SurveyOpenMode::Read) {
        if (const int err = LockForWriting(fd); err != 0) {
            ::close(fd);
            return Error("open", err);
        }
    }
    m_nFd = fd;
    if (mode == SurveyOpenMode::Create) {
        if (Status emptied = Truncate(0); !emptied) {
            Close();
            return emptied;
        }
    }
    return {};
}

void CSurveyFile::Close() {
    if (m_nFd >= 0) {
        ::close(m_nFd); // also releases the lock
        m_nFd = -1;
    }
}

Status CSurveyFile::ReadLayout(SurveyLayout& layout) {
    std::size_t got = 0;
    if (Status read = ReadAt(0, layout.header.data(), kSurveyHeaderSize, got); !read)
        return read;
    if (got < kSurveyHeaderSize || !HasSurveyMagic(layout.header))
        return NotValid(m_strPath);
    // A pair inside the header cannot be one the collector wrote, and points behind it
    // would lie over the header, where writing would destroy it.
    const std::uint64_t pairOffset = RecordSizePairOffset(layout.header);
    if (pairOffset < kSurveyHeaderSize)
        return NotValid(m_strPath);
    std::uint8_t pair[kRecordSizePairSize];
    if (Status read = ReadAt(pairOffset, pair, sizeof pair, got); !read)
        return read;
    if (got < sizeof pair)
        return NotValid(m_strPath);
    layout.pointRecordSize = le::U32(pair);
    layout.scanRecordSize = le::U32(pair + 4);
    layout.dataStart = pairOffset + kRecordSizePairSize;
    if (layout.pointRecordSize < kPointRecordSize || layout.scanRecordSize < kScanRecordSize ||
        layout.pointRecordSize > kMaxStoredRecordSize ||
        layout.scanRecordSize > kMaxStoredRecordSize)
        return NotValid(m_strPath);
    return {};
}

Status CSurveyFile::OpenForReading(SurveyLayout& layout) {
    if (Status opened = Open(SurveyOpenMode::Read); !opened)
        return opened;
    return ReadLayout(layout);
}

Status CSurveyFile::ReadAt(std::uint64_t pos, std::uint8_t* p, std::size_t n, std::size_t& got) {
    got = 0;
    while (got < n) {
        const ssize_t r = ::pread(m_nFd, p + got, n - got, static_cast<off_t>(pos + got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return Error("read", errno);
        }
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return {};
}

Status CSurveyFile::WriteAt(std::uint64_t pos, const std::uint8_t* p, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pwrite(m_nFd, p + done, n - done, static_cast<off_t>(pos + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return Error("write", errno);
        }
        if (r == 0)
            return Error("write", ENOSPC);
        done += static_cast<std::size_t>(r);
    }
    return {};
}

Status CSurveyFile::Truncate(std::uint64_t length) {
    int rc;
    do {
        rc = ::ftruncate(m_nFd, static_cast<off_t>(length));
    } while (rc < 0 && errno == EINTR);
    if (rc < 0)
        return Error("write", errno);
    return {};
}

Status CSurveyFile::Sync() {
    if (::fsync(m_nFd) < 0)
        return Error("write", errno);
    return {};
}

Status CSurveyFile::Length(std::uint64_t& length) {
    struct stat st;
    if (::fstat(m_nFd, &st) < 0)
        return Error("read", errno);
    length = static_cast<std::uint64_t>(st.st_size);
    return {};
}

Failure CSurveyFile::Error(const char* verb, int err) const {
    return SystemFailure(verb, m_strPath, err);
}

Failure CSurveyFile::NotRegular(const struct stat& st) const {
    if (S_ISDIR(st.st_mode))
        return Error("open", EISDIR);
    return NotRegularFile(m_strPath);
}

Status CSurveyFile::SyncFolder() {
    return SyncFolderOf(m_strPath);
}

Failure CSurveyFile::NotValid(const std::string& path) {
    return Verdict(path, "This is not a valid data file.", kSurveyNotValid);
}

} // namespace wabrin
