// wabrin-tool board: talk to a receiver board (probe, record) over the collector's own
// link, and serve the simulated board on a pseudo-terminal (simulate).
#include "ToolCommands.h"

#include "link/BoardSession.h"
#include "link/ChannelTable.h"
#include "link/ReceiverState.h"
#include "platform/Profile.h"
#include "sim/PositionChannel.h"
#include "sim/SimBoardRunner.h"
#include "sim/SiteField.h"
#include "survey/BoardRecord.h"
#include "survey/SiteData.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

namespace wabrin::tool {
namespace {

using namespace std::chrono_literals;
// Passed to g_board.Handshake in CToolLink::Connect; the probe help text promises this same 5 s
// wait.
constexpr auto kHandshakeTimeout = 5s;
// The limit for the whole sweep in Record; the record help text promises 60 s.
constexpr auto kSweepTimeout = 60s;
// Only the upper bound is checked in ParsePosition. ParseNumber accepts digits only, so a minus
// sign is already rejected and 0 is the lower bound.
constexpr long kMaxPlanPixel = 65535; // the data file holds x and y in 16 bits

constexpr const char* kBoardHelp =
    "usage: wabrin-tool board <command> [options]\n"
    "\n"
    "commands:\n"
    "  probe     open a port, run the board's handshake, print firmware and serial\n"
    "  record    sweep channels and store the sweep as a survey point in a data file\n"
    "  simulate  serve a simulated board on a new pseudo-terminal\n"
    "\n"
    "'wabrin-tool board <command> --help' describes a command.\n";

constexpr const char* kProbeHelp =
    "usage: wabrin-tool board probe --port DEV\n"
    "\n"
    "Opens DEV with the board's line settings, starts the link, sends command 1 and\n"
    "waits up to 5 s for the handshake. Prints 'firmware: TEXT' and 'serial: TEXT'\n"
    "(bytes that are not printable as \\xNN).\n"
    "Exit status 0 on success, 1 when the port cannot be opened or the board does\n"
    "not answer or hangs up, 2 on a usage error.\n";

constexpr const char* kRecordHelp =
    "usage: wabrin-tool board record --port DEV [--control FIFO] --channels 1,6,11 --at X,Y\n"
    "         FILE.wsd\n"
    "       wabrin-tool board record --site SITE.json [--seed N] --channels 1,6,11 --at X,Y\n"
    "         FILE.wsd\n"
    "\n"
    "Opens DEV, runs the handshake, selects exactly the given channels (1-14, 36-64 in\n"
    "steps of 4, 149-161 in steps of 4; the sweep lists them in channel-table order),\n"
    "starts a sweep and waits up to 60 s for its end, then stores it as a survey point\n"
    "at plan position X,Y (each 0 to 65535) in FILE.wsd (created when missing,\n"
    "appended otherwise) and prints a one-line summary. The stored channel selection\n"
    "is not used or changed. A board that hangs up ends the command with status 1.\n"
    "--site: instead of a port, a simulated board that measures the simulated site\n"
    "SITE.json at X,Y (plan pixels, scaled by the site's metres per pixel). Its readings\n"
    "are the same on every run; --seed N (0 to 999999999) gives those of another visit,\n"
    "as a second walk on another day would read the same unchanged site.\n"
    "--control: first write X,Y to the position pipe of a 'board simulate --site'.\n"
    "Exit status 0 on success, 1 on any failure, 2 on a usage error.\n";

constexpr const char* kSimulateHelp =
    "usage: wabrin-tool board simulate [--unpaced] [--site SITE.json [--control FIFO]]\n"
    "\n"
    "Serves a simulated receiver board on a new pseudo-terminal and prints the device\n"
    "path to open (with 'probe', 'record' or 'wabrin --port'). Runs until interrupted.\n"
    "The board's bytes leave at the line rate of 115200 baud, as on the real board;\n"
    "--unpaced sends them as fast as they are read.\n"
    "--site: the board measures the simulated site SITE.json where the surveyor stands,\n"
    "which it learns from lines X,Y (plan pixels) written to the named pipe FIFO\n"
    "(default $XDG_RUNTIME_DIR or /tmp, wabrin-sim-PID.position), made and removed here;\n"
    "each sweep uses the position last written before it starts.\n";

// Puts the problem first and the command's help text after it, matching the argument order of
// UsageError.
int Usage(const char* help, const std::string& problem) {
    return UsageError(problem, help);
}

// An empty string means the option was not given. Each command rejects the options it does not
// take by testing them for emptiness. An option given twice keeps its last value.
struct Options {
    std::string strPort;
    std::string strChannels;
    std::string strAt;
    std::string strFile;
    std::string strSite;
    std::string strControl;
    std::string strSeed;
    bool bUnpaced = false;
};

// Options of the form --name VALUE, flags, and at most one file argument.
bool ParseOptions(int argc, char** argv, Options& o, std::string& problem) {
    // Starts at 0 because RunBoard passes the arguments after the command name.
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        std::string* pValue = arg == "--port"       ? &o.strPort
                              : arg == "--channels" ? &o.strChannels
                              : arg == "--at"       ? &o.strAt
                              : arg == "--site"     ? &o.strSite
                              : arg == "--control"  ? &o.strControl
                              : arg == "--seed"     ? &o.strSeed
                                                    : nullptr;
        if (pValue) {
            // A value option as the last argument has nothing after it to consume. It is reported
            // instead of reading past argv.
            if (i + 1 >= argc) {
                problem = arg + " needs a value";
                return false;
            }
            *pValue = argv[++i];
        } else if (arg == "--unpaced") {
            o.bUnpaced = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            problem = "unknown option '" + arg + "'";
            return false;
        } else if (!o.strFile.empty()) {
            problem = "unexpected argument '" + arg + "'";
            return false;
        } else {
            o.strFile = arg;
        }
    }
    return true;
}

// Only up to nine plain digits are accepted, so std::stol cannot overflow or throw. Signs, spaces
// and empty text are rejected. The range is left to callers: "70000" parses, and ParsePosition
// then refuses it.
bool ParseNumber(const std::string& text, long& value) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stol(text);
    return true;
}

// "1,6,11" -> the ChannelTable indices of those channels.
bool ParseChannels(const std::string& text, std::set<int>& indices, std::string& problem) {
    std::size_t start = 0;
    // Uses <= so that an item after a trailing comma is still parsed. For example, "1,6," yields
    // "1", "6" and "", and the empty item fails as an unknown channel.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        // With npos as the count, substr takes the rest of the text for the last item.
        std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
        long channel = 0;
        // Stays -1 when the item is not a number or no table entry has that channel number.
        int index = -1;
        if (ParseNumber(item, channel))
            for (std::size_t i = 0; i < ChannelTable.size(); ++i)
                if (ChannelTable[i].channel == channel)
                    index = static_cast<int>(i);
        if (index < 0) {
            problem = "unknown channel '" + item + "' (channels are 1-14, 36-64 in steps of 4, " +
                      "149-161 in steps of 4)";
            return false;
        }
        // The set drops duplicates and orders by table index. So "11,1,1" selects the same
        // channels, in the same order, as "1,11".
        indices.insert(index);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return true;
}

// X,Y in plan pixels; the data file holds each in 16 bits.
bool ParsePosition(const std::string& text, long& x, long& y) {
    // Splits at the first comma only. A second comma leaves a non-digit in Y, so "1,2,3" fails.
    std::size_t comma = text.find(',');
    return comma != std::string::npos && ParseNumber(text.substr(0, comma), x) &&
           ParseNumber(text.substr(comma + 1), y) && x <= kMaxPlanPixel && y <= kMaxPlanPixel;
}

// The board's text for a terminal: printable ASCII as it is, every other byte (and the
// backslash) as \xNN, so that a board cannot send control sequences to the terminal.
std::string Printable(const char* text) {
    // The input must be NUL-terminated. For example, an escape byte 0x1B becomes the four
    // characters "\x1B", and a backslash becomes "\x5C".
    std::string out;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            // Four characters plus the terminating NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

// The collector's link used from the command line; it closes at the end.
class CToolLink {
public:
    // Every return from a command after a CToolLink is constructed closes g_board, including the
    // failure returns.
    ~CToolLink() { g_board.Close(); }

    // Open the device, start the link and run the handshake.
    Status Connect(const std::string& strPort) {
        // Returns the first failing status, so the handshake is not attempted on a port that did
        // not open.
        if (Status opened = g_board.Open(strPort); !opened)
            return opened;
        return g_board.Handshake(kHandshakeTimeout);
    }
};

int Probe(int argc, char** argv) {
    Options o;
    std::string problem;
    if (!ParseOptions(argc, argv, o, problem))
        return Usage(kProbeHelp, problem);
    // Probe takes only --port. The message names the missing port first, because that is the
    // likelier mistake.
    if (o.strPort.empty() || !o.strFile.empty() || !o.strChannels.empty() || !o.strAt.empty() ||
        !o.strSite.empty() || !o.strControl.empty() || !o.strSeed.empty())
        return Usage(kProbeHelp,
                     o.strPort.empty() ? "probe needs --port DEV" : "unexpected option");
    CToolLink link;
    if (Status connected = link.Connect(o.strPort); !connected)
        return Fail(connected.error());
    // Read only after the handshake has succeeded, so these are the board's own texts.
    const ReceiverReadout readout = g_receiverState.Readout();
    std::printf("firmware: %s\nserial: %s\n", Printable(readout.firmwareVersion).c_str(),
                Printable(readout.serialNumber).c_str());
    return 0;
}

int Record(int argc, char** argv) {
    Options o;
    std::string problem;
    std::set<int> indices;
    long x = 0;
    long y = 0;
    if (!ParseOptions(argc, argv, o, problem))
        return Usage(kRecordHelp, problem);
    // The two are equally empty when both were given or neither was; either way is refused.
    if (o.strPort.empty() == o.strSite.empty())
        return Usage(kRecordHelp, "record needs --port DEV or --site SITE.json (one of them)");
    if (o.strChannels.empty() || o.strAt.empty() || o.strFile.empty())
        return Usage(kRecordHelp, "record needs --port, --channels, --at and a file");
    if (!o.strControl.empty() && o.strPort.empty())
        return Usage(kRecordHelp, "--control goes with --port");
    // Stays 0 without --seed, but it is only used when --seed was given.
    long visit = 0;
    if (!o.strSeed.empty() && o.strSite.empty())
        return Usage(kRecordHelp, "--seed goes with --site");
    if (!o.strSeed.empty() && !ParseNumber(o.strSeed, visit))
        return Usage(kRecordHelp, "--seed needs a whole number (0 to 999999999)");
    if (!ParseChannels(o.strChannels, indices, problem))
        return Usage(kRecordHelp, problem);
    if (!ParsePosition(o.strAt, x, y))
        return Usage(kRecordHelp, "--at needs plan pixels X,Y (two whole numbers, 0 to 65535)");

    // The simulated site's board, in this process; or the position for the one another
    // process serves.
    std::optional<CSimBoardRunner> simulator;
    // From here on both branches leave a device in o.strPort or a position already sent, and the
    // rest of Record runs the same for either.
    if (!o.strSite.empty()) {
        const Result<SiteModel> site = ReadSiteModel(o.strSite);
        if (!site)
            return Fail(site.error());
        // The readings' randomness seeded by the site and the position: a walk is
        // reproducible, and its points' readings are independent of each other. --seed
        // makes it another visit's: the same field, other fading and other frames on air.
        std::uint64_t seed = SubSeed(site->seed, static_cast<std::uint64_t>(x) << 16 | y);
        // Adds visit + 1 so that even --seed 0 goes through a second SubSeed step. This keeps it
        // apart from the run without --seed. The base seed packs the position as x << 16 | y; for
        // example, x = 3 and y = 5 give 196613. Because y is at most 65535, distinct positions
        // never pack to the same value.
        if (!o.strSeed.empty())
            seed = SubSeed(seed, static_cast<std::uint64_t>(visit) + 1);
        // Constructed inside the optional so that it lives until Record returns, across the
        // connect, sweep and store.
        simulator.emplace(seed);
        simulator->SetSite(std::make_shared<const CSiteField>(site.value()));
        simulator->SetPosition(static_cast<double>(x), static_cast<double>(y));
        // false asks for an unpaced board, as Simulate's !bUnpaced shows. The returned device path
        // is then used exactly like a --port.
        const Result<std::string> device = simulator->Start(false);
        if (!device)
            return Fail(device.error());
        o.strPort = device.value();
    } else if (!o.strControl.empty()) {
        // Sent before connecting, so the position is in place before this run's sweep starts.
        if (const Status sent = CPositionChannel::Send(o.strControl, x, y); !sent)
            return Fail(sent.error());
    }
    CToolLink link;
    // The data file first, so that a file that cannot be written costs no sweep; a
    // file created here is removed again when no sweep comes to be stored in it.
    std::error_code ec;
    // The error_code overload does not throw. On an error it returns false, and the file is
    // treated as missing.
    const bool bExists = std::filesystem::exists(o.strFile, ec);
    CSiteData data(o.strFile, bExists);
    if (data.m_bOpenFailed)
        return Fail(data.m_openStatus.error());
    // Returns 1 so each failure path can return its result as the exit status. It deletes only a
    // file this run created, and it ignores a failure to delete.
    auto removeCreated = [&] {
        if (!bExists)
            std::filesystem::remove(o.strFile, ec);
        return 1;
    };
    if (Status connected = link.Connect(o.strPort); !connected) {
        // Fail's own return value is discarded here; the exit status comes from removeCreated.
        Fail(connected.error());
        return removeCreated();
    }
    // Exactly these channels, as if ticked in the Scan List dialog; the surveyor's
    // stored selection stays untouched.
    CMemoryProfile selection;
    // One key per selected table index, for example ScanList0, set to 1 under the profile section
    // the collector uses.
    for (int index : indices)
        selection.WriteProfileInt("QelWabrin", "ScanList" + std::to_string(index), 1);
    // The scope lives until Record returns, so it spans both the sweep and the store.
    CProfileScope scope(selection);
    Result<CompletedSweep> sweep = g_board.Sweep(kSweepTimeout);
    if (!sweep) {
        Fail(sweep.error());
        return removeCreated();
    }
    // Set before StoreSweep, so the stored point carries the position given with --at.
    data.m_nPointX = static_cast<std::int32_t>(x);
    data.m_nPointY = static_cast<std::int32_t>(y);
    if (Status stored = data.StoreSweep(sweep.value()); !stored) {
        Fail(stored.error());
        return removeCreated();
    }
    // GetPointCount is read after the store, so the number printed includes the point just added.
    std::printf("stored point %d at (%ld,%ld) in %s: %d channel%s x %d records, peak %d dBm\n",
                data.GetPointCount(), x, y, o.strFile.c_str(), sweep->channelCount,
                sweep->channelCount == 1 ? "" : "s", sweep->recordsPerChannel,
                WholeDbm(sweep->sweepMaxPower));
    return 0;
}

// Where the position pipe goes when --control does not say.
std::string DefaultControlPath() {
    // An empty XDG_RUNTIME_DIR counts as unset. With process id 4242, the path is
    // /tmp/wabrin-sim-4242.position.
    const char* pRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = pRuntime && *pRuntime ? pRuntime : "/tmp";
    return folder + "/wabrin-sim-" + std::to_string(getpid()) + ".position";
}

int Simulate(int argc, char** argv) {
    Options o;
    std::string problem;
    if (!ParseOptions(argc, argv, o, problem))
        return Usage(kSimulateHelp, problem);
    if (!o.strPort.empty() || !o.strFile.empty() || !o.strChannels.empty() || !o.strAt.empty() ||
        !o.strSeed.empty())
        return Usage(kSimulateHelp, "simulate takes only --unpaced, --site and --control");
    if (!o.strControl.empty() && o.strSite.empty())
        return Usage(kSimulateHelp, "--control goes with --site");
    // Block the stop signals before the board's thread starts, so that only
    // sigwait below receives them.
    sigset_t stop;
    // Blocked in this thread before the runner exists, so threads started later inherit the mask
    // and only sigwait takes these signals.
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // Seeded from the clock, so unlike record --site, each simulate run gives different readings.
    CSimBoardRunner runner(static_cast<std::uint64_t>(std::time(nullptr)));
    CPositionChannel control;
    if (!o.strSite.empty()) {
        const Result<SiteModel> site = ReadSiteModel(o.strSite);
        if (!site)
            return Fail(site.error());
        runner.SetSite(std::make_shared<const CSiteField>(site.value()));
        if (o.strControl.empty())
            o.strControl = DefaultControlPath();
        // Every position line read from the pipe moves the simulated surveyor through
        // runner.SetPosition.
        if (const Status opened =
                control.Open(o.strControl, [&](double x, double y) { runner.SetPosition(x, y); });
            !opened)
            return Fail(opened.error());
    }
    // Paced unless --unpaced was given.
    const Result<std::string> path = runner.Start(!o.bUnpaced);
    if (!path)
        return Fail(path.error());
    // Only the device path goes to stdout, and it is flushed at once so a script can read it while
    // this process keeps running. Human-readable text goes to stderr.
    std::printf("%s\n", path->c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "simulated board on %s (%s); stop with Ctrl+C\n", path->c_str(),
                 o.bUnpaced ? "unpaced" : "paced at 115200 baud");
    if (!o.strSite.empty())
        std::fprintf(stderr, "site %s; positions X,Y in plan pixels to %s\n", o.strSite.c_str(),
                     o.strControl.c_str());
    int signal = 0;
    // Returns on the first of SIGINT, SIGTERM or SIGHUP; the board is then stopped before exiting
    // with 0.
    sigwait(&stop, &signal);
    runner.Stop();
    return 0;
}

} // namespace

// argv[0] is the board command; everything after it belongs to that command.
int RunBoard(int argc, char** argv) {
    if (argc < 1)
        return Usage(kBoardHelp, "board needs a command");
    std::string command = argv[0];
    if (command == "--help" || command == "-h")
        return Help(kBoardHelp);
    // One row per command, tying its name to its help text and its handler.
    struct {
        const char* name;
        const char* help;
        int (*run)(int, char**);
    } const commands[] = {{"probe", kProbeHelp, Probe},
                          {"record", kRecordHelp, Record},
                          {"simulate", kSimulateHelp, Simulate}};
    for (const auto& c : commands) {
        if (command != c.name)
            continue;
        // --help anywhere among the command's arguments shows its help instead of running it.
        if (WantsHelp(argc - 1, argv + 1))
            return Help(c.help);
        return c.run(argc - 1, argv + 1);
    }
    // Reached when no row matched the command name.
    return Usage(kBoardHelp, "unknown board command '" + command + "'");
}

} // namespace wabrin::tool
