// Site projects received from others, fed to wabrin-tool report: damaged and hostile ones
// are refused at once with a message naming the file (never a crash or a hang), and
// nothing a project names makes the report write a file anywhere but its own output.
#include "report/SiteFixture.h"
#include "tools/ToolRunner.h"

#include <QImage>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace wabrin::test {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The last line the tool printed on stderr: before it Qt may warn of the machine's setup
// (a missing XDG_RUNTIME_DIR, say).
std::string LastLine(const std::string& err) {
    const std::vector<std::string> lines = Lines(err);
    return lines.empty() ? std::string() : lines.back() + "\n";
}

// The names of the files under dir, recursively.
std::vector<std::string> FilesUnder(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        names.push_back(fs::relative(entry.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

class ReceivedProject : public ::testing::Test {
protected:
    void SetUp() override {
        m_site = m_root.File("site");
        fs::create_directory(m_site);
        SiteShape shape;
        shape.width = 120;
        shape.height = 80;
        shape.points = 6;
        m_project = WriteSite(m_site, shape);
        std::ifstream in(m_project);
        m_original.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The project as written, with floor 0's projection (or its "after" survey's path)
    // set to a JSON value.
    void SetFloor(const std::string& key, const std::string& json) {
        std::string text = m_original;
        const std::string from = key == "projection" ? "\"projection\": \"floor0.qpf\""
                                                     : "\"path\": \"floor0-after.wsd\"";
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, from.size(), from.substr(0, from.find(':') + 2) + json);
        WriteText(m_project, text);
    }
    // The report, given at most 20 seconds: a hang shows as status 124.
    ToolResult Report(const std::string& project) {
        return RunTool("report " + project + " -o " + m_root.File("report.pdf"), "timeout 20 ");
    }
    CTempDir m_root;
    fs::path m_site;
    std::string m_project;
    std::string m_original;
};

TEST_F(ReceivedProject, NestingPastTheLimitIsRefusedNotACrash) {
    WriteText(m_project, "{\"version\": 1, \"x\": " + std::string(100000, '[') +
                             std::string(100000, ']') + "}");
    const ToolResult r = Report(m_project);
    EXPECT_EQ(r.status, 1) << r.Output();
    EXPECT_EQ(LastLine(r.err),
              "wabrin-tool: Cannot read '" + m_project + "': nested too deeply.\n");
}

TEST_F(ReceivedProject, AFifoAsTheProjectOrAsAPlanIsRefusedAtOnce) {
    const std::string fifoProject = m_root.File("fifo.wabrin");
    ASSERT_EQ(::mkfifo(fifoProject.c_str(), 0600), 0);
    ToolResult r = Report(fifoProject);
    EXPECT_EQ(r.status, 1) << r.Output();
    EXPECT_EQ(LastLine(r.err),
              "wabrin-tool: Cannot open '" + fifoProject + "': not a regular file.\n");

    const std::string fifoPlan = (m_site / "fifo.qpf").string();
    ASSERT_EQ(::mkfifo(fifoPlan.c_str(), 0600), 0);
    SetFloor("projection", "\"fifo.qpf\"");
    r = Report(m_project);
    EXPECT_EQ(r.status, 1) << r.Output();
    EXPECT_EQ(LastLine(r.err),
              "wabrin-tool: Cannot open '" + fifoPlan + "': not a regular file.\n");
}

TEST_F(ReceivedProject, APathWithAControlCharacterIsRefusedNamingTheFloor) {
    struct Case {
        const char* key;
        const char* json;
        const char* where;
    } const cases[] = {
        {"survey", R"("floor0-after.wsd\u0000-notes.txt")", "floors[0].surveys[1].path"},
        {"projection", R"("floor0.qpf\u0000.png")", "floors[0].projection"},
        {"projection", R"("floor0\n.qpf")", "floors[0].projection"},
        {"projection", R"("floor0\u007f.qpf")", "floors[0].projection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        SetFloor(c.key, c.json);
        const ToolResult r = Report(m_project);
        EXPECT_EQ(r.status, 1) << r.Output();
        EXPECT_EQ(LastLine(r.err), "wabrin-tool: Cannot read '" + m_project + "': " + c.where +
                                       " of floor 'Ground floor' holds a control character.\n");
    }
}

TEST_F(ReceivedProject, PlansOutsideTheFolderOrTheProjectItselfGetNoWorkFiles) {
    const fs::path outside = m_root.File("outside");
    fs::create_directory(outside);
    WritePlan((outside / "other.qpf").string(), 120, 80);
    const std::vector<std::string> before = FilesUnder(m_root.File(""));
    for (const std::string& plan :
         {std::string("\"../outside/other.qpf\""), "\"" + (outside / "other.qpf").string() + "\"",
          std::string("\"floor0.qpf\"")}) {
        SCOPED_TRACE(plan);
        SetFloor("projection", plan);
        const ToolResult r = Report(m_project);
        EXPECT_EQ(r.status, 0) << r.Output();
        fs::remove(m_root.File("report.pdf"));
        EXPECT_EQ(FilesUnder(m_root.File("")), before);
    }
    SetFloor("projection", "\"site.wabrin\"");
    const ToolResult r = Report(m_project);
    EXPECT_EQ(r.status, 1) << r.Output();
    EXPECT_EQ(FilesUnder(m_root.File("")), before);
}

} // namespace
} // namespace wabrin::test
