// The projection that is open: its file's name, path, length, raw header and reference
// values, and the path of its decoded picture. Loading decodes the picture in memory,
// reading the coded block a piece at a time, and, as Open Projection does, writes two work
// files beside the projection file: the picture block (path + "c") and the decoded picture
// (path + "b"), each by replacing the file. The collector writes them after the plan is
// shown; readers that only draw the plan (the report, wabrin-tool map) load it without them.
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
#include "platform/UnfilledBytes.h"

namespace wabrin {

class CFileReplacement;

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
    using PictureReader = std::function<Status(UnfilledBytes& picture)>;

    // Write: both work files before the picture is read. None: no work files. Later: none
    // yet, the picture path set all the same; the caller writes them with WriteWorkFiles.
    enum class WorkFiles { Write, None, Later };

    // Loads the projection file at strPath (a regular file, opened without waiting on it),
    // writes its block and picture files unless told None, and hands the decoded picture
    // to readPicture, if given. The members change only when every step succeeded; without
    // work files the picture path stays empty. The failures of the file and its work files
    // carry no code; the reader's own failure is returned as it is.
    Status Load(const std::string& strPath, const PictureReader& readPicture = {},
                WorkFiles workFiles = WorkFiles::Write);
    // The work files of a projection loaded with Later: the block copied from the
    // projection file at strPath, then the picture file as writePicture writes its bytes.
    // Failures as Load's.
    static Status WriteWorkFiles(const std::string& strPath,
                                 const std::function<Status(CFileReplacement&)>& writePicture);
    // Takes the name, path, length, header and references of a projection loaded
    // elsewhere (another thread's), as its own successful Load would have.
    void TakeLoaded(CSiteProjection& loaded);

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
    // The steps of Load on the projection file at strPath, open in file.
    static Status BlockExtent(CPosixFile& file, const std::string& strPath, std::uint64_t& nBlock);
    static Status CopyBlock(CPosixFile& file, const std::string& strPath);
    Status DecompressPicture(const std::string& strPath, UnfilledBytes& picture,
                             std::uint32_t& nDecoded);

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
