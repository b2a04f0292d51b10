#include "plan/SiteProjection.h"

#include "plan/Compression.h"
#include "platform/ByteOrder.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

namespace wabrin {

CSiteProjection g_projection;

namespace {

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

Status CSiteProjection::Load(const std::string& strPath, const PictureReader& readPicture,
                             WorkFiles workFiles) {
    CloseOnExit closer{m_file};
    if (Status opened = m_file.OpenRegular(strPath); !opened)
        return opened;
    std::uint64_t nLength = 0;
    if (!m_file.Length(nLength))
        return SystemFailure("read", strPath, m_file.Error());
    // A file shorter than the header leaves the rest of it zero.
    std::array<std::uint8_t, kHeaderBytes> header = {};
    if (m_file.ReadAt(0, header.data(), header.size()) < 0)
        return SystemFailure("read", strPath, m_file.Error());
    std::vector<std::uint8_t> picture;
    std::uint32_t nDecoded = 0;
    {
        std::vector<std::uint8_t> block;
        if (Status extracted = ExtractPictureBlock(strPath, block, workFiles); !extracted)
            return extracted;
        if (Status decoded = DecompressPicture(strPath, block, picture, nDecoded, workFiles);
            !decoded)
            return decoded;
    } // the coded block goes before the picture is read
    const auto nAnnounced = static_cast<std::uint32_t>(picture.size());
    if (readPicture) {
        if (Status read = readPicture(picture); !read)
            return read;
    }
    std::vector<std::uint8_t>().swap(picture);
    m_nPictureDecoded = nDecoded;
    m_nPictureAnnounced = nAnnounced;

    m_strPath = strPath;
    m_strFileName = LastPathComponent(strPath);
    m_nFileLength = nLength;
    m_header = header;
    m_strPicturePath = workFiles == WorkFiles::Write ? strPath + "b" : std::string();
    m_dReference = ReferenceOf(header.data());
    return {};
}

std::string ShortPictureWarning(const std::string& strFileName, double percent) {
    char share[32];
    std::snprintf(share, sizeof share, "%.1f", percent);
    return std::string("Only ") + share + " % of the picture of '" + strFileName +
           "' could be read; the rest is white.";
}

std::optional<double> CSiteProjection::PictureReadPercent() const {
    if (m_nPictureDecoded >= m_nPictureAnnounced)
        return std::nullopt;
    return 100.0 * m_nPictureDecoded / m_nPictureAnnounced;
}

Status CSiteProjection::ExtractPictureBlock(const std::string& strPath,
                                            std::vector<std::uint8_t>& block, WorkFiles workFiles) {
    std::uint8_t field[4] = {};
    const std::int64_t got = m_file.ReadAt(kHeaderBytes, field, sizeof field);
    if (got < 0)
        return SystemFailure("read", strPath, m_file.Error());
    // N counts from offset 146 with its own four bytes; a file ending earlier gives the
    // bytes it has.
    const std::uint64_t nBlock = got == 4 ? le::U32(field) : 0;
    std::uint64_t nFileLength = 0;
    if (!m_file.Length(nFileLength))
        return SystemFailure("read", strPath, m_file.Error());
    const std::uint64_t nPresent = nFileLength > kHeaderBytes ? nFileLength - kHeaderBytes : 0;
    block.resize(static_cast<std::size_t>(std::min(nBlock, nPresent)));
    const std::int64_t n = m_file.ReadAt(kHeaderBytes, block.data(), block.size());
    if (n < 0)
        return SystemFailure("read", strPath, m_file.Error());
    block.resize(static_cast<std::size_t>(n));
    if (workFiles == WorkFiles::None)
        return {};
    return ReplaceFileWith(strPath + "c", block);
}

Status CSiteProjection::DecompressPicture(const std::string& strPath,
                                          std::vector<std::uint8_t>& block,
                                          std::vector<std::uint8_t>& picture,
                                          std::uint32_t& nDecoded, WorkFiles workFiles) {
    Result<std::uint32_t> result = [&] {
        auto pCompression = std::make_unique<CCompression>(strPath + "c", strPath + "b");
        return pCompression->DecompressInMemory(block, picture);
    }();
    std::vector<std::uint8_t>().swap(block);
    if (!result)
        return result.error();
    nDecoded = std::min<std::uint32_t>(result.value(), static_cast<std::uint32_t>(picture.size()));
    if (workFiles == WorkFiles::None)
        return {};
    return ReplaceFileWith(strPath + "b", picture);
}

} // namespace wabrin
