// wabrin-tool without its drawing module: a copy of the executable alone in a folder still
// runs every command that does not draw, and a drawing command fails naming the module it
// looked for beside the executable, even with the built module in the working directory
// and on the library path.
#include "survey/SurveyFixtures.h"
#include "tools/ToolRunner.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

struct LoneCase {
    const char* name;
    const char* args; // DIR stands for the folder of the copy, which holds in.wsd
    int status;
    const char* out; // the start of stdout
    const char* err; // the start of stderr; MODULE stands for the loader's failure
};
void PrintTo(const LoneCase& c, std::ostream* os) {
    *os << c.name;
}

class LoneTool : public ::testing::TestWithParam<LoneCase> {};

TEST_P(LoneTool, RunsWithoutTheModuleUnlessItDraws) {
    test::CTempDir dir;
    const std::filesystem::path folder =
        std::filesystem::canonical(std::filesystem::path(dir.File("in.wsd")).parent_path());
    const std::string tool = (folder / "wabrin-tool").string();
    std::filesystem::copy_file(WABRIN_BINARY_DIR "/tools/wabrin-tool", tool);
    ASSERT_TRUE(std::filesystem::exists(WABRIN_BINARY_DIR "/tools/wabrin-tool-draw.so"));
    test::Bytes survey = test::FileStart();
    test::AddPoint(survey, 120, 80, 1, 1);
    test::AddScan(survey, 24120, -400);
    test::WriteBytes(dir.File("in.wsd"), survey);
    std::string args = GetParam().args;
    for (std::size_t at; (at = args.find("DIR")) != std::string::npos;)
        args.replace(at, 3, folder.string());

    const test::ToolResult r = test::RunToolAt(
        tool, args,
        "cd " WABRIN_BINARY_DIR "/tools && LD_LIBRARY_PATH=" WABRIN_BINARY_DIR "/tools ");

    EXPECT_EQ(r.status, GetParam().status) << r.Output();
    EXPECT_EQ(r.out.rfind(GetParam().out, 0), 0u) << r.out;
    const std::string err = GetParam().err;
    if (err == "MODULE") {
        const std::string module = (folder / "wabrin-tool-draw.so").string();
        EXPECT_EQ(r.err.rfind("wabrin-tool: cannot load the drawing module " + module + ": ", 0),
                  0u)
            << r.err;
        EXPECT_NE(r.err.find("No such file or directory\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    } else {
        EXPECT_EQ(r.err.rfind(err, 0), 0u) << r.err;
        EXPECT_EQ(err.empty(), r.err.empty()) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "out")) << "a drawing command wrote";
}

INSTANTIATE_TEST_SUITE_P(
    Tool, LoneTool,
    ::testing::Values(LoneCase{"Version", "--version", 0, "wabrin-tool 1.0\n", ""},
                      LoneCase{"SurveyInfo", "survey info DIR/in.wsd", 0, "File: in.wsd\n", ""},
                      LoneCase{"SurveyExport", "survey export DIR/in.wsd", 0, "point,x,y,stored,", ""},
                      LoneCase{"SurveyStats", "survey stats DIR/in.wsd", 0, "point,x,y,deleted,", ""},
                      LoneCase{"ProjectionMakeHelp", "projection make DIR/in.png DIR/out --help", 0,
                               "usage: wabrin-tool projection make", ""},
                      LoneCase{"ProjectionMakeUsage", "projection make DIR/in.png", 2, "",
                               "wabrin-tool: make needs two files\n"},
                      LoneCase{"Map", "map DIR/in.wsd -o DIR/out", 1, "", "MODULE"},
                      LoneCase{"MapHelp", "map --help", 1, "", "MODULE"},
                      LoneCase{"Report", "report DIR/site.wabrin -o DIR/out", 1, "", "MODULE"},
                      LoneCase{"ProjectionMake", "projection make DIR/in.wsd DIR/out", 1, "",
                               "MODULE"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wabrin
