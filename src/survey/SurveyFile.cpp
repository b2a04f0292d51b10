#include "survey/SurveyFile.h"

#include "platform/FileError.h"
#include "platform/Prompts.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wabrin {

bool CSurveyFile::Open(SurveyOpenMode mode) {
    Close();
    int flags = O_CLOEXEC;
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
    if (fd < 0) {
        ShowError(mode == SurveyOpenMode::Create ? "create" : "open", errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        ShowError("open", EISDIR);
        return false;
    }
    const int lock = (mode == SurveyOpenMode::Read ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int rc;
    do {
        rc = ::flock(fd, lock);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        const int err = errno == EWOULDBLOCK ? EBUSY : errno; // held by another program
        ::close(fd);
        ShowError("open", err);
        return false;
    }
    m_nFd = fd;
    if (mode == SurveyOpenMode::Create && !Truncate(0)) {
        Close();
        return false;
    }
    return true;
}

void CSurveyFile::Close() {
    if (m_nFd >= 0) {
        ::close(m_nFd); // also releases the lock
        m_nFd = -1;
    }
}

bool CSurveyFile::ReadLayout(SurveyLayout& layout) {
    std::size_t got = 0;
    if (!ReadAt(0, layout.header.data(), kSurveyHeaderSize, got))
        return false;
    if (got < kSurveyHeaderSize || !HasSurveyMagic(layout.header)) {
        ShowNotValid();
        return false;
    }
    // A pair inside the header cannot be one the collector wrote, and points behind it
    // would lie over the header, where writing would destroy it.
    const std::uint64_t pairOffset = RecordSizePairOffset(layout.header);
    if (pairOffset < kSurveyHeaderSize) {
        ShowNotValid();
        return false;
    }
    std::uint8_t pair[kRecordSizePairSize];
    if (!ReadAt(pairOffset, pair, sizeof pair, got))
        return false;
    if (got < sizeof pair) {
        ShowNotValid();
        return false;
    }
    layout.pointRecordSize = le::U32(pair);
    layout.scanRecordSize = le::U32(pair + 4);
    layout.dataStart = pairOffset + kRecordSizePairSize;
    if (layout.pointRecordSize < kPointRecordSize || layout.scanRecordSize < kScanRecordSize ||
        layout.pointRecordSize > kMaxStoredRecordSize ||
        layout.scanRecordSize > kMaxStoredRecordSize) {
        ShowNotValid();
        return false;
    }
    return true;
}

bool CSurveyFile::ReadAt(std::uint64_t pos, std::uint8_t* p, std::size_t n, std::size_t& got) {
    got = 0;
    while (got < n) {
        const ssize_t r = ::pread(m_nFd, p + got, n - got, static_cast<off_t>(pos + got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            ShowError("read", errno);
            return false;
        }
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

bool CSurveyFile::WriteAt(std::uint64_t pos, const std::uint8_t* p, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pwrite(m_nFd, p + done, n - done, static_cast<off_t>(pos + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            ShowError("write", errno);
            return false;
        }
        if (r == 0) {
            ShowError("write", ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(r);
    }
    return true;
}

bool CSurveyFile::Truncate(std::uint64_t length) {
    int rc;
    do {
        rc = ::ftruncate(m_nFd, static_cast<off_t>(length));
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        ShowError("write", errno);
        return false;
    }
    return true;
}

bool CSurveyFile::Sync() {
    if (::fsync(m_nFd) < 0) {
        ShowError("write", errno);
        return false;
    }
    return true;
}

bool CSurveyFile::Length(std::uint64_t& length) {
    struct stat st;
    if (::fstat(m_nFd, &st) < 0) {
        ShowError("read", errno);
        return false;
    }
    length = static_cast<std::uint64_t>(st.st_size);
    return true;
}

void CSurveyFile::ShowError(const char* verb, int err) const {
    Prompts().MessageBox(FileErrorText(verb, m_strPath, err), MsgButtons::Ok);
}

void CSurveyFile::ShowNotValid() {
    Prompts().MessageBox("This is not a valid data file.", MsgButtons::Ok);
}

} // namespace wabrin
