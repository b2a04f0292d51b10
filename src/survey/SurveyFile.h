// The survey data file opened for one operation: POSIX descriptor, lock, positioned
// reads and writes, and the checks that make it a survey data file. Every failure is
// returned as a Failure whose Text() is the collector's message for it.
#pragma once

#include "platform/Result.h"
#include "survey/SurveyFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace wabrin {

// The code of the failure "This is not a valid data file.".
constexpr int kSurveyNotValid = 1;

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
    // refused, without waiting on it.
    Status Open(SurveyOpenMode mode);
    void Close();
    bool IsOpen() const { return m_nFd >= 0; }
    int Fd() const { return m_nFd; }
    const std::string& Path() const { return m_strPath; }

    // Reads the header and the record-size pair. "This is not a valid data file." when
    // the magic is wrong, either part is short, the pair lies inside the header, or a
    // stored size cannot hold its fields (or exceeds kMaxStoredRecordSize).
    Status ReadLayout(SurveyLayout& layout);
    // Open(Read) and ReadLayout: the start of every reader of the file.
    Status OpenForReading(SurveyLayout& layout);

    // Reads up to n bytes; got tells how many came (fewer only at the end of the file).
    Status ReadAt(std::uint64_t pos, std::uint8_t* p, std::size_t n, std::size_t& got);
    Status WriteAt(std::uint64_t pos, const std::uint8_t* p, std::size_t n);
    Status Truncate(std::uint64_t length);
    Status Sync();       // to stable storage
    Status SyncFolder(); // the folder that names the file, after creating it
    Status Length(std::uint64_t& length);

    // The failure of verb ("open", "read", "write", ...) on this file with errno err.
    Failure Error(const char* verb, int err) const;
    // "This is not a valid data file." for the file at path.
    static Failure NotValid(const std::string& path);

private:
    Failure NotRegular(const struct stat& st) const;

    std::string m_strPath;
    int m_nFd = -1;
};

} // namespace wabrin
