#include "survey/SurveyFile.h"

#include "platform/FileError.h"
#include "platform/Prompts.h"

#include <cerrno>

namespace wabrin {

bool CSurveyFile::Open(SurveyOpenMode mode) {
    Close();
    CPosixFile::Mode fileMode = CPosixFile::Mode::Read;
    switch (mode) {
    case SurveyOpenMode::Create:
        // Not emptied on opening: the file is emptied only once the lock is ours.
        fileMode = CPosixFile::Mode::CreateKeep;
        break;
    case SurveyOpenMode::ReadWrite:
        fileMode = CPosixFile::Mode::ReadWrite;
        break;
    case SurveyOpenMode::Read:
        fileMode = CPosixFile::Mode::Read;
        break;
    }
    if (!m_file.Open(m_strPath, fileMode)) {
        ShowError(mode == SurveyOpenMode::Create ? "create" : "open", m_file.Error());
        return false;
    }
    // Another program holding the lock is reported as EBUSY.
    if (!m_file.Lock(mode == SurveyOpenMode::Read)) {
        const int err = m_file.Error();
        m_file.Close();
        ShowError("open", err);
        return false;
    }
    if (mode == SurveyOpenMode::Create && !Truncate(0)) {
        Close();
        return false;
    }
    return true;
}

void CSurveyFile::Close() {
    m_file.Close(); // also releases the lock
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
    const std::int64_t r = m_file.ReadAt(pos, p, n);
    got = r < 0 ? 0 : static_cast<std::size_t>(r);
    if (r < 0)
        ShowError("read", m_file.Error());
    return r >= 0;
}

bool CSurveyFile::WriteAt(std::uint64_t pos, const std::uint8_t* p, std::size_t n) {
    if (m_file.WriteAt(pos, p, n))
        return true;
    ShowError("write", m_file.Error());
    return false;
}

bool CSurveyFile::Truncate(std::uint64_t length) {
    if (m_file.Truncate(length))
        return true;
    ShowError("write", m_file.Error());
    return false;
}

bool CSurveyFile::Sync() {
    if (m_file.Sync())
        return true;
    ShowError("write", m_file.Error());
    return false;
}

bool CSurveyFile::Length(std::uint64_t& length) {
    if (m_file.Length(length))
        return true;
    ShowError("read", m_file.Error());
    return false;
}

void CSurveyFile::ShowError(const char* verb, int err) const {
    Prompts().MessageBox(FileErrorText(verb, m_strPath, err), MsgButtons::Ok);
}

void CSurveyFile::ShowNotValid() {
    Prompts().MessageBox("This is not a valid data file.", MsgButtons::Ok);
}

} // namespace wabrin
