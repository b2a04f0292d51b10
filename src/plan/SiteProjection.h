// The projection that is open: its file's name, path, length, raw header and reference
// values, and the path of its decoded picture. Loading writes two work files beside the
// projection file: the picture block (path + "c") and the decoded picture (path + "b").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/PosixFile.h"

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

    // Loads the projection file at strPath and writes its block and picture files. A
    // failure has been shown through Prompts() and leaves every member as it was.
    bool Load(const std::string& strPath);

    std::string FileName() const { return m_strFileName; }
    std::uint64_t FileLength() const { return m_nFileLength; }
    std::string PicturePath() const { return m_strPicturePath; }
    std::string Path() const { return m_strPath; }
    const std::array<std::uint8_t, kHeaderBytes>& Header() const { return m_header; }
    const std::array<double, 6>& Reference() const { return m_dReference; }
    const std::vector<_tap>& Taps() const { return m_taps; }

    // Reads the picture file of the last load whole; a failure has been shown through
    // Prompts().
    bool ReadPictureFile(std::vector<std::uint8_t>& bytes) const;

    // The six reference values as a header holds them (offsets 14, 22, 46, 54, 38, 70).
    static std::array<double, 6> ReferenceOf(const std::uint8_t* pHeader);

private:
    // The steps of Load on the projection file at strPath.
    bool OpenFile(const std::string& strPath);
    bool ExtractPictureBlock(const std::string& strPath);
    bool DecompressPicture(const std::string& strPath);

    std::array<double, 6> m_dReference = {};
    CPosixFile m_file;
    std::string m_strFileName;
    std::string m_strPath;
    std::uint64_t m_nFileLength = 0;
    std::string m_strPicturePath;
    std::array<std::uint8_t, kHeaderBytes> m_header = {};
    std::vector<_tap> m_taps;
};

// The one projection of the program.
extern CSiteProjection g_projection;

} // namespace wabrin
