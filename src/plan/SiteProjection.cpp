#include "plan/SiteProjection.h"

#include "plan/Compression.h"
#include "platform/ByteOrder.h"
#include "platform/FileError.h"
#include "platform/Prompts.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace wabrin {

CSiteProjection g_projection;

namespace {

void ShowError(const std::string& strText) {
    Prompts().MessageBox(strText, MsgButtons::Ok);
}

double ReadLeDouble(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    return std::bit_cast<double>(bits);
}

// Closes the projection file whichever way Load ends.
struct CloseOnExit {
    CPlanFile& file;
    ~CloseOnExit() { file.Close(); }
};

} // namespace

std::array<double, 6> CSiteProjection::ReferenceOf(const std::uint8_t* pHeader) {
    static constexpr std::size_t kOffsets[6] = {14, 22, 46, 54, 38, 70};
    std::array<double, 6> values{};
    for (int i = 0; i < 6; ++i)
        values[i] = ReadLeDouble(pHeader + kOffsets[i]);
    return values;
}

bool CSiteProjection::Load(const std::string& strPath, const PictureReader& readPicture) {
    m_strLoading = strPath;
    CloseOnExit closer{m_file};
    if (!OpenFile())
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
    std::vector<std::uint8_t> picture;
    {
        std::vector<std::uint8_t> block;
        if (!ExtractPictureBlock(block) || !DecompressPicture(block, picture))
            return false;
    } // the coded block goes before the picture is read
    if (readPicture && !readPicture(picture))
        return false;
    std::vector<std::uint8_t>().swap(picture);

    m_strPath = strPath;
    m_strFileName = FileNameOf(strPath);
    m_nFileLength = nLength;
    m_header = header;
    m_strPicturePath = strPath + "b";
    m_dReference = ReferenceOf(header.data());
    return true;
}

bool CSiteProjection::OpenFile() {
    if (m_file.Open(m_strLoading, CPlanFile::Mode::Read))
        return true;
    ShowError(FileErrorText("open", m_strLoading, m_file.Error()));
    return false;
}

bool CSiteProjection::WriteWorkFile(const std::string& strPath,
                                    std::span<const std::uint8_t> bytes) {
    const Status status = ReplaceFileWith(strPath, bytes);
    if (!status)
        ShowError(status.error().Text());
    return status.ok();
}

bool CSiteProjection::ExtractPictureBlock(std::vector<std::uint8_t>& block) {
    std::uint8_t field[4] = {};
    const std::int64_t got = m_file.ReadAt(kHeaderBytes, field, sizeof field);
    if (got < 0) {
        ShowError(FileErrorText("read", m_strLoading, m_file.Error()));
        return false;
    }
    // N counts from offset 146 with its own four bytes; a file ending earlier gives the
    // bytes it has.
    const std::uint64_t nBlock = got == 4 ? le::U32(field) : 0;
    std::uint64_t nFileLength = 0;
    if (!m_file.Length(nFileLength)) {
        ShowError(FileErrorText("read", m_strLoading, m_file.Error()));
        return false;
    }
    const std::uint64_t nPresent = nFileLength > kHeaderBytes ? nFileLength - kHeaderBytes : 0;
    block.resize(static_cast<std::size_t>(std::min(nBlock, nPresent)));
    const std::int64_t n = m_file.ReadAt(kHeaderBytes, block.data(), block.size());
    if (n < 0) {
        ShowError(FileErrorText("read", m_strLoading, m_file.Error()));
        return false;
    }
    block.resize(static_cast<std::size_t>(n));
    return WriteWorkFile(m_strLoading + "c", block);
}

bool CSiteProjection::DecompressPicture(std::vector<std::uint8_t>& block,
                                        std::vector<std::uint8_t>& picture) {
    DecompressResult result;
    {
        auto pCompression = std::make_unique<CCompression>(m_strLoading + "c", m_strLoading + "b");
        result = pCompression->DecompressInMemory(block, picture);
    }
    std::vector<std::uint8_t>().swap(block);
    if (!result.bOk) {
        ShowError(result.strError);
        return false;
    }
    return WriteWorkFile(m_strLoading + "b", picture);
}

} // namespace wabrin
