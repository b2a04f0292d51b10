// Every output file of wabrin-tool is written beside its name and renamed over it: a link
// planted at the name is replaced and the file it points to left alone, and a write that
// fails (a full disk) leaves the old output whole, leaves no new file behind and exits
// non-zero with the system's reason.
#include "FullDisk.h"
#include "report/SiteFixture.h"
#include "survey/SurveyFixtures.h"
#include "tools/ToolRunner.h"

#include <QImage>
#include <filesystem>
#include <memory>
#include <gtest/gtest.h>

namespace wabrin {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    const test::Bytes bytes = test::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text) {
    test::WriteBytes(path, test::Bytes(text.begin(), text.end()));
}

struct Command {
    const char* what;
    std::string args; // "{out}" stands for the output's path
    const char* outName;
};
void PrintTo(const Command& c, std::ostream* os) {
    *os << c.what;
}

// Runs each command with its inputs made once in a folder of their own: a survey, a plan
// picture, its projection and a site project.
class ToolOutputs : public ::testing::TestWithParam<Command> {
public:
    static void SetUpTestSuite() {
        s_pInputs = std::make_unique<test::CTempDir>();
        test::Bytes survey = test::FileStart();
        test::AddPointWithPowers(survey, 8, 4, 2, 2, {-960, -1280, -1440, -1600});
        test::AddPointWithPowers(survey, 20, 12, 1, 1, {-1121});
        test::WriteBytes(Input("survey.wsd"), survey);
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.save(QString::fromStdString(Input("plan.png")));
        test::WritePlan(Input("plan.qpf"), 120, 80);
        test::SiteShape shape;
        shape.width = 120;
        shape.height = 80;
        shape.points = 6;
        fs::create_directory(Input("site"));
        test::WriteSite(Input("site"), shape);
    }
    static void TearDownTestSuite() { s_pInputs.reset(); }

protected:
    static std::string Input(const std::string& name) { return s_pInputs->File(name); }
    // The command's arguments with its inputs and out in place.
    static std::string Args(const Command& c, const std::string& out) {
        std::string args = c.args;
        for (const char* name : {"survey.wsd", "plan.png", "plan.qpf", "site/site.wabrin"}) {
            const std::string token = std::string("{") + name + "}";
            for (std::size_t at; (at = args.find(token)) != std::string::npos;)
                args.replace(at, token.size(), Input(name));
        }
        args.replace(args.find("{out}"), 5, out);
        return args;
    }

private:
    static inline std::unique_ptr<test::CTempDir> s_pInputs;
};

TEST_P(ToolOutputs, ALinkAtTheOutputIsReplacedNotWrittenThrough) {
    test::CTempDir dir;
    const std::string victim = dir.File("victim");
    const std::string out = dir.File(GetParam().outName);
    WriteText(victim, "precious");
    fs::create_symlink(victim, out);
    const test::ToolResult r = test::RunTool(Args(GetParam(), out));
    ASSERT_EQ(r.status, 0) << r.Output();
    EXPECT_EQ(ReadText(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(out));
    EXPECT_GT(fs::file_size(out), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(out).parent_path()), {}), 2);
}

TEST_P(ToolOutputs, AFullDiskLeavesTheOldOutputWholeAndFails) {
    test::CFullDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const std::string out = disk.File(GetParam().outName);
    WriteText(out, "the old output");
    disk.Fill();
    const std::size_t entries = disk.Entries();
    const test::ToolResult r = test::RunTool(Args(GetParam(), out));
    EXPECT_EQ(r.status, 1) << r.Output();
    EXPECT_NE(r.err.find("'" + out + "': No space left on device."), std::string::npos) << r.err;
    EXPECT_EQ(ReadText(out), "the old output");
    EXPECT_EQ(disk.Entries(), entries);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, ToolOutputs,
    ::testing::Values(
        Command{"projection decode", "projection decode {plan.qpf} {out}", "out.bmp"},
        Command{"projection make", "projection make {plan.png} {out}", "out.qpf"},
        Command{"survey export CSV", "survey export {survey.wsd} -o {out}", "out.csv"},
        Command{"survey export JSON", "survey export {survey.wsd} --format json -o {out}",
                "out.json"},
        Command{"survey stats", "survey stats {survey.wsd} -o {out}", "stats.csv"},
        Command{"map CSV", "map {survey.wsd} -o {out}", "map.csv"},
        Command{"map PNG", "map {survey.wsd} --projection {plan.qpf} -o {out}", "map.png"},
        Command{"report", "report {site/site.wabrin} -o {out}", "report.pdf"}),
    [](const ::testing::TestParamInfo<Command>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

} // namespace
} // namespace wabrin
