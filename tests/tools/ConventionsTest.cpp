// The command-line conventions of wabrin-tool over every family and command: --help
// prints the usage on stdout and exits 0, a usage error exits 2 with a message, a
// failure exits 1 naming the file or device and the system's reason, every message
// begins "wabrin-tool: ", and neither help nor a usage error touches a file.
#include "survey/SurveyFixtures.h"
#include "tools/ToolRunner.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace wabrin {
namespace {

// One row of a suite's table; status decides whether out or err is checked, and the other field is
// left empty.
struct ArgvCase {
    const char* name;
    const char* args; // DIR stands for a folder holding in.wsd, in.qpf and in.png
    // Expected exit status: 0 for help and version, 1 for a failure on a file or device, 2 for a
    // usage error.
    int status;
    const char* out; // expected at the start of stdout (status 0)
    // Matched anywhere in stderr, after DIR is replaced, so a row may give only a fragment such as
    // "'--frobnicate'" or just the "wabrin-tool: " prefix.
    const char* err; // expected in stderr (status 1, 2)
};
// gtest calls this to show the parameter in failure output and test listings, so a failing row
// shows its name instead of the struct's raw bytes.
void PrintTo(const ArgvCase& c, std::ostream* os) {
    *os << c.name;
}

// What is in the folder: each name with its bytes.
std::map<std::string, test::Bytes> Contents(const std::filesystem::path& dir) {
    // A map from file name to bytes, so two snapshots compare equal only if no file was added,
    // removed or changed in the folder.
    std::map<std::string, test::Bytes> contents;
    // directory_iterator does not recurse, so only the folder's own entries count.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        contents[entry.path().filename().string()] = test::ReadBytes(entry.path().string());
    return contents;
}

class ToolConventions : public ::testing::TestWithParam<ArgvCase> {};

TEST_P(ToolConventions, StatusAndOutputFollowTheConventions) {
    // Each run gets a fresh temporary folder; File("in.wsd") yields a path inside it, and
    // parent_path gives the folder itself.
    test::CTempDir dir;
    const std::filesystem::path folder = std::filesystem::path(dir.File("in.wsd")).parent_path();
    // The three inputs exist so that any row naming DIR/in.wsd, DIR/in.qpf or DIR/in.png finds a
    // real file; they hold only three bytes each.
    for (const char* name : {"in.wsd", "in.qpf", "in.png"})
        test::WriteBytes(dir.File(name), {1, 2, 3});
    std::string args = GetParam().args;
    // Every DIR is replaced, searching again from the start each time, e.g. "survey info
    // DIR/in.wsd" becomes "survey info <folder>/in.wsd".
    for (std::size_t at; (at = args.find("DIR")) != std::string::npos;)
        args.replace(at, 3, folder.string());
    // The snapshot is taken after the inputs are written and before the tool runs, so only the
    // tool's own writes can change it.
    const auto before = Contents(folder);

    const test::ToolResult r = test::RunTool(args);

    // On a wrong status the result's Output() is printed to show what the tool said.
    EXPECT_EQ(r.status, GetParam().status) << r.Output();
    if (GetParam().status == 0) {
        // rfind(prefix, 0) can only match at position 0, so comparing it with 0 is a starts-with
        // test; e.g. "--version" must begin with "wabrin-tool 1.0\n".
        EXPECT_EQ(r.out.rfind(GetParam().out, 0), 0u) << r.out;
        // Successful runs must be silent on stderr.
        EXPECT_EQ(r.err, "");
    } else {
        // Errors go to stderr alone; stdout must stay empty.
        EXPECT_EQ(r.out, "");
        // Checked separately from the row's text, so every error row, even one with a fragment,
        // also proves the prefix.
        EXPECT_EQ(r.err.rfind("wabrin-tool: ", 0), 0u) << r.err;
        std::string expected = GetParam().err;
        // DIR is replaced in the expected text too, because failure messages quote the full path
        // of the missing file.
        for (std::size_t at; (at = expected.find("DIR")) != std::string::npos;)
            expected.replace(at, 3, folder.string());
        EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    }
    // Only status 1 rows are exempt: help and usage errors must leave the folder byte for byte as
    // it was, which also means no output file such as DIR/out.csv was created.
    if (GetParam().status != 1) {
        EXPECT_EQ(Contents(folder), before) << "files were touched";
    }
}

// Each suite's first argument becomes a prefix, e.g.
// Tool/ToolConventions.StatusAndOutputFollowTheConventions/Help; the lambda uses the row's name,
// so names must be unique within a suite and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tool, ToolConventions,
    ::testing::Values(ArgvCase{"Nothing", "", 2, "", "no family given"},
                      ArgvCase{"Help", "--help", 0, "usage: wabrin-tool <family>", ""},
                      ArgvCase{"ShortHelp", "-h", 0, "usage: wabrin-tool <family>", ""},
                      ArgvCase{"Version", "--version", 0, "wabrin-tool 1.0\n", ""},
                      ArgvCase{"UnknownOption", "--colour", 2, "", "unknown option '--colour'"},
                      ArgvCase{"UnknownFamily", "radio", 2, "", "unknown family 'radio'"}),
    [](const auto& info) { return std::string(info.param.name); });

// /dev/null opens but is not a terminal, so setting it up fails with the ioctl reason; DIR/tty is
// never written, so opening it fails; in RecordHelp a trailing -h wins over an otherwise complete
// command line.
INSTANTIATE_TEST_SUITE_P(
    Board, ToolConventions,
    ::testing::Values(
        ArgvCase{"NoCommand", "board", 2, "", "board needs a command"},
        ArgvCase{"Help", "board --help", 0, "usage: wabrin-tool board <command>", ""},
        ArgvCase{"ProbeHelp", "board probe --help", 0, "usage: wabrin-tool board probe", ""},
        ArgvCase{"RecordHelp", "board record --port /dev/null --channels 1 --at 1,2 DIR/o.wsd -h",
                 0, "usage: wabrin-tool board record", ""},
        ArgvCase{"SimulateHelp", "board simulate --help", 0, "usage: wabrin-tool board simulate",
                 ""},
        ArgvCase{"ProbeUnknownOption", "board probe --port /dev/null --baud 9600", 2, "",
                 "unknown option '--baud'"},
        ArgvCase{"RecordUnknownOption", "board record --fast", 2, "", "unknown option '--fast'"},
        ArgvCase{"SimulateWithAFile", "board simulate DIR/in.wsd", 2, "",
                 "simulate takes only --unpaced"},
        ArgvCase{"UnknownCommand", "board listen", 2, "", "unknown board command 'listen'"},
        ArgvCase{"ProbeMissingDevice", "board probe --port DIR/tty", 1, "",
                 "wabrin-tool: Cannot open 'DIR/tty': No such file or directory."},
        ArgvCase{"ProbeNotASerialPort", "board probe --port /dev/null", 1, "",
                 "wabrin-tool: Cannot set up '/dev/null': Inappropriate ioctl for device."},
        ArgvCase{"RecordMissingDevice",
                 "board record --port DIR/tty --channels 1 --at 1,2 DIR/o.wsd", 1, "",
                 "wabrin-tool: Cannot open 'DIR/tty': No such file or directory."}),
    [](const auto& info) { return std::string(info.param.name); });

// Help given after a file or options still exits 0 without reading the file; an output named with
// -o is not created, which the folder check confirms.
INSTANTIATE_TEST_SUITE_P(
    Survey, ToolConventions,
    ::testing::Values(
        ArgvCase{"NoCommand", "survey", 2, "", "survey needs a command"},
        ArgvCase{"Help", "survey --help", 0, "usage: wabrin-tool survey <command>", ""},
        ArgvCase{"InfoHelp", "survey info --help", 0, "usage: wabrin-tool survey info", ""},
        ArgvCase{"InfoHelpAfterAFile", "survey info DIR/in.wsd --help", 0,
                 "usage: wabrin-tool survey info", ""},
        ArgvCase{"ExportHelp", "survey export DIR/in.wsd -o DIR/out.csv --help", 0,
                 "usage: wabrin-tool survey export", ""},
        ArgvCase{"InfoUnknownOption", "survey info DIR/in.wsd --all", 2, "",
                 "unknown option '--all' for survey info"},
        ArgvCase{"ExportUnknownFormat", "survey export DIR/in.wsd --format xml -o DIR/o", 2, "",
                 "unknown format 'xml' (csv or json)"},
        ArgvCase{"ExportWithoutAFile", "survey export", 2, "", "no survey data file given"},
        ArgvCase{"StatsHelp", "survey stats DIR/in.wsd -o DIR/out.csv --help", 0,
                 "usage: wabrin-tool survey stats", ""},
        ArgvCase{"ChannelsHelp", "survey channels --help", 0, "usage: wabrin-tool survey stats",
                 ""},
        ArgvCase{"StatsUnknownOption", "survey stats DIR/in.wsd --all", 2, "", "wabrin-tool: "},
        ArgvCase{"StatsMissingFile", "survey stats DIR/none.wsd", 1, "",
                 "wabrin-tool: Cannot open 'DIR/none.wsd': No such file or directory.\n"},
        ArgvCase{"ChannelsMissingFile", "survey channels DIR/none.wsd", 1, "",
                 "wabrin-tool: Cannot open 'DIR/none.wsd': No such file or directory.\n"},
        ArgvCase{"UnknownCommand", "survey merge", 2, "", "unknown survey command 'merge'"},
        ArgvCase{"InfoMissingFile", "survey info DIR/none.wsd", 1, "",
                 "wabrin-tool: Cannot open 'DIR/none.wsd': No such file or directory.\n"},
        ArgvCase{"ExportMissingFile", "survey export DIR/none.wsd", 1, "",
                 "wabrin-tool: Cannot open 'DIR/none.wsd': No such file or directory.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows cover the count of positional files for each command and --reference given too few numbers
// or no value at all.
INSTANTIATE_TEST_SUITE_P(
    Projection, ToolConventions,
    ::testing::Values(
        ArgvCase{"NoCommand", "projection", 2, "", "projection needs a command"},
        ArgvCase{"Help", "projection -h", 0, "usage: wabrin-tool projection <command>", ""},
        ArgvCase{"InfoHelp", "projection info --help", 0, "usage: wabrin-tool projection info", ""},
        ArgvCase{"DecodeHelp", "projection decode DIR/in.qpf DIR/out.bmp --help", 0,
                 "usage: wabrin-tool projection decode", ""},
        ArgvCase{"MakeHelp", "projection make DIR/in.png DIR/out.qpf --help", 0,
                 "usage: wabrin-tool projection make", ""},
        ArgvCase{"InfoUnknownOption", "projection info DIR/in.qpf --fast", 2, "",
                 "unknown option '--fast' for projection info"},
        ArgvCase{"InfoTwoFiles", "projection info DIR/in.qpf DIR/in.wsd", 2, "",
                 "info needs one file"},
        ArgvCase{"DecodeOneFile", "projection decode DIR/in.qpf", 2, "", "decode needs two files"},
        ArgvCase{"MakeShortReference", "projection make DIR/in.png DIR/o.qpf --reference 1,2", 2,
                 "", "--reference needs six numbers separated by commas"},
        ArgvCase{"MakeReferenceWithoutValue", "projection make DIR/in.png DIR/o.qpf --reference", 2,
                 "", "--reference needs six numbers"},
        ArgvCase{"UnknownCommand", "projection draw", 2, "", "unknown projection command 'draw'"},
        ArgvCase{"InfoMissingFile", "projection info DIR/none.qpf", 1, "",
                 "wabrin-tool: Cannot open 'DIR/none.qpf': No such file or directory.\n"},
        ArgvCase{"DecodeMissingFile", "projection decode DIR/none.qpf DIR/o.bmp", 1, "",
                 "wabrin-tool: Cannot open 'DIR/none.qpf': No such file or directory.\n"},
        ArgvCase{"MakeMissingPicture", "projection make DIR/none.png DIR/o.qpf", 1, "",
                 "wabrin-tool: Cannot open 'DIR/none.png': No such file or directory.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// HelpAmongOptions expects help to win even though -o names an output; NoOutput only pins the
// prefix of its message.
INSTANTIATE_TEST_SUITE_P(
    Map, ToolConventions,
    ::testing::Values(
        ArgvCase{"NoSurvey", "map", 2, "", "map needs a survey data file"},
        ArgvCase{"Help", "map --help", 0, "usage: wabrin-tool map SURVEY.wsd", ""},
        ArgvCase{"HelpAmongOptions", "map DIR/in.wsd --projection DIR/in.qpf -o DIR/out.png -h", 0,
                 "usage: wabrin-tool map SURVEY.wsd", ""},
        ArgvCase{"UnknownOption", "map DIR/in.wsd --frobnicate -o DIR/o.csv", 2, "",
                 "unknown option '--frobnicate'"},
        ArgvCase{"NoOutput", "map DIR/in.wsd", 2, "", "wabrin-tool: "},
        ArgvCase{"MissingSurvey", "map DIR/none.wsd -o DIR/o.csv", 1, "",
                 "wabrin-tool: Cannot open 'DIR/none.wsd': No such file or directory.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// DIR/site.wabrin is never written, yet the help and unknown-option rows expect 0 and 2, so these
// are decided before the project file is opened.
INSTANTIATE_TEST_SUITE_P(
    Report, ToolConventions,
    ::testing::Values(ArgvCase{"NoProject", "report", 2, "", "wabrin-tool: "},
                      ArgvCase{"Help", "report --help", 0, "usage: wabrin-tool report SITE.wabrin",
                               ""},
                      ArgvCase{"HelpAmongOptions", "report DIR/site.wabrin -o DIR/out.pdf -h", 0,
                               "usage: wabrin-tool report SITE.wabrin", ""},
                      ArgvCase{"UnknownOption", "report DIR/site.wabrin --frobnicate -o DIR/o.pdf",
                               2, "", "'--frobnicate'"},
                      ArgvCase{"MissingProject", "report DIR/none.wabrin -o DIR/o.pdf", 1, "",
                               "'DIR/none.wabrin': No such file or directory."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wabrin
