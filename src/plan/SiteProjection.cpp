#include "plan/SiteProjection.h"

#include "plan/Compression.h"
#include "platform/ByteOrder.h"
#include "platform/FileError.h"
#include "platform/Prompts.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace wabrin {

CSiteProjection g_projection;

namespace {

constexpr std::size_t kCopyChunk = 1 << 20;

void ShowError(const std::string& strText) {
    Prompts().MessageBox(strText, MsgButtons::Ok);
}

// Closes the projection file whichever way Load ends.
struct CloseOnExit {
    CPosixFile& file;
    ~CloseOnExit() { file.Close(); }
};

} // namespace

std::array<double, 6> CSiteProjection::ReferenceOf(const std::uint8_t* pHeader) {
    static constexpr std::size_t kOffsets[6] = {14, 22, 46, 54, 38, 70};
    std::array<double, 6> values{};
    for (int i = 0; i < 6; ++i)
        values[i] = std::bit_cast<double>(le::U64(pHeader + kOffsets[i]));
    return values;
}

bool CSiteProjection::Load(const std::string& strPath) {
    CloseOnExit closer{m_file};
    if (!OpenFile(strPath))
        return false;
    std::uint64_t nLength = 0;
    if (!m_file.Length(nLength)) {
        ShowError(FileErrorText("read", strPath, m_file.Error()));
        return false;
    }
    // A file shorter than the header leaves the rest of it zero.
    std::array<std::uint8_t, kHeaderBytes> header = {};
    if (m_file.ReadAt(0, header.data(), header.size()) < 0) {
        ShowError(FileErrorText("read", strPath, m_file.Error()));
        return false;
    }
    if (!ExtractPictureBlock(strPath) || !DecompressPicture(strPath))
        return false;

    m_strPath = strPath;
    m_strFileName = LastPathComponent(strPath);
    m_nFileLength = nLength;
    m_header = header;
    m_strPicturePath = strPath + "b";
    m_dReference = ReferenceOf(header.data());
    return true;
}

bool CSiteProjection::OpenFile(const std::string& strPath) {
    if (m_file.Open(strPath, CPosixFile::Mode::Read))
        return true;
    ShowError(FileErrorText("open", strPath, m_file.Error()));
    return false;
}

bool CSiteProjection::ExtractPictureBlock(const std::string& strPath) {
    const std::string strBlock = strPath + "c";
    CPosixFile block;
    if (!block.Open(strBlock, CPosixFile::Mode::Create)) {
        ShowError(FileErrorText("create", strBlock, block.Error()));
        return false;
    }
    std::uint8_t field[4] = {};
    const std::int64_t got = m_file.ReadAt(kHeaderBytes, field, sizeof field);
    if (got < 0) {
        ShowError(FileErrorText("read", strPath, m_file.Error()));
        return false;
    }
    // N counts from offset 146 with its own four bytes; a file ending earlier gives the
    // bytes it has.
    const std::uint64_t nBlock = got == 4 ? le::U32(field) : 0;
    if (!m_file.Seek(kHeaderBytes)) {
        ShowError(FileErrorText("read", strPath, m_file.Error()));
        return false;
    }
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(nBlock, kCopyChunk)));
    for (std::uint64_t left = nBlock; left > 0;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, kCopyChunk));
        const std::int64_t n = m_file.Read(buffer.data(), want);
        if (n < 0) {
            ShowError(FileErrorText("read", strPath, m_file.Error()));
            return false;
        }
        if (!block.Write(buffer.data(), static_cast<std::size_t>(n))) {
            ShowError(FileErrorText("write", strBlock, block.Error()));
            return false;
        }
        if (static_cast<std::size_t>(n) < want)
            break;
        left -= static_cast<std::uint64_t>(n);
    }
    if (!block.Close()) {
        ShowError(FileErrorText("write", strBlock, block.Error()));
        return false;
    }
    return true;
}

bool CSiteProjection::DecompressPicture(const std::string& strPath) {
    auto pCompression = std::make_unique<CCompression>(strPath + "c", strPath + "b");
    const Result<std::uint32_t> decoded = pCompression->Decompress();
    if (!decoded)
        ShowError(decoded.error().Text());
    return decoded.ok();
}

bool CSiteProjection::ReadPictureFile(std::vector<std::uint8_t>& bytes) const {
    CPosixFile file;
    std::uint64_t nLength = 0;
    if (!file.Open(m_strPicturePath, CPosixFile::Mode::Read)) {
        ShowError(FileErrorText("open", m_strPicturePath, file.Error()));
        return false;
    }
    if (!file.Length(nLength)) {
        ShowError(FileErrorText("read", m_strPicturePath, file.Error()));
        return false;
    }
    bytes.resize(static_cast<std::size_t>(nLength));
    const std::int64_t got = file.Read(bytes.data(), bytes.size());
    if (got < 0) {
        ShowError(FileErrorText("read", m_strPicturePath, file.Error()));
        return false;
    }
    bytes.resize(static_cast<std::size_t>(got));
    return true;
}

} // namespace wabrin
