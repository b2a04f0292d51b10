// The survey data file opened for one operation: POSIX descriptor, lock, positioned
// reads and writes, and the checks that make it a survey data file. Every failure is
// shown through Prompts() in the collector's own texts before it is returned.
#pragma once

#include "survey/SurveyFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace wabrin {

enum class SurveyOpenMode {
    Create,    // make the file, or empty an existing one
    ReadWrite, // the file must exist
    Read,      // the file must exist; for readers such as the command-line tool
};

// Where things lie in a valid file.
struct SurveyLayout {
    SurveyHeader header{};
    std::uint32_t pointRecordSize = kPointRecordSize;
    std::uint32_t scanRecordSize = kScanRecordSize;
    std::uint64_t dataStart = kSurveyHeaderSize + kRecordSizePairSize; // first point record
};

class CSurveyFile {
public:
    explicit CSurveyFile(std::string path) : m_strPath(std::move(path)) {}
    ~CSurveyFile() { Close(); }
    CSurveyFile(const CSurveyFile&) = delete;
    CSurveyFile& operator=(const CSurveyFile&) = delete;

    // Writers hold an exclusive lock while the file is open and wait up to 2 s for
    // another writer to let go; readers take no lock. Anything but a regular file is
    // refused with a message, without waiting on it.
    bool Open(SurveyOpenMode mode);
    void Close();
    bool IsOpen() const { return m_nFd >= 0; }
    int Fd() const { return m_nFd; }
    const std::string& Path() const { return m_strPath; }

    // Reads the header and the record-size pair. "This is not a valid data file." when
    // the magic is wrong, either part is short, the pair lies inside the header, or a
    // stored size cannot hold its fields (or exceeds kMaxStoredRecordSize).
    bool ReadLayout(SurveyLayout& layout);

    // Reads up to n bytes; got tells how many came (fewer only at the end of the file).
    bool ReadAt(std::uint64_t pos, std::uint8_t* p, std::size_t n, std::size_t& got);
    bool WriteAt(std::uint64_t pos, const std::uint8_t* p, std::size_t n);
    bool Truncate(std::uint64_t length);
    bool Sync();       // to stable storage
    bool SyncFolder(); // the folder that names the file, after creating it
    bool Length(std::uint64_t& length);

    // Shows the file error text for verb ("open", "read", "write", ...) and err.
    void ShowError(const char* verb, int err) const;
    static void ShowNotValid();

private:
    void ShowNotRegular(const struct stat& st) const;

    std::string m_strPath;
    int m_nFd = -1;
};

} // namespace wabrin
