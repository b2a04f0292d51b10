/*
 * Loads a projection file: it reads the 146-byte header, decodes the coded picture block that
 * follows it a piece at a time, and, if asked, writes the block and the decoded picture as work
 * files before a reader takes the picture. Load works on locals and assigns the members that the
 * accessors return only after every step succeeded. BlockExtent sizes the block for both CopyBlock
 * and DecompressPicture. WriteWorkFiles does the copy again on its own handle for loads made with
 * Later, and TakeLoaded copies in another instance's results.
 */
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
    // This is a reference, so the guard must be declared after the file it closes; it is then
    // destroyed first, as both uses here do.
    CPosixFile& file;
    ~CloseOnExit() { file.Close(); }
};

// How much of the block a copy into its work file reads at a time.
constexpr std::size_t kCopyPiece = 1 << 20;

} // namespace

std::array<double, 6> CSiteProjection::ReferenceOf(const std::uint8_t* pHeader) {
    // The entries follow the order of the returned values, not of the offsets: the fifth value
    // comes from offset 38. Each value takes 8 bytes, so the last ends at byte 77, inside the
    // header.
    static constexpr std::size_t kOffsets[6] = {14, 22, 46, 54, 38, 70};
    std::array<double, 6> values{};
    for (int i = 0; i < 6; ++i)
        values[i] = std::bit_cast<double>(le::U64(pHeader + kOffsets[i]));
    return values;
}

Status CSiteProjection::Load(const std::string& strPath, const PictureReader& readPicture,
                             WorkFiles workFiles) {
    // The guard is declared first, so m_file is closed on every return, the successful one too; no
    // handle stays open after Load.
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
    UnfilledBytes picture;
    std::uint32_t nDecoded = 0;
    if (Status decoded = DecompressPicture(strPath, picture, nDecoded); !decoded)
        return decoded;
    if (workFiles == WorkFiles::Write) {
        if (Status copied = CopyBlock(m_file, strPath); !copied)
            return copied;
        if (Status written = ReplaceFileWith(strPath + "b", picture); !written)
            return written;
    }
    // The size is taken before the reader runs, because the reader may take the bytes and leave
    // picture empty.
    const auto nAnnounced = static_cast<std::uint32_t>(picture.size());
    if (readPicture) {
        if (Status read = readPicture(picture); !read)
            return read;
    }
    // Swapping with an empty buffer releases the memory itself, which clearing would keep.
    UnfilledBytes().swap(picture);
    m_nPictureDecoded = nDecoded;
    m_nPictureAnnounced = nAnnounced;

    m_strPath = strPath;
    m_strFileName = LastPathComponent(strPath);
    m_nFileLength = nLength;
    m_header = header;
    // Later also sets the path, though nothing is written yet; only None leaves it empty.
    m_strPicturePath = workFiles != WorkFiles::None ? strPath + "b" : std::string();
    m_dReference = ReferenceOf(header.data());
    return {};
}

Status CSiteProjection::WriteWorkFiles(
    const std::string& strPath, const std::function<Status(CFileReplacement&)>& writePicture) {
    // It uses its own handle, so it can run without touching any instance's open file.
    CPosixFile file;
    CloseOnExit closer{file};
    if (Status opened = file.OpenRegular(strPath); !opened)
        return opened;
    if (Status copied = CopyBlock(file, strPath); !copied)
        return copied;
    // The picture file is written through a replacement: Begin, then the caller's bytes, and only
    // Commit completes it. An earlier failure returns before Commit.
    CFileReplacement picture(strPath + "b");
    if (Status begun = picture.Begin(); !begun)
        return begun;
    if (Status written = writePicture(picture); !written)
        return written;
    return picture.Commit();
}

// The values are copied one by one; the file handle stays this instance's own.
void CSiteProjection::TakeLoaded(CSiteProjection& loaded) {
    m_dReference = loaded.m_dReference;
    m_strFileName = loaded.m_strFileName;
    m_strPath = loaded.m_strPath;
    m_nFileLength = loaded.m_nFileLength;
    m_nPictureDecoded = loaded.m_nPictureDecoded;
    m_nPictureAnnounced = loaded.m_nPictureAnnounced;
    m_strPicturePath = loaded.m_strPicturePath;
    m_header = loaded.m_header;
    m_taps = loaded.m_taps;
}

std::string ShortPictureWarning(const std::string& strFileName, double percent) {
    char share[32];
    std::snprintf(share, sizeof share, "%.1f", percent);
    return std::string("Only ") + share + " % of the picture of '" + strFileName +
           "' could be read; the rest is white.";
}

std::optional<double> CSiteProjection::PictureReadPercent() const {
    // This also catches an announced size of 0, so the division below never divides by zero. For
    // example, 300 decoded of 1200 announced gives 25.0.
    if (m_nPictureDecoded >= m_nPictureAnnounced)
        return std::nullopt;
    return 100.0 * m_nPictureDecoded / m_nPictureAnnounced;
}

Status CSiteProjection::BlockExtent(CPosixFile& file, const std::string& strPath,
                                    std::uint64_t& nBlock) {
    std::uint8_t field[4] = {};
    const std::int64_t got = file.ReadAt(kHeaderBytes, field, sizeof field);
    if (got < 0)
        return SystemFailure("read", strPath, file.Error());
    // N counts from offset 146 with its own four bytes; a file ending earlier gives the
    // bytes it has.
    const std::uint64_t nAnnounced = got == 4 ? le::U32(field) : 0;
    std::uint64_t nFileLength = 0;
    if (!file.Length(nFileLength))
        return SystemFailure("read", strPath, file.Error());
    const std::uint64_t nPresent = nFileLength > kHeaderBytes ? nFileLength - kHeaderBytes : 0;
    // For example, N = 5000 in a 1000-byte file leaves 854 bytes present after the header, and the
    // block is 854.
    nBlock = std::min(nAnnounced, nPresent);
    return {};
}

Status CSiteProjection::CopyBlock(CPosixFile& file, const std::string& strPath) {
    std::uint64_t nBlock = 0;
    if (Status extent = BlockExtent(file, strPath, nBlock); !extent)
        return extent;
    CFileReplacement block(strPath + "c");
    if (Status begun = block.Begin(); !begun)
        return begun;
    // The buffer holds at most 1 MiB. An empty block skips the loop and commits an empty file.
    std::vector<std::uint8_t> piece(std::min<std::uint64_t>(nBlock, kCopyPiece));
    for (std::uint64_t done = 0; done < nBlock;) {
        // For example, a 2.5 MiB block is read as 1 MiB, 1 MiB, then 0.5 MiB. A short read
        // continues from where it stopped.
        const std::size_t nWant = static_cast<std::size_t>(std::min<std::uint64_t>(nBlock - done, piece.size()));
        const std::int64_t n = file.ReadAt(kHeaderBytes + done, piece.data(), nWant);
        if (n < 0)
            return SystemFailure("read", strPath, file.Error());
        if (n == 0)
            break; // the file was cut meanwhile: what it has
        if (Status written = block.Write({piece.data(), static_cast<std::size_t>(n)}); !written)
            return written;
        done += static_cast<std::uint64_t>(n);
    }
    return block.Commit();
}

Status CSiteProjection::DecompressPicture(const std::string& strPath, UnfilledBytes& picture,
                                          std::uint32_t& nDecoded) {
    std::uint64_t nBlock = 0;
    if (Status extent = BlockExtent(m_file, strPath, nBlock); !extent)
        return extent;
    // The block is read a piece at a time as it is decoded, never held whole.
    std::vector<std::uint8_t> piece;
    std::uint64_t nRead = 0;
    // The decoder asks for up to nMax bytes at a time. The returned span points into piece and
    // holds only until the next call. Once nRead reaches nBlock it is empty.
    const CCompression::StreamPieces next =
        [&](std::size_t nMax) -> Result<std::span<const std::uint8_t>> {
        const auto nWant = static_cast<std::size_t>(std::min<std::uint64_t>(nMax, nBlock - nRead));
        piece.resize(nWant);
        const std::int64_t n = m_file.ReadAt(kHeaderBytes + nRead, piece.data(), nWant);
        if (n < 0)
            return SystemFailure("read", strPath, m_file.Error());
        nRead += static_cast<std::uint64_t>(n);
        return std::span<const std::uint8_t>(piece.data(), static_cast<std::size_t>(n));
    };
    auto pCompression = std::make_unique<CCompression>(strPath + "c", strPath + "b");
    Result<std::uint32_t> result = pCompression->DecompressPieces(next, picture);
    if (!result)
        return result.error();
    // The count is capped at the buffer's size, so the read percentage never counts bytes the
    // picture does not hold.
    nDecoded = std::min<std::uint32_t>(result.value(), static_cast<std::uint32_t>(picture.size()));
    return {};
}

} // namespace wabrin
