// survey stats: one row per point and swept channel with the point's metrics.
// survey channels: every channel over the live points, and the channel advice.
// Both hold one point's scan records at a time, whatever the size of the file.
#include "SurveyStats.h"

#include "SurveyReport.h"
#include "ToolCommands.h"

#include "coverage/ChannelAdvice.h"
#include "coverage/SurveyPoints.h"
#include "link/ChannelTable.h"
#include "platform/FileError.h"
#include "platform/Prompts.h"
#include "platform/ReplaceFile.h"
#include "survey/PointWalk.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace wabrin::tool {
namespace {

// Csv and Json serve stats, Text and Json serve channels; Parse rejects the other pairings.
enum class StatsFormat { Csv, Json, Text };

struct Options {
    std::string strFile;
    // Unset means every channel; --channel and --band each set it and cannot both be given.
    std::optional<ChannelSelection> selection;
    // Used as the occupancy threshold in dBm by the metrics pass and by the channel summary.
    double threshold = kDefaultThresholdDbm;
    StatsFormat format = StatsFormat::Csv;
    std::string strOut;
    std::optional<RegulatoryDomain> domain; // the system locale's when not given
    bool bFourChannelPlan = false;
};

constexpr const char* kStatsHelp =
    "usage: wabrin-tool survey stats FILE.wsd [--channel N | --band 2.4|5]\n"
    "                  [--threshold DBM] [--format csv|json] [-o OUT]\n"
    "       wabrin-tool survey channels FILE.wsd [--threshold DBM]\n"
    "                  [--country US|CA|EU|UK|JP] [--four-channel-plan]\n"
    "                  [--format text|json]\n"
    "\n"
    "stats     one row per point and swept channel: readings, peak, mean, median,\n"
    "          p90 (exceeded 10 % of the time), p10 (met 90 % of the time),\n"
    "          occupancy (readings at or above the threshold, default -85 dBm)\n"
    "          and the five range powers; deleted points included\n"
    "channels  per channel over the live points: points that swept it, median\n"
    "          peak, mean occupancy; then the advice for the country (default\n"
    "          from the system locale): the measured channels of the 2.4 GHz\n"
    "          plan 1, 6, 11 (1, 5, 9, 13 with --four-channel-plan where 13 is\n"
    "          allowed and no 802.11b device is served), best first; the 5 GHz\n"
    "          channels and 40/80 MHz blocks from least to most occupied\n";

// Empty text: parsed; otherwise what is wrong.
std::string Parse(int argc, char** argv, bool bStats, Options& options) {
    // The default format depends on the command: CSV for stats, text for channels.
    options.format = bStats ? StatsFormat::Csv : StatsFormat::Text;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that takes a value consumes the next argument only when one exists; otherwise
        // it reports what is missing.
        const bool bHasValue = i + 1 < argc;
        // An option meant for the other command fails its bStats test and falls through to
        // TakeSurveyFile.
        if (arg == "--channel" && bStats) {
            if (!bHasValue)
                return "--channel needs a channel number";
            const std::string value = argv[++i];
            std::uint32_t frequency = 0;
            // Compares the argument as text with every table entry, so "06" does not match channel
            // 6, and a later match replaces an earlier one; frequency 0 means no match.
            for (const ChannelEntry& entry : ChannelTable)
                if (std::to_string(entry.channel) == value)
                    frequency = entry.frequency;
            if (frequency == 0)
                return "no channel '" + value + "' in the channel table";
            // Checked after the value is validated, so a bad value is reported first.
            if (options.selection)
                return "--channel and --band exclude each other";
            options.selection = ChannelSelection::Channel(frequency);
        } else if (arg == "--band" && bStats) {
            if (!bHasValue)
                return "--band needs 2.4 or 5";
            const std::string value = argv[++i];
            if (options.selection)
                return "--channel and --band exclude each other";
            if (value == "2.4")
                options.selection = ChannelSelection::Band24();
            else if (value == "5")
                options.selection = ChannelSelection::Band5();
            else
                return "unknown band '" + value + "' (2.4 or 5)";
        } else if (arg == "--threshold") {
            if (!bHasValue)
                return "--threshold needs a power in dBm";
            // A parsed value replaces the default threshold; text that ParseNumber rejects is an
            // error.
            const std::optional<double> value = ParseNumber(argv[++i]);
            if (!value)
                return std::string("not a power in dBm: '") + argv[i] + "'";
            options.threshold = *value;
        } else if (arg == "--country" && !bStats) {
            if (!bHasValue)
                return "--country needs a country code";
            // FindDomain returns no value for an unknown code.
            options.domain = FindDomain(argv[++i]);
            if (!options.domain)
                return std::string("unknown country '") + argv[i] +
                       "' (US, CA, EU, UK, JP, or a country of the EU)";
        } else if (arg == "--four-channel-plan" && !bStats) {
            options.bFourChannelPlan = true;
        } else if (arg == "--format") {
            if (!bHasValue)
                return bStats ? "--format needs csv or json" : "--format needs text or json";
            const std::string value = argv[++i];
            // json is accepted by both commands, csv only by stats, and text only by channels.
            if (value == "json")
                options.format = StatsFormat::Json;
            else if (value == "csv" && bStats)
                options.format = StatsFormat::Csv;
            else if (value == "text" && !bStats)
                options.format = StatsFormat::Text;
            else
                return "unknown format '" + value +
                       (bStats ? "' (csv or json)" : "' (text or json)");
        } else if (arg == "-o" && bStats) {
            if (!bHasValue)
                return "-o needs a file name";
            options.strOut = argv[++i];
        } else if (std::string problem = TakeSurveyFile(arg, options.strFile); !problem.empty()) {
            return problem;
        }
    }
    // The survey file is the only required argument.
    if (options.strFile.empty())
        return "no survey data file given";
    return {};
}

// A power in dBm or a percentage to at most `places` decimals, without trailing zeros,
// written at out (room for 64 characters); returns the end of the text.
char* WriteDecimal(char* out, double value, int places) {
    // Fixed notation, rounded to `places` decimals.
    char* end = std::to_chars(out, out + 64, value, std::chars_format::fixed, places).ptr;
    // Zeros are trimmed only when there is a decimal point, so an integer such as "100" keeps
    // them: -85.500 becomes "-85.5" and 12.000 becomes "12".
    if (std::find(out, end, '.') != end) {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    // A small negative value rounds to "-0.000", which trimming leaves as "-0"; it is written as
    // "0".
    if (end - out == 2 && out[0] == '-' && out[1] == '0') { // "-0" is "0"
        out[0] = '0';
        return out + 1;
    }
    return end;
}

std::string FormatDecimal(double value, int places) {
    char text[64];
    return std::string(text, WriteDecimal(text, value, places));
}

// Column names in row order. CRows::Row must emit exactly these 18 columns in this order, because
// Key() indexes this array by the column counter.
constexpr const char* kStatsKeys[] = {
    "point",     "x",         "y",         "deleted",  "channel", "frequencyMHz",     "readings",
    "peakDbm",   "meanDbm",   "medianDbm", "p90Dbm",   "p10Dbm",  "occupancyPercent", "range1Dbm",
    "range2Dbm", "range3Dbm", "range4Dbm", "range5Dbm"};
constexpr std::size_t kStatsColumns = std::size(kStatsKeys);

// The rows of one thread's points, written straight into a buffer that the pass hands to
// CRowWriter in file order. In JSON every row begins ",\n{"; the writer drops the comma
// of the first row of the output.
class CRows {
public:
    explicit CRows(StatsFormat format) : m_format(format), m_buffer(kRowRoom) {}
    // One row; empty (null in JSON) where there is no value.
    void Row(const SurveyPoint& point, const ChannelMetrics& channel) {
        // Doubling whenever less than kRowRoom is free leaves room for one more row; m_pEnd is
        // recomputed afterwards because the buffer may have moved.
        if (m_buffer.size() - m_nSize < kRowRoom)
            m_buffer.resize(2 * m_buffer.size());
        m_pEnd = m_buffer.data() + m_nSize;
        const PointMetrics& m = channel.metrics;
        // Every JSON row starts with a comma; CRowWriter strips the one that would open the
        // output.
        if (m_format == StatsFormat::Json)
            m_pEnd = Append(m_pEnd, ",\n{");
        // The column counter drives the separators and JSON keys in Key(), so the calls below
        // follow kStatsKeys.
        m_nColumn = 0;
        Integer(point.index);
        Integer(point.record.x);
        Integer(point.record.y);
        Integer(point.record.deleted ? 1 : 0);
        Integer(ChannelNumberOf(channel.frequency));
        Value(PutMegahertz(Key(), channel.frequency));
        Integer(m.readings);
        // When the metrics have no value, every value column after readings is empty, the range
        // powers included.
        const bool bValue = m.HasValue();
        Sixteenths(bValue, m.peak);
        // Mean and occupancy are doubles and go through WriteDecimal; the sixteenths columns are
        // exact.
        Value(bValue ? WriteDecimal(Key(), m.meanDbm, 3) : Key());
        Sixteenths(bValue, m.median);
        Sixteenths(bValue, m.p90);
        Sixteenths(bValue, m.p10);
        Value(bValue ? WriteDecimal(Key(), m.occupancyPercent, 3) : Key());
        for (int i = 0; i < 5; ++i)
            Sixteenths(bValue && m.range[i] != 0, m.range[i]);
        m_pEnd = Append(m_pEnd, m_format == StatsFormat::Csv ? "\n" : "}");
        // m_nSize moves only here, after a whole row, so the buffer always ends on a row boundary.
        m_nSize = static_cast<std::size_t>(m_pEnd - m_buffer.data());
    }
    const char* Data() const { return m_buffer.data(); }
    std::size_t Size() const { return m_nSize; }
    // Keeps the capacity for the next run.
    void Clear() { m_nSize = 0; }

    // Copies with neither a terminator nor a bound; callers rely on kRowRoom for the room.
    static char* Append(char* p, const char* text) {
        while (*text)
            *p++ = *text++;
        return p;
    }

private:
    static constexpr std::size_t kRowRoom = 2048; // more than the longest row

    // Writes the separator and key of the next column; returns where its value goes.
    char* Key() {
        char* p = m_pEnd;
        if (m_format == StatsFormat::Csv) {
            if (m_nColumn)
                *p++ = ',';
        } else {
            // In JSON: a comma between columns, then the quoted key and ": "; the first column has
            // no comma.
            p = Append(Append(Append(p, m_nColumn ? ", \"" : "\""), kStatsKeys[m_nColumn]), "\": ");
        }
        ++m_nColumn;
        return m_pValue = p;
    }
    // Ends the value written from Key() up to end; an empty one is null in JSON.
    void Value(char* end) {
        // Key() returned m_pValue, so an unchanged end means nothing was written for the column.
        m_pEnd = end == m_pValue && m_format == StatsFormat::Json ? Append(end, "null") : end;
    }
    void Integer(std::uint32_t value) {
        char* p = Key();
        // A uint32 needs at most 10 of the 16 bytes.
        Value(std::to_chars(p, p + 16, value).ptr);
    }
    void Sixteenths(bool bValue, int value) { Value(bValue ? PutSixteenths(Key(), value) : Key()); }

    StatsFormat m_format;
    std::vector<char> m_buffer;
    std::size_t m_nSize = 0;  // of the text in m_buffer
    char* m_pEnd = nullptr;   // end of the text while a row is written
    char* m_pValue = nullptr; // where the current column's value starts
    std::size_t m_nColumn = 0;
};

// The output: the CSV header or the JSON bracket, the rows, the end.
class CRowWriter {
public:
    CRowWriter(StatsFormat format, std::FILE* out) : m_format(format), m_out(out) {
        if (m_format == StatsFormat::Csv) {
            std::string header;
            for (std::size_t i = 0; i < kStatsColumns; ++i)
                header += (i ? "," : "") + std::string(kStatsKeys[i]);
            Write(header + "\n");
        } else {
            Write("[");
        }
    }
    void Write(CRows& rows) {
        std::string_view text(rows.Data(), rows.Size());
        // Rows arrive in runs, and only the first non-empty run of the whole output loses its
        // leading comma, so ",\n{...}" becomes "\n{...}" after "[".
        if (m_format == StatsFormat::Json && !m_bAnyRow && !text.empty())
            text.remove_prefix(1); // the first row's comma
        m_bAnyRow = m_bAnyRow || !text.empty();
        Write(text);
        // Clearing hands the buffer back to its thread for the next run.
        rows.Clear();
    }
    // 0, or the errno of the first failed write.
    int Finish() {
        if (m_format == StatsFormat::Json)
            Write(m_bAnyRow ? "\n]\n" : "]\n");
        if (!m_nError && std::fflush(m_out) != 0)
            m_nError = errno ? errno : EIO;
        return m_nError;
    }

private:
    void Write(std::string_view text) {
        // Only the first error is kept, and later writes are skipped.
        if (!m_nError && std::fwrite(text.data(), 1, text.size(), m_out) != text.size())
            m_nError = errno ? errno : EIO;
    }

    StatsFormat m_format;
    std::FILE* m_out;
    bool m_bAnyRow = false;
    int m_nError = 0;
};

std::string JoinChannels(const std::vector<int>& channels) {
    std::string text;
    for (std::size_t i = 0; i < channels.size(); ++i)
        text += (i ? ", " : "") + std::to_string(channels[i]);
    return text;
}

std::string JsonList(const std::vector<int>& channels) {
    return "[" + JoinChannels(channels) + "]";
}

// Blocks {36, 40} and {44, 48} give "[[36, 40], [44, 48]]".
std::string JsonBlocks(const std::vector<std::vector<int>>& blocks) {
    std::string text = "[";
    for (std::size_t i = 0; i < blocks.size(); ++i)
        text += (i ? ", " : "") + JsonList(blocks[i]);
    return text + "]";
}

void PrintChannelsText(const std::vector<ChannelSummary>& summary, const ChannelAdvice& advice,
                       double threshold, std::FILE* out) {
    // The threshold is printed with the same trimmed decimals as the table.
    std::fprintf(out, "Threshold: %s dBm\n", FormatDecimal(threshold, 3).c_str());
    std::fprintf(out, "%7s %12s %6s %13s %20s\n", "channel", "frequencyMHz", "points",
                 "medianPeakDbm", "meanOccupancyPercent");
    for (const ChannelSummary& c : summary)
        std::fprintf(out, "%7u %12s %6u %13s %20s\n", ChannelNumberOf(c.frequency),
                     FormatMegahertz(c.frequency).c_str(), c.points,
                     FormatDecimal(c.medianPeakDbm, 5).c_str(),
                     FormatDecimal(c.meanOccupancyPercent, 3).c_str());
    // AdviceLines supplies the advice text that follows the table.
    for (const std::string& line : AdviceLines(advice))
        std::fprintf(out, "%s\n", line.c_str());
}

void PrintChannelsJson(const std::vector<ChannelSummary>& summary, const ChannelAdvice& advice,
                       double threshold, std::FILE* out) {
    std::fprintf(out, "{\"threshold\": %s, \"country\": \"%s\", \"channels\": [",
                 FormatDecimal(threshold, 3).c_str(), advice.domain.code);
    for (std::size_t i = 0; i < summary.size(); ++i) {
        const ChannelSummary& c = summary[i];
        std::fprintf(out,
                     "%s\n  {\"channel\": %u, \"frequencyMHz\": %s, \"points\": %u, "
                     "\"medianPeakDbm\": %s, \"meanOccupancyPercent\": %s}",
                     i ? "," : "", ChannelNumberOf(c.frequency),
                     FormatMegahertz(c.frequency).c_str(), c.points,
                     FormatDecimal(c.medianPeakDbm, 5).c_str(),
                     FormatDecimal(c.meanOccupancyPercent, 3).c_str());
    }
    // The channel list closes on its own line only when it had entries; the advice follows as JSON
    // arrays, with the 40 and 80 MHz blocks as arrays of channel arrays.
    std::fprintf(out,
                 "%s], \"advice\": {\"plan24\": %s, \"ranked5\": %s, \"ranked40\": %s, "
                 "\"ranked80\": %s, \"notMeasured\": %s, \"dfs\": %s}}\n",
                 summary.empty() ? "" : "\n", JsonList(advice.plan24).c_str(),
                 JsonList(advice.ranked5).c_str(), JsonBlocks(advice.ranked40).c_str(),
                 JsonBlocks(advice.ranked80).c_str(), JsonList(advice.notMeasured).c_str(),
                 JsonList(advice.dfs).c_str());
}

} // namespace

int RunSurveyStats(int argc, char** argv) {
    // Help is checked on the arguments after the command word, before any parsing.
    if (WantsHelp(argc - 1, argv + 1))
        return Help(kStatsHelp);
    Options options;
    if (const std::string problem = Parse(argc, argv, true, options); !problem.empty())
        return UsageError(problem, kStatsHelp);
    CSurveyFile file(options.strFile);
    SurveyLayout layout;
    // OpenForReading fills the layout that the walk uses.
    if (Status opened = file.OpenForReading(layout); !opened)
        return Fail(opened.error());

    std::FILE* out = stdout;
    // The replacement is constructed even for standard output, but Begin and Commit are called
    // only when -o names a file.
    CFileReplacement replacement(options.strOut);
    if (!options.strOut.empty()) {
        if (Status begun = replacement.Begin(); !begun)
            return Fail(begun.error());
        // A null stream is reported with errno.
        if (!(out = replacement.Stream()))
            return Fail(FileErrorText("write", options.strOut, errno));
    }
    const std::string outName = options.strOut.empty() ? "standard output" : options.strOut;
    // The points go through two threads where there are two cores, each with its own
    // metrics and rows; the rows reach the output in file order.
    const int threads = std::thread::hardware_concurrency() > 1 ? 2 : 1;
    // Each thread gets its own copy of the metrics pass and of the row buffer, both indexed by
    // thread number, so the two threads never touch the same pass or buffer.
    std::vector<CChannelMetricsPass> metrics(threads, CChannelMetricsPass(options.threshold));
    std::vector<CRows> rows(threads, CRows(options.format));
    CRowWriter writer(options.format, out);
    // The first callback handles one point on the given thread; the second runs when a thread's
    // run ends and hands its rows to the writer, in file order.
    const Status read = ForEachSurveyPointInRuns(
        file, layout, threads, CBlockReader::kBlockSize,
        [&](int thread, const SurveyPoint& point) {
            for (const ChannelMetrics& channel : metrics[thread].Compute(point.scans))
                if (!options.selection || options.selection->Selects(channel.frequency))
                    rows[thread].Row(point, channel);
        },
        [&](int thread) { writer.Write(rows[thread]); });
    // The writer is finished before the read status is checked, so the rows read so far are
    // written and closed even when reading failed.
    const int nError = writer.Finish();
    // A read failure is reported before a write failure.
    if (!read)
        return Fail(read.error());
    if (nError)
        return Fail(FileErrorText("write", outName, nError));
    // The file named by -o is committed only after everything was read and written.
    if (out != stdout) {
        if (Status committed = replacement.Commit(); !committed)
            return Fail(committed.error());
    }
    return 0;
}

int RunSurveyChannels(int argc, char** argv) {
    if (WantsHelp(argc - 1, argv + 1))
        return Help(kStatsHelp);
    Options options;
    if (const std::string problem = Parse(argc, argv, false, options); !problem.empty())
        return UsageError(problem, kStatsHelp);
    CSurveyFile file(options.strFile);
    SurveyLayout layout;
    std::vector<ChannelSummary> summary;
    Status read = file.OpenForReading(layout);
    // Summarising runs only when the file opened; either failure is reported the same way.
    if (read)
        read = SummariseChannels(file, layout, options.threshold, summary);
    if (!read)
        return Fail(read.error());
    AdviceOptions adviceOptions;
    // Without --country, the domain comes from SystemDomain.
    adviceOptions.domain = options.domain ? *options.domain : SystemDomain();
    adviceOptions.bFourChannelPlan = options.bFourChannelPlan;
    adviceOptions.thresholdDbm = options.threshold;
    // ChannelNumberOf is passed in so the advice can map frequencies to channel numbers.
    const ChannelAdvice advice = AdviseChannels(summary, ChannelNumberOf, adviceOptions);
    if (options.format == StatsFormat::Json)
        PrintChannelsJson(summary, advice, options.threshold, stdout);
    else
        PrintChannelsText(summary, advice, options.threshold, stdout);
    // Exits with 1 when standard output could not be written.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

} // namespace wabrin::tool
