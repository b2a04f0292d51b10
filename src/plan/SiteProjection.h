// The projection that is open: its file's name, path, length, raw header and reference
// values, and the path of its decoded picture. Loading decodes the picture in memory and,
// as Open Projection does, writes two work files beside the projection file: the picture
// block (path + "c") and the decoded picture (path + "b"), each by replacing the file.
// Readers that only draw the plan (the report, wabrin-tool map) load it without them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "platform/PosixFile.h"
#include "platform/Result.h"

namespace wabrin {

class CSiteProjection {
public:
    static constexpr std::size_t kHeaderBytes = 146;

    // A record the projection model carries but nothing fills: the list stays empty.
    struct _tap {
        std::uint8_t bytes[25] = {};
    };

    CSiteProjection() = default;
    virtual ~CSiteProjection() = default;
    CSiteProjection(const CSiteProjection&) = delete;
    CSiteProjection& operator=(const CSiteProjection&) = delete;

    // Reads the decoded picture file (for the collector: into the plan image); a failure
    // stops the load. The work file has been written by then and Load drops the bytes
    // after, so the reader may take them (a reader of a span is called with a view of them).
    using PictureReader = std::function<Status(std::vector<std::uint8_t>& picture)>;

    enum class WorkFiles { Write, None };

    // Loads the projection file at strPath (a regular file, opened without waiting on it),
    // writes its block and picture files unless told None, and hands the decoded picture
    // to readPicture, if given. The members change only when every step succeeded; without
    // work files the picture path stays empty. The failures of the file and its work files
    // carry no code; the reader's own failure is returned as it is.
    Status Load(const std::string& strPath, const PictureReader& readPicture = {},
                WorkFiles workFiles = WorkFiles::Write);

    std::string FileName() const { return m_strFileName; }
    std::uint64_t FileLength() const { return m_nFileLength; }
    std::string PicturePath() const { return m_strPicturePath; }
    std::string Path() const { return m_strPath; }
    const std::array<std::uint8_t, kHeaderBytes>& Header() const { return m_header; }
    const std::array<double, 6>& Reference() const { return m_dReference; }
    const std::vector<_tap>& Taps() const { return m_taps; }

    // The share of the picture's announced bytes that the file held, in percent, when it
    // held less (the rest is filled white); nothing when the whole picture was there.
    std::optional<double> PictureReadPercent() const;

    // The six reference values as a header holds them (offsets 14, 22, 46, 54, 38, 70).
    static std::array<double, 6> ReferenceOf(const std::uint8_t* pHeader);

private:
    // The steps of Load on the projection file at strPath.
    Status ExtractPictureBlock(const std::string& strPath, std::vector<std::uint8_t>& block,
                               WorkFiles workFiles);
    Status DecompressPicture(const std::string& strPath, std::vector<std::uint8_t>& block,
                             std::vector<std::uint8_t>& picture, std::uint32_t& nDecoded,
                             WorkFiles workFiles);

    std::array<double, 6> m_dReference = {};
    CPosixFile m_file;
    std::string m_strFileName;
    std::string m_strPath;
    std::uint64_t m_nFileLength = 0;
    std::uint32_t m_nPictureDecoded = 0;  // bytes decoded from the file
    std::uint32_t m_nPictureAnnounced = 0; // bytes the stream's head announces
    std::string m_strPicturePath;
    std::array<std::uint8_t, kHeaderBytes> m_header = {};
    std::vector<_tap> m_taps;
};

// "Only P % of the picture of 'NAME' could be read; the rest is white." (one decimal), for a
// projection whose picture ends early.
std::string ShortPictureWarning(const std::string& strFileName, double percent);

// The one projection of the program.
extern CSiteProjection g_projection;

} // namespace wabrin
