#include "SurveyReport.h"

#include "link/Commands.h"
#include "platform/FileError.h"
#include "platform/Prompts.h"
#include "survey/PointWalk.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdlib>
#include <vector>

namespace wabrin::tool {
namespace {

std::string LastPathComponent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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
    std::int16_t maxPower = kMaxPowerFloor;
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
        const std::int16_t power = GetI16(scan + kScanTotalPowerOffset);
        if (power > point.maxPower)
            point.maxPower = power;
        ++point.recordsPresent;
    }
    void EndPoint(bool bComplete) { points.back().bComplete = bComplete; }
};

class CExportVisitor {
public:
    CExportVisitor(ExportFormat format, std::FILE* out) : m_format(format), m_out(out) {
        m_text.reserve(1 << 16);
        if (m_format == ExportFormat::Csv)
            m_text = "point,x,y,stored,deleted,channel,frequencyMHz,record,totalPowerDbm,"
                     "rangePower1Dbm,rangePower2Dbm,rangePower3Dbm,rangePower4Dbm,rangePower5Dbm\n";
        else
            m_text = "[";
    }
    void BeginPoint(std::uint64_t, const PointRecord& record) {
        m_record = record;
        m_strTime = FormatTime(record.time);
        ++m_nPoint;
    }
    void Scan(const std::uint8_t* bytes, std::uint32_t index) {
        const ScanRecord scan = DecodeScanRecord(bytes);
        const bool bCsv = m_format == ExportFormat::Csv;
        char head[512];
        const char* format = bCsv ? "%" PRIu32 ",%u,%u,%s,%u,%u,%s,%u,%s"
                                  : "%s\n{\"point\":%" PRIu32 ",\"x\":%u,\"y\":%u,\"stored\":%s,"
                                    "\"deleted\":%u,\"channel\":%u,\"frequencyMHz\":%s,"
                                    "\"record\":%u,\"totalPowerDbm\":%s";
        const std::string time =
            bCsv ? m_strTime : (m_strTime.empty() ? "null" : JsonString(m_strTime));
        const unsigned record = index % m_record.recordsPerChannel;
        const std::string frequency = FormatMegahertz(scan.frequency);
        const std::string total = FormatSixteenths(scan.TotalPower());
        if (bCsv)
            std::snprintf(head, sizeof head, format, m_nPoint - 1, m_record.x, m_record.y,
                          time.c_str(), m_record.deleted, ChannelNumberOf(scan.frequency),
                          frequency.c_str(), record, total.c_str());
        else
            std::snprintf(head, sizeof head, format, m_bFirstRow ? "" : ",", m_nPoint - 1,
                          m_record.x, m_record.y, time.c_str(), m_record.deleted,
                          ChannelNumberOf(scan.frequency), frequency.c_str(), record,
                          total.c_str());
        m_bFirstRow = false;
        m_text += head;
        for (int i = 0; i < 5; ++i) {
            const std::int16_t range = scan.RangePower(i);
            const std::string value = range ? FormatSixteenths(range) : (bCsv ? "" : "null");
            if (bCsv)
                m_text += "," + value;
            else
                m_text += ",\"rangePower" + std::to_string(i + 1) + "Dbm\":" + value;
        }
        m_text += bCsv ? "\n" : "}";
        if (m_text.size() > (1 << 16) - 512)
            Flush();
    }
    void EndPoint(bool) {}
    // 0, or the errno of the first failed write.
    int Finish() {
        if (m_format == ExportFormat::Json)
            m_text += m_bFirstRow ? "]\n" : "\n]\n";
        Flush();
        if (!m_nWriteError && std::fflush(m_out) != 0)
            m_nWriteError = errno;
        return m_nWriteError;
    }

private:
    void Flush() {
        if (!m_nWriteError && std::fwrite(m_text.data(), 1, m_text.size(), m_out) != m_text.size())
            m_nWriteError = errno ? errno : EIO;
        m_text.clear();
    }

    ExportFormat m_format;
    std::FILE* m_out;
    std::string m_text;
    PointRecord m_record;
    std::string m_strTime;
    std::uint32_t m_nPoint = 0;
    bool m_bFirstRow = true;
    int m_nWriteError = 0;
};

} // namespace

char* WriteSixteenths(char* out, int value) {
    // Integer digits, then the sixteenths as up to four decimals (n/16 = n * 0.0625),
    // without trailing zeros; written by hand as the statistics print millions of them.
    const unsigned magnitude = static_cast<unsigned>(std::abs(value));
    if (value < 0)
        *out++ = '-';
    out = std::to_chars(out, out + kNumberChars - 1, magnitude / 16).ptr;
    if (unsigned fraction = magnitude % 16 * 625) {
        *out++ = '.';
        for (unsigned digit = 1000; fraction; digit /= 10) {
            *out++ = static_cast<char>('0' + fraction / digit);
            fraction %= digit;
        }
    }
    return out;
}

std::string FormatSixteenths(int value) {
    char text[kNumberChars];
    return std::string(text, WriteSixteenths(text, value));
}

char* WriteMegahertz(char* out, std::uint32_t frequency) {
    // Whole megahertz, then the hundredths (50 kHz steps) without trailing zeros.
    out = std::to_chars(out, out + kNumberChars - 3, frequency / 20).ptr;
    if (const std::uint32_t hundredths = frequency % 20 * 5) {
        *out++ = '.';
        *out++ = static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10)
            *out++ = static_cast<char>('0' + hundredths % 10);
    }
    return out;
}

std::string FormatMegahertz(std::uint32_t frequency) {
    char text[kNumberChars];
    return std::string(text, WriteMegahertz(text, frequency));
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
