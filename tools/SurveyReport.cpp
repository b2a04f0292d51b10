#include "SurveyReport.h"

#include "link/ChannelTable.h"
#include "platform/FileError.h"
#include "platform/PosixFile.h"
#include "platform/Prompts.h"
#include "survey/PointWalk.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace wabrin::tool {
namespace {

std::string FormatTime(const PointTime& t) {
    if (!t.IsKnown())
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.FullYear(), t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// One point as the collector loads it: the maximum of its scan records from the floor.
struct PointSummary {
    std::uint64_t offset = 0;
    PointRecord record;
    std::int16_t maxPower = kPowerFloor;
    std::uint32_t recordsPresent = 0;
    bool bComplete = true;
};

struct SummaryVisitor {
    std::vector<PointSummary> points;
    void BeginPoint(std::uint64_t offset, const PointRecord& record) {
        points.push_back({offset, record});
    }
    void Scan(const std::uint8_t* scan, std::uint32_t) {
        PointSummary& point = points.back();
        const std::int16_t power = le::I16(scan + kScanTotalPowerOffset);
        if (power > point.maxPower)
            point.maxPower = power;
        ++point.recordsPresent;
    }
    void EndPoint(bool bComplete) { points.back().bComplete = bComplete; }
};

// Decimal numbers written with std::to_chars at p, which has room; each returns the end.
char* PutUnsigned(char* p, std::uint32_t value) {
    return std::to_chars(p, p + 10, value).ptr;
}

// Digits of a fraction after the point, trailing zeros dropped; nothing (no point) for 0.
char* PutFraction(char* p, unsigned fraction, int nDigits) {
    if (fraction == 0)
        return p;
    *p++ = '.';
    for (unsigned scale = nDigits == 4 ? 1000 : 10; fraction != 0; scale /= 10) {
        *p++ = static_cast<char>('0' + fraction / scale);
        fraction %= scale;
    }
    return p;
}

char* PutText(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// The export's rows, formatted into one buffer that is written out in blocks.
class CExportVisitor {
public:
    static constexpr std::size_t kBlock = 1 << 16;
    static constexpr std::size_t kMaxRowBytes = 512; // beside the time text

    CExportVisitor(ExportFormat format, std::FILE* out)
        : m_bCsv(format == ExportFormat::Csv), m_out(out), m_buffer(kBlock + kMaxRowBytes) {
        m_pEnd = PutText(m_buffer.data(),
                         m_bCsv ? "point,x,y,stored,deleted,channel,frequencyMHz,record,"
                                  "totalPowerDbm,rangePower1Dbm,rangePower2Dbm,rangePower3Dbm,"
                                  "rangePower4Dbm,rangePower5Dbm\n"
                                : "[");
    }
    void BeginPoint(std::uint64_t, const PointRecord& record) {
        m_record = record;
        const std::string time = FormatTime(record.time);
        m_strTime = m_bCsv ? time : (time.empty() ? "null" : JsonString(time));
        if (m_buffer.size() < kBlock + kMaxRowBytes + m_strTime.size()) {
            const std::size_t used = static_cast<std::size_t>(m_pEnd - m_buffer.data());
            m_buffer.resize(kBlock + kMaxRowBytes + m_strTime.size());
            m_pEnd = m_buffer.data() + used;
        }
        ++m_nPoint;
    }
    void Scan(const std::uint8_t* bytes, std::uint32_t index) {
        const ScanRecord scan = DecodeScanRecord(bytes);
        const unsigned record = index % m_record.recordsPerChannel;
        // A channel's records follow each other: look its number up once.
        if (scan.frequency != m_nLastFrequency) {
            m_nLastFrequency = scan.frequency;
            m_nLastChannel = ChannelNumberOf(scan.frequency);
        }
        char* p = m_pEnd;
        if (m_bCsv) {
            p = PutUnsigned(p, m_nPoint - 1);
            *p++ = ',';
            p = PutUnsigned(p, m_record.x);
            *p++ = ',';
            p = PutUnsigned(p, m_record.y);
            *p++ = ',';
            p = PutText(p, m_strTime);
            *p++ = ',';
            p = PutUnsigned(p, m_record.deleted);
            *p++ = ',';
            p = PutUnsigned(p, m_nLastChannel);
            *p++ = ',';
            p = PutMegahertz(p, scan.frequency);
            *p++ = ',';
            p = PutUnsigned(p, record);
            *p++ = ',';
            p = PutSixteenths(p, scan.TotalPower());
            for (int i = 0; i < kRangePowerCount; ++i) {
                *p++ = ',';
                if (const std::int16_t range = scan.RangePower(i))
                    p = PutSixteenths(p, range);
            }
            *p++ = '\n';
        } else {
            p = PutText(p, m_bFirstRow ? "\n{\"point\":" : ",\n{\"point\":");
            p = PutUnsigned(p, m_nPoint - 1);
            p = PutText(p, ",\"x\":");
            p = PutUnsigned(p, m_record.x);
            p = PutText(p, ",\"y\":");
            p = PutUnsigned(p, m_record.y);
            p = PutText(p, ",\"stored\":");
            p = PutText(p, m_strTime);
            p = PutText(p, ",\"deleted\":");
            p = PutUnsigned(p, m_record.deleted);
            p = PutText(p, ",\"channel\":");
            p = PutUnsigned(p, m_nLastChannel);
            p = PutText(p, ",\"frequencyMHz\":");
            p = PutMegahertz(p, scan.frequency);
            p = PutText(p, ",\"record\":");
            p = PutUnsigned(p, record);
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
        if (static_cast<std::size_t>(m_pEnd - m_buffer.data()) >= kBlock)
            Flush();
    }
    void EndPoint(bool) {}
    // 0, or the errno of the first failed write.
    int Finish() {
        if (!m_bCsv)
            m_pEnd = PutText(m_pEnd, m_bFirstRow ? "]\n" : "\n]\n");
        Flush();
        if (!m_nWriteError && std::fflush(m_out) != 0)
            m_nWriteError = errno;
        return m_nWriteError;
    }

private:
    void Flush() {
        const std::size_t n = static_cast<std::size_t>(m_pEnd - m_buffer.data());
        if (!m_nWriteError && std::fwrite(m_buffer.data(), 1, n, m_out) != n)
            m_nWriteError = errno ? errno : EIO;
        m_pEnd = m_buffer.data();
    }

    bool m_bCsv;
    std::FILE* m_out;
    std::vector<char> m_buffer;
    char* m_pEnd = nullptr;
    PointRecord m_record;
    std::string m_strTime; // as the rows show it: CSV bare, JSON quoted or null
    std::uint32_t m_nLastFrequency = 0;
    std::uint16_t m_nLastChannel = ChannelNumberOf(0);
    std::uint32_t m_nPoint = 0;
    bool m_bFirstRow = true;
    int m_nWriteError = 0;
};

} // namespace

char* PutSixteenths(char* p, int value) {
    if (value < 0)
        *p++ = '-';
    const unsigned magnitude = static_cast<unsigned>(std::abs(value));
    p = PutUnsigned(p, magnitude / 16);
    return PutFraction(p, magnitude % 16 * 625, 4);
}

char* PutMegahertz(char* p, std::uint32_t frequency) {
    p = PutUnsigned(p, frequency / 20);
    return PutFraction(p, frequency % 20 * 5, 2);
}

std::string FormatSixteenths(int value) {
    char text[32];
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

bool WriteSurveyInfo(CSurveyFile& file, const SurveyLayout& layout, bool bJson, std::FILE* out) {
    SummaryVisitor visitor;
    const WalkEnd end = WalkPoints(file.Fd(), layout, layout.dataStart, visitor);
    if (end.kind == WalkEnd::ReadError) {
        file.ShowError("read", end.error);
        return false;
    }
    std::uint64_t length = 0;
    if (!file.Length(length))
        return false;
    const std::string name = LastPathComponent(file.Path());
    if (bJson) {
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
        std::fputs(visitor.points.empty() ? "]}\n" : "\n]}\n", out);
    } else {
        std::fprintf(out, "File: %s\nLength: %" PRIu64 " bytes\nPoints: %zu\n", name.c_str(),
                     length, visitor.points.size());
        if (!visitor.points.empty())
            std::fprintf(out, "%5s %6s %6s %10s %18s  %-19s  %s\n", "index", "x", "y", "peak dBm",
                         "channels x records", "stored", "deleted");
        for (std::size_t i = 0; i < visitor.points.size(); ++i) {
            const PointSummary& p = visitor.points[i];
            const std::string shape = std::to_string(p.record.channelCount) + " x " +
                                      std::to_string(p.record.recordsPerChannel);
            const std::string time = FormatTime(p.record.time);
            std::fprintf(out, "%5zu %6u %6u %10s %18s  %-19s  %s\n", i, p.record.x, p.record.y,
                         FormatSixteenths(p.maxPower).c_str(), shape.c_str(),
                         time.empty() ? "unknown" : time.c_str(), p.record.deleted ? "yes" : "no");
            if (!p.bComplete)
                std::fprintf(out,
                             "      cut short: %" PRIu32 " of %" PRIu32
                             " scan records are in the file\n",
                             p.recordsPresent, p.record.ScanRecordCount());
        }
        if (end.kind == WalkEnd::PartialPointRecord)
            std::fprintf(out,
                         "      %" PRIu64 " bytes after the last point are not a whole "
                         "point record\n",
                         length - end.tailOffset);
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}

bool WriteSurveyExport(CSurveyFile& file, const SurveyLayout& layout, ExportFormat format,
                       std::FILE* out, const std::string& outName) {
    CExportVisitor visitor(format, out);
    const WalkEnd end = WalkPoints(file.Fd(), layout, layout.dataStart, visitor);
    if (end.kind == WalkEnd::ReadError) {
        file.ShowError("read", end.error);
        return false;
    }
    if (const int err = visitor.Finish()) {
        Prompts().MessageBox(FileErrorText("write", outName, err), MsgButtons::Ok);
        return false;
    }
    return true;
}

} // namespace wabrin::tool
