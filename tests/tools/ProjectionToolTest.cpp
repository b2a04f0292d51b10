#include "bitmap/BitmapFile.h"
#include "bitmap/Picture.h"
#include "tools/ToolRunner.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace wabrin {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct ToolRun {
    int status = -1;
    std::string output; // stdout and stderr
};

ToolRun Tool(const std::string& args) {
    const test::ToolResult result = test::RunTool("projection " + args);
    return {result.status, result.Output()};
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProjectionTool : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("wabrin-tool-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string P(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

TEST_F(ProjectionTool, MakeThenDecodeGivesTheBitmapBackByteForByte) {
    std::vector<std::uint32_t> pixels(37 * 23, 0xFFFFFFFF);
    for (std::size_t i = 0; i < pixels.size(); i += 7)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u & 0xFFFFFF);
    const Bytes bitmap = MakeBitmap24(37, 23, pixels.data());
    {
        std::ofstream(P("plan.bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bitmap.data()), std::streamsize(bitmap.size()));
    }
    ToolRun run =
        Tool("make " + P("plan.bmp") + " " + P("plan.qpf") + " --reference 1,2.5,-3,4,5,6");
    ASSERT_EQ(run.status, 0) << run.output;

    run = Tool("info " + P("plan.qpf"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("file:      plan.qpf\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("L:         " + std::to_string(bitmap.size()) + " bytes\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("picture:   37 x 23, 24 bits per pixel\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("reference: 1 2.5 -3 4 5 6\n"), std::string::npos) << run.output;

    run = Tool("decode " + P("plan.qpf") + " " + P("out.bmp"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadBytes(P("out.bmp")), bitmap);
    EXPECT_EQ(ReadBytes(P("plan.qpfb")), bitmap);
    EXPECT_TRUE(fs::exists(P("plan.qpfc")));
}

TEST_F(ProjectionTool, FailuresExitNonZeroWithTheMessage) {
    ToolRun run = Tool("decode " + P("missing.qpf") + " " + P("out.bmp"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Cannot open '" + P("missing.qpf") + "': No such file or directory."),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(P("out.bmp")));

    std::ofstream(P("notes.txt")) << "not a picture";
    run = Tool("make " + P("notes.txt") + " " + P("x.qpf"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("cannot read the picture"), std::string::npos) << run.output;
    EXPECT_EQ(Tool("make onlyone").status, 2);
    EXPECT_EQ(Tool("make a b --reference 1,2").status, 2);
    EXPECT_EQ(Tool("unknown x").status, 2);
}

TEST_F(ProjectionTool, TheSampleProjectionDecodesToItsFloorPlan) {
    fs::copy_file(fs::path(WABRIN_SOURCE_DIR) / "res/sample.qpf", P("sample.qpf"));
    const ToolRun run = Tool("decode " + P("sample.qpf") + " " + P("sample.bmp"));
    ASSERT_EQ(run.status, 0) << run.output;
    const Result<Picture> read = ReadPicture(ReadBytes(P("sample.bmp")));
    ASSERT_TRUE(read.ok()) << read.error().reason;
    const Picture& picture = read.value();
    EXPECT_EQ(picture.nWidth, 1400);
    EXPECT_EQ(picture.nHeight, 1000);
    EXPECT_EQ(picture.pixels[0], 0xFFFFFFFFu);               // white margin
    EXPECT_EQ(picture.pixels[100 * 1400 + 40], 0xFF000000u); // the outer wall
}

} // namespace
} // namespace wabrin
