/*
 * Walks the points of a survey data file with one of two visitors and writes what they gather.
 * SummaryVisitor keeps one PointSummary per point (record, peak total power, scan records present)
 * for WriteSurveyInfo's text or JSON table. CExportVisitor turns each scan record into a CSV or
 * JSON row as soon as the walk delivers it. WalkPoints drives both through BeginPoint, then Scan
 * for each record, then EndPoint, and both visitors depend on that order. The Put writers below
 * write into the caller's buffer without bounds checks and return the end, so each caller must
 * leave room.
 */
#include "SurveyReport.h"

#include "link/ChannelTable.h"
#include "platform/PosixFile.h"
#include "survey/PointWalk.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace wabrin::tool {
namespace {

// Returns empty when the point's time is unknown; callers print that as "unknown" (text) or null
// (JSON), or leave the CSV field empty.
std::string FormatTime(const PointTime& t) {
    if (!t.IsKnown())
        return {};
    char text[32];
    // The zero-padded fields give the 19-character form that the info table's %-19s column is
    // sized for, as long as each part stays within its width.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.FullYear(), t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// One point as the collector loads it: the maximum of its scan records from the floor.
struct PointSummary {
    // The point's byte offset as WalkPoints reports it; only the JSON summary prints it.
    std::uint64_t offset = 0;
    PointRecord record;
    // Starts at the floor, so a point with no scan records reports kPowerFloor as its peak.
    std::int16_t maxPower = kPowerFloor;
    std::uint32_t recordsPresent = 0;
    // Set by EndPoint; false adds the "cut short" line to the text summary.
    bool bComplete = true;
};

struct SummaryVisitor {
    std::vector<PointSummary> points;
    // Each point opens a new summary, and Scan and EndPoint then update points.back(), so neither
    // may come before the first BeginPoint.
    void BeginPoint(std::uint64_t offset, const PointRecord& record) {
        points.push_back({offset, record});
    }
    void Scan(const std::uint8_t* scan, std::uint32_t) {
        PointSummary& point = points.back();
        // Only the total power is read, as a little-endian 16-bit value in 1/16 dBm, without
        // decoding the rest of the record.
        const std::int16_t power = le::I16(scan + kScanTotalPowerOffset);
        if (power > point.maxPower)
            point.maxPower = power;
        ++point.recordsPresent;
    }
    void EndPoint(bool bComplete) { points.back().bComplete = bComplete; }
};

// Decimal numbers written at p, which has room (8 bytes past the text for the tables'
// fixed-length copies); each returns the end.
char* PutUnsigned(char* p, std::uint32_t value) {
    // A uint32 has at most 10 decimal digits, so the 10-byte bound always holds and ptr is the end
    // of the digits.
    return std::to_chars(p, p + 10, value).ptr;
}

// A short text of at most 8 characters, copied as 8 bytes and then counted.
struct ShortText {
    char text[8] = {};
    std::uint8_t n = 0;
};

char* PutShort(char* p, const ShortText& text) {
    // Copies all 8 bytes, padding included, so the destination needs 8 bytes of room even for one
    // digit; the end moves by n only, and the next write overwrites the padding.
    std::memcpy(p, text.text, 8);
    return p + text.n;
}

// The decimal digits of 0 to 9999.
constexpr std::uint32_t kTabledNumbers = 10000;
// Built at compile time. Digits are collected least significant first and then reversed, and the n
// == 0 test makes 0 give the single digit "0"; 407 collects 7, 0, 4 and stores "407" with n 3.
constexpr auto kNumberTexts = [] {
    std::array<ShortText, kTabledNumbers> table{};
    for (std::uint32_t v = 0; v < kTabledNumbers; ++v) {
        char digits[4];
        std::uint8_t n = 0;
        for (std::uint32_t rest = v; n == 0 || rest != 0; rest /= 10)
            digits[n++] = static_cast<char>('0' + rest % 10);
        for (std::uint8_t i = 0; i < n; ++i)
            table[v].text[i] = digits[n - 1 - i];
        table[v].n = n;
    }
    return table;
}();

// The sixteenths of a unit as exact decimals after the point: "" for 0, ".0625" for 1.
constexpr auto kSixteenthTexts = [] {
    std::array<ShortText, 16> table{};
    for (unsigned k = 1; k < 16; ++k) {
        // k/16 equals k*625/10000 exactly, so four decimals are always enough.
        unsigned fraction = k * 625; // ten-thousandths
        ShortText& t = table[k];
        t.text[t.n++] = '.';
        // Emits digits from the first decimal place and stops once the rest is zero, so no
        // trailing zeros appear: k = 2 gives 1250, then '1', '2', '5', that is ".125"; k = 8 gives
        // ".5". Entry 0 stays empty with n 0.
        for (unsigned scale = 1000; fraction != 0; scale /= 10) {
            t.text[t.n++] = static_cast<char>('0' + fraction / scale);
            fraction %= scale;
        }
    }
    return table;
}();

// Values below 10000 are copied from the table instead of converted, and larger ones fall back to
// to_chars; the table path writes 8 bytes.
char* PutSmallUnsigned(char* p, std::uint32_t value) {
    return value < kTabledNumbers ? PutShort(p, kNumberTexts[value]) : PutUnsigned(p, value);
}

// Copies the bytes without a terminator; the caller must have room for text.size().
char* PutText(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// The export's rows, formatted into one buffer that is written out in blocks. What a row
// shares with the rows before it (the point's fields, the channel's) is formatted once.
class CExportVisitor {
public:
    // A write is issued once the buffer holds at least this many bytes.
    static constexpr std::size_t kBlock = 1 << 18;
    // Headroom past kBlock for the single row that crosses it, beyond the repeated point text.
    static constexpr std::size_t kMaxRowBytes = 512; // beside the point's own text

    // The CSV header or the opening JSON bracket goes into the buffer first; nothing reaches out
    // until the first Flush.
    CExportVisitor(ExportFormat format, std::FILE* out)
        : m_bCsv(format == ExportFormat::Csv), m_out(out), m_buffer(kBlock + kMaxRowBytes) {
        m_pEnd = PutText(m_buffer.data(),
                         m_bCsv ? "point,x,y,stored,deleted,channel,frequencyMHz,record,"
                                  "totalPowerDbm,rangePower1Dbm,rangePower2Dbm,rangePower3Dbm,"
                                  "rangePower4Dbm,rangePower5Dbm\n"
                                : "[");
    }
    // Formats the point's columns once into m_strPointText, and every row of the point starts with
    // a copy of it through m_strRowHead. The point number counts points in walk order and does not
    // come from the file.
    void BeginPoint(std::uint64_t, const PointRecord& record) {
        m_nRecordsPerChannel = record.recordsPerChannel;
        const std::string time = FormatTime(record.time);
        // CSV: "point,x,y,stored,deleted,"; JSON: the same fields up to "channel":.
        char head[128];
        char* p = head;
        if (!m_bCsv)
            p = PutText(p, "\"point\":");
        p = PutUnsigned(p, m_nPoint++);
        p = PutText(p, m_bCsv ? "," : ",\"x\":");
        p = PutUnsigned(p, record.x);
        p = PutText(p, m_bCsv ? "," : ",\"y\":");
        p = PutUnsigned(p, record.y);
        p = PutText(p, m_bCsv ? "," : ",\"stored\":");
        // head is reused: the part before the stored time is saved here, then the part after it is
        // formatted into head from the start again.
        m_strPointText.assign(head, p);
        // CSV writes the time unquoted, empty when unknown; JSON quotes it through JsonString or
        // writes null.
        m_strPointText += m_bCsv ? time : (time.empty() ? "null" : JsonString(time));
        p = PutText(head, m_bCsv ? "," : ",\"deleted\":");
        p = PutUnsigned(p, record.deleted);
        p = PutText(p, m_bCsv ? "," : ",\"channel\":");
        m_strPointText.append(head, p);
        // A row can be as long as the point text plus kMaxRowBytes, so the buffer grows to keep
        // that much room past kBlock; m_pEnd is rebased because resize may move the data.
        if (m_buffer.size() < kBlock + kMaxRowBytes + m_strPointText.size()) {
            const std::size_t used = static_cast<std::size_t>(m_pEnd - m_buffer.data());
            m_buffer.resize(kBlock + kMaxRowBytes + m_strPointText.size());
            m_pEnd = m_buffer.data() + used;
        }
        // Forces FormatChannel on the point's first record, since the row head embeds the point
        // text that has just changed.
        m_bChannelKnown = false;
    }
    void Scan(const std::uint8_t* bytes, std::uint32_t index) {
        const ScanRecord scan = DecodeScanRecord(bytes);
        // A channel's records follow each other: its fields are formatted once.
        if (!m_bChannelKnown || scan.frequency != m_nChannelFrequency)
            FormatChannel(scan.frequency);
        // Rows are appended at m_pEnd; the flush at the end keeps fewer than kBlock bytes before
        // each new row.
        char* p = m_pEnd;
        if (!m_bCsv)
            p = PutText(p, m_bFirstRow ? "\n{" : ",\n{");
        p = PutText(p, m_strRowHead);
        // The record's number within its channel: with 4 records per channel, scan index 9 is
        // record 1.
        p = PutSmallUnsigned(p, index % m_nRecordsPerChannel);
        if (m_bCsv) {
            *p++ = ',';
            p = PutSixteenths(p, scan.TotalPower());
            for (int i = 0; i < kRangePowerCount; ++i) {
                *p++ = ',';
                // A range power of 0 is written as an empty CSV field, or null in JSON, rather
                // than as 0.
                if (const std::int16_t range = scan.RangePower(i))
                    p = PutSixteenths(p, range);
            }
            *p++ = '\n';
        } else {
            p = PutText(p, ",\"totalPowerDbm\":");
            p = PutSixteenths(p, scan.TotalPower());
            static constexpr std::string_view kRangeKeys[kRangePowerCount] = {
                ",\"rangePower1Dbm\":", ",\"rangePower2Dbm\":", ",\"rangePower3Dbm\":",
                ",\"rangePower4Dbm\":", ",\"rangePower5Dbm\":"};
            for (int i = 0; i < kRangePowerCount; ++i) {
                p = PutText(p, kRangeKeys[i]);
                const std::int16_t range = scan.RangePower(i);
                p = range ? PutSixteenths(p, range) : PutText(p, "null");
            }
            *p++ = '}';
        }
        m_bFirstRow = false;
        m_pEnd = p;
        // Flushing at kBlock or more keeps each fwrite large; the room above kBlock is what the
        // next row may use.
        if (static_cast<std::size_t>(m_pEnd - m_buffer.data()) >= kBlock)
            Flush();
    }
    void EndPoint(bool) {}
    // 0, or the errno of the first failed write.
    int Finish() {
        // Closes the array: "]\n" directly after "[" when no row was written, otherwise on its own
        // line.
        if (!m_bCsv)
            m_pEnd = PutText(m_pEnd, m_bFirstRow ? "]\n" : "\n]\n");
        Flush();
        // fflush pushes out bytes that fwrite accepted but still holds; only the first error is
        // kept.
        if (!m_nWriteError && std::fflush(m_out) != 0)
            m_nWriteError = errno;
        return m_nWriteError;
    }

private:
    // The row's head: the point's fields, then CSV "channel,frequencyMHz,", JSON the
    // channel's fields up to "record":.
    void FormatChannel(std::uint32_t frequency) {
        // Runs on a point's first record and whenever the frequency changes within a point; it
        // rebuilds m_strRowHead from the current point text.
        m_bChannelKnown = true;
        m_nChannelFrequency = frequency;
        char text[64];
        // The channel number from the channel table, then the frequency in MHz through
        // PutMegahertz.
        char* p = PutUnsigned(text, ChannelNumberOf(frequency));
        p = PutText(p, m_bCsv ? "," : ",\"frequencyMHz\":");
        p = PutMegahertz(p, frequency);
        p = PutText(p, m_bCsv ? "," : ",\"record\":");
        m_strRowHead = m_strPointText;
        m_strRowHead.append(text, p);
    }

    void Flush() {
        const std::size_t n = static_cast<std::size_t>(m_pEnd - m_buffer.data());
        // After the first failure nothing more is written, but the buffer is still reset so
        // formatting can go on; an errno of 0 is reported as EIO.
        if (!m_nWriteError && std::fwrite(m_buffer.data(), 1, n, m_out) != n)
            m_nWriteError = errno ? errno : EIO;
        m_pEnd = m_buffer.data();
    }

    bool m_bCsv;
    std::FILE* m_out;
    std::vector<char> m_buffer;
    char* m_pEnd = nullptr;
    std::string m_strPointText; // the point's fields as every row of it starts
    std::uint32_t m_nRecordsPerChannel = 1;
    bool m_bChannelKnown = false;
    std::uint32_t m_nChannelFrequency = 0;
    std::string m_strRowHead; // the same with the channel's fields
    std::uint32_t m_nPoint = 0;
    bool m_bFirstRow = true;
    int m_nWriteError = 0;
};

} // namespace

// A power in 1/16 dBm as its exact decimal ("-77.125"), with integers only.
char* PutSixteenths(char* p, int value) {
    *p = '-';
    // The '-' is always written but is kept only for negative values; otherwise the digits
    // overwrite it.
    p += value < 0;
    const unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Whole dBm first, then the exact sixteenths: -1234 gives magnitude 1234, which is 77 with
    // remainder 2, so "-77.125".
    p = PutSmallUnsigned(p, magnitude / 16);
    return PutShort(p, kSixteenthTexts[magnitude % 16]);
}

// frequency is in 50 kHz steps, 20 per MHz, and the remainder times 5 gives hundredths of a MHz.
// 48240 gives "2412"; 48241 gives 5 hundredths, "2412.05"; 48250 gives remainder 10 and drops the
// trailing zero, "2412.5".
char* PutMegahertz(char* p, std::uint32_t frequency) {
    p = PutUnsigned(p, frequency / 20);
    const unsigned hundredths = frequency % 20 * 5;
    if (hundredths == 0)
        return p;
    *p++ = '.';
    *p++ = static_cast<char>('0' + hundredths / 10);
    if (hundredths % 10)
        *p++ = static_cast<char>('0' + hundredths % 10);
    return p;
}

std::string FormatSixteenths(int value) {
    char text[32];
    // 32 bytes cover the longest sixteenths text plus the 8-byte copy PutShort makes.
    return std::string(text, PutSixteenths(text, value));
}

std::string FormatMegahertz(std::uint32_t frequency) {
    char text[32];
    return std::string(text, PutMegahertz(text, frequency));
}

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

Status WriteSurveyInfo(CSurveyFile& file, const SurveyLayout& layout, bool bJson, std::FILE* out,
                       const std::string& outName) {
    SummaryVisitor visitor;
    // Walks from layout.dataStart. Only a read error stops the report; a cut-short point or a
    // partial trailing record is reported in the text instead.
    const WalkEnd end = WalkPoints(file.Fd(), layout, layout.dataStart, visitor);
    if (end.kind == WalkEnd::ReadError)
        return file.Error("read", end.error);
    std::uint64_t length = 0;
    // The file length appears in both outputs and is needed to count the trailing bytes.
    if (Status measured = file.Length(length); !measured)
        return measured;
    const std::string name = LastPathComponent(file.Path());
    if (bJson) {
        // JSON carries each point's raw peak in 1/16 dBm and its offset, but neither the stored
        // time nor the cut-short flag.
        std::fprintf(out, "{\"fileName\": %s, \"fileLength\": %" PRIu64 ", \"points\": [",
                     JsonString(name).c_str(), length);
        for (std::size_t i = 0; i < visitor.points.size(); ++i) {
            const PointSummary& p = visitor.points[i];
            std::fprintf(out,
                         "%s\n  {\"index\": %zu, \"x\": %u, \"y\": %u, \"maxPower\": %d, "
                         "\"offset\": %" PRIu64 ", \"deleted\": %u, \"channels\": %u, "
                         "\"recordsPerChannel\": %u}",
                         i ? "," : "", i, p.record.x, p.record.y, p.maxPower, p.offset,
                         p.record.deleted, p.record.channelCount, p.record.recordsPerChannel);
        }
        // An empty list closes as "[]" on the same line.
        std::fputs(visitor.points.empty() ? "]}\n" : "\n]}\n", out);
    } else {
        std::fprintf(out, "File: %s\nLength: %" PRIu64 " bytes\nPoints: %zu\n", name.c_str(),
                     length, visitor.points.size());
        if (!visitor.points.empty())
            std::fprintf(out, "%5s %6s %6s %10s %18s  %-19s  %s\n", "index", "x", "y", "peak dBm",
                         "channels x records", "stored", "deleted");
        for (std::size_t i = 0; i < visitor.points.size(); ++i) {
            const PointSummary& p = visitor.points[i];
            // Channels by records, e.g. "3 x 4".
            const std::string shape = std::to_string(p.record.channelCount) + " x " +
                                      std::to_string(p.record.recordsPerChannel);
            const std::string time = FormatTime(p.record.time);
            std::fprintf(out, "%5zu %6u %6u %10s %18s  %-19s  %s\n", i, p.record.x, p.record.y,
                         FormatSixteenths(p.maxPower).c_str(), shape.c_str(),
                         time.empty() ? "unknown" : time.c_str(), p.record.deleted ? "yes" : "no");
            // Only points that the walk ended early get this line, which sets the records found
            // against ScanRecordCount.
            if (!p.bComplete)
                std::fprintf(out,
                             "      cut short: %" PRIu32 " of %" PRIu32
                             " scan records are in the file\n",
                             p.recordsPresent, p.record.ScanRecordCount());
        }
        // tailOffset is where the partial record starts, so length - tailOffset counts the
        // leftover bytes.
        if (end.kind == WalkEnd::PartialPointRecord)
            std::fprintf(out,
                         "      %" PRIu64 " bytes after the last point are not a whole "
                         "point record\n",
                         length - end.tailOffset);
    }
    // ferror also catches any earlier fprintf failure; the error names outName.
    if (std::fflush(out) != 0 || std::ferror(out))
        return SystemFailure("write", outName, errno != 0 ? errno : EIO);
    return {};
}

Status WriteSurveyExport(CSurveyFile& file, const SurveyLayout& layout, ExportFormat format,
                         std::FILE* out, const std::string& outName) {
    CExportVisitor visitor(format, out);
    // A read failure is returned in place of any write failure.
    const WalkEnd end = WalkPoints(file.Fd(), layout, layout.dataStart, visitor);
    if (end.kind == WalkEnd::ReadError)
        return file.Error("read", end.error);
    // Finish writes the end of the export and the last partial block, then returns the first write
    // error.
    if (const int err = visitor.Finish())
        return SystemFailure("write", outName, err);
    return {};
}

} // namespace wabrin::tool
