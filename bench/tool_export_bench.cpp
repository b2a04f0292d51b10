// survey export into a sink that drops the bytes: the rows formatted with integers into one
// buffer per block, what a row shares with the one before formatted once (the tool's own code),
// beside the formatting with snprintf and a string per field that the tool used before, both over
// the same walk of a survey file of 30 MB; and whether both give the same bytes.
#include "SurveyReport.h"

#include "link/ChannelTable.h"
#include "platform/Prompts.h"
#include "survey/PointWalk.h"
#include "survey/SiteData.h"

#include <benchmark/benchmark.h>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdio.h>
#include <string>
#include <unistd.h>

using namespace wabrin;
using namespace wabrin::tool;

namespace {

// The earlier export: snprintf for each row's head, a string per field.
std::string FormatTime(const PointTime& t) {
    // An unknown time gives an empty string, which Scan writes as an empty CSV field or as a JSON
    // null.
    if (!t.IsKnown())
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.FullYear(), t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// Visitor that WalkPoints drives: BeginPoint once per point, Scan once per scan record, then
// Finish called by the caller. Text builds up in m_text and goes to m_out in blocks of about 64
// KiB.
class CSnprintfExport {
public:
    CSnprintfExport(ExportFormat format, std::FILE* out) : m_format(format), m_out(out) {
        m_text.reserve(1 << 16);
        // The buffer opens with the CSV header line or, for JSON, the array's opening bracket.
        if (m_format == ExportFormat::Csv)
            m_text = "point,x,y,stored,deleted,channel,frequencyMHz,record,totalPowerDbm,"
                     "rangePower1Dbm,rangePower2Dbm,rangePower3Dbm,rangePower4Dbm,rangePower5Dbm\n";
        else
            m_text = "[";
    }
    // The point's record and its time text are kept for all of its scans; m_nPoint is incremented
    // first, so rows print m_nPoint - 1 and the first point is 0.
    void BeginPoint(std::uint64_t, const PointRecord& record) {
        m_record = record;
        m_strTime = FormatTime(record.time);
        ++m_nPoint;
    }
    void Scan(const std::uint8_t* bytes, std::uint32_t index) {
        const ScanRecord scan = DecodeScanRecord(bytes);
        const bool bCsv = m_format == ExportFormat::Csv;
        char head[512];
        // In JSON the leading %s is the separator: empty for the first row and a comma after it,
        // then a newline and the object. The time text fills the stored field.
        const char* format = bCsv ? "%" PRIu32 ",%u,%u,%s,%u,%u,%s,%u,%s"
                                  : "%s\n{\"point\":%" PRIu32 ",\"x\":%u,\"y\":%u,\"stored\":%s,"
                                    "\"deleted\":%u,\"channel\":%u,\"frequencyMHz\":%s,"
                                    "\"record\":%u,\"totalPowerDbm\":%s";
        const std::string time =
            bCsv ? m_strTime : (m_strTime.empty() ? "null" : JsonString(m_strTime));
        // Record number within its channel: with 40 records per channel, index 85 gives 5.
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
        for (int i = 0; i < kRangePowerCount; ++i) {
            const std::int16_t range = scan.RangePower(i);
            // A zero range power counts as absent and is written as an empty CSV field or as JSON
            // null.
            const std::string value = range ? FormatSixteenths(range) : (bCsv ? "" : "null");
            if (bCsv)
                m_text += "," + value;
            else
                m_text += ",\"rangePower" + std::to_string(i + 1) + "Dbm\":" + value;
        }
        m_text += bCsv ? "\n" : "}";
        // Flushes once the buffer passes 65024 bytes.
        if (m_text.size() > (1 << 16) - 512)
            Flush();
    }
    void EndPoint(bool) {}
    // 0, or the errno of the first failed write.
    int Finish() {
        // With no rows the JSON output is "[]" plus a newline; otherwise the closing bracket goes
        // on its own line.
        if (m_format == ExportFormat::Json)
            m_text += m_bFirstRow ? "]\n" : "\n]\n";
        Flush();
        // The stream is flushed only if no earlier write failed, so the errno of the first failure
        // is kept.
        if (!m_nWriteError && std::fflush(m_out) != 0)
            m_nWriteError = errno;
        return m_nWriteError;
    }

private:
    void Flush() {
        // A short write records errno, or EIO when errno is 0. After that, later Flush calls skip
        // writing and only clear the buffer.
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

// Builds the survey file once per process in a temp directory named with the pid: 800 points of 26
// channels x 40 records. nRows counts only the rows of sweeps that StoreSweep accepted.
struct Survey {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("wabrin-export-bench-" + std::to_string(getpid()));
    std::string path;
    std::uint64_t nRows = 0;

    Survey() {
        std::filesystem::create_directories(dir);
        path = (dir / "big.wsd").string();
        CScriptedPrompts prompts;
        CPromptsScope scope(prompts);
        // The callable always returns the same constant, so whatever CSiteData takes from it is
        // the same for every point.
        CSiteData data(path, false, [] { return std::int64_t{1710003942}; });
        // Seed for the linear congruential step below; the fixed seed makes the data identical on
        // every run.
        std::uint32_t state = 1;
        for (int point = 0; point < 800; ++point) {
            CompletedSweep sweep;
            sweep.channelCount = 26;
            sweep.recordsPerChannel = 40;
            for (int slot = 0; slot < 26; ++slot)
                sweep.frequencyList[slot] = ChannelTable[slot].frequency;
            for (int i = 0; i < 26 * 40; ++i) {
                BoardRecord r{};
                SetRecordIndex(r.data(), static_cast<std::uint16_t>(i % 40));
                for (int k = 0; k < kRangePowerCount; ++k) {
                    state = state * 1103515245u + 12345u;
                    // The range power is 0 (absent) when the top three bits of the state are zero,
                    // about one time in eight. Otherwise it is the negative of bits 20 to 30.
                    SetRangePower(
                        r.data(), k,
                        static_cast<std::int16_t>(state >> 29 ? -int(state >> 20 & 2047) : 0));
                }
                // Total power uses bits 8 to 18 of the last state drawn for the record.
                SetTotalPower(r.data(), static_cast<std::int16_t>(-int(state >> 8 & 2047)));
                sweep.records.push_back(r);
            }
            // Coordinates are set before StoreSweep; point 10, for example, is stored at (30, 20).
            data.m_nPointX = point * 3;
            data.m_nPointY = point * 2;
            if (data.StoreSweep(sweep))
                nRows += 26 * 40;
        }
    }
    // Removes the whole directory, survey file included, when the static is destroyed at exit.
    ~Survey() { std::filesystem::remove_all(dir); }
};

// The static is built on first use, which happens in Export before its timed loop, so building the
// survey is never timed.
Survey& TheSurvey() {
    static Survey survey;
    return survey;
}

// A stream that counts the bytes written to it and drops them.
std::FILE* CountingSink(std::int64_t& nBytes) {
    // Only write is set. Each write adds n to the counter and reports every byte as taken, so
    // nothing reaches a device.
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char*, std::size_t n) -> ssize_t {
        *static_cast<std::int64_t*>(cookie) += static_cast<std::int64_t>(n);
        return static_cast<ssize_t>(n);
    };
    return fopencookie(&nBytes, "w", io);
}

// exportOnce(file, layout, out) writes the whole export of the survey to out.
template <class F> void Export(benchmark::State& state, F&& exportOnce) {
    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    CSurveyFile file(TheSurvey().path);
    SurveyLayout layout;
    if (!file.OpenForReading(layout)) {
        state.SkipWithError("cannot open the survey");
        return;
    }
    std::int64_t nTotal = 0;
    // A new sink is opened on the same counter each iteration, so nTotal sums over all iterations.
    // fclose flushes the stream's buffered bytes into the count.
    for (auto _ : state) {
        std::FILE* out = CountingSink(nTotal);
        exportOnce(file, layout, out);
        std::fclose(out);
    }
    state.SetBytesProcessed(nTotal);
    state.counters["rows"] = double(TheSurvey().nRows);
    // Output size of one export: nTotal divided by the number of iterations, in MB.
    state.counters["out_MB"] = double(nTotal) / double(state.iterations()) / 1e6;
}

// The whole export in memory, by the tool's code or by the earlier formatting.
std::string ExportText(ExportFormat format, bool bToChars) {
    CScriptedPrompts prompts;
    CPromptsScope scope(prompts);
    CSurveyFile file(TheSurvey().path);
    SurveyLayout layout;
    // Empty text on failure; the same_bytes check then reports 0.
    if (!file.Open(SurveyOpenMode::Read) || !file.ReadLayout(layout))
        return {};
    char* pText = nullptr;
    std::size_t nText = 0;
    // open_memstream collects the output in a malloc'd buffer; pText and nText are valid after
    // fclose, and the buffer is released with free.
    std::FILE* out = open_memstream(&pText, &nText);
    // true takes the tool's WriteSurveyExport; false walks the points from layout.dataStart with
    // the snprintf visitor.
    if (bToChars) {
        WriteSurveyExport(file, layout, format, out, "memory");
    } else {
        CSnprintfExport visitor(format, out);
        WalkPoints(file.Fd(), layout, layout.dataStart, visitor);
        visitor.Finish();
    }
    std::fclose(out);
    std::string text(pText, nText);
    std::free(pText);
    return text;
}

template <ExportFormat format> void BM_ToChars(benchmark::State& state) {
    Export(state, [&state](CSurveyFile& file, const SurveyLayout& layout, std::FILE* out) {
        if (!WriteSurveyExport(file, layout, format, out, "sink"))
            state.SkipWithError("export failed");
    });
    // Both formattings give the same bytes (1), checked once outside the timing.
    const std::string text = ExportText(format, true);
    // 1 only when the tool's text is non-empty and equal byte for byte to the snprintf text.
    state.counters["same_bytes"] = !text.empty() && text == ExportText(format, false);
}

template <ExportFormat format> void BM_Snprintf(benchmark::State& state) {
    Export(state, [](CSurveyFile& file, const SurveyLayout& layout, std::FILE* out) {
        CSnprintfExport visitor(format, out);
        WalkPoints(file.Fd(), layout, layout.dataStart, visitor);
        visitor.Finish();
    });
}

// Each format is registered under both formattings, each run for at least 2 seconds.
BENCHMARK(BM_ToChars<ExportFormat::Csv>)
    ->Name("BM_ExportCsv/to_chars")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Snprintf<ExportFormat::Csv>)
    ->Name("BM_ExportCsv/snprintf")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_ToChars<ExportFormat::Json>)
    ->Name("BM_ExportJson/to_chars")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Snprintf<ExportFormat::Json>)
    ->Name("BM_ExportJson/snprintf")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
