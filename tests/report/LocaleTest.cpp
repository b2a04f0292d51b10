// The user's locale changes no text the programs write: a report made in a German session
// (where the decimal separator is a comma) says "0.0500 m per pixel" as in any other, and
// its messages give the system's reason in English like the rest of them. Where the German locale
// is not installed the run is the plain one and passes; scripts/deps installs it.
#include "PdfTools.h"
#include "report/SiteFixture.h"
#include "tools/ToolRunner.h"

#include <gtest/gtest.h>

namespace wabrin::test {
namespace {

constexpr const char* kGermanSession = "LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 TZ=Pacific/Auckland ";

TEST(Locale, AReportInAGermanSessionWritesDecimalPoints) {
    CTempDir dir;
    SiteShape shape;
    shape.width = 120;
    shape.height = 80;
    shape.points = 6;
    const std::string project = WriteSite(dir.File(""), shape);
    const std::string pdf = dir.File("report.pdf");
    const ToolResult r = RunTool("report " + project + " -o " + pdf, kGermanSession);
    ASSERT_EQ(r.status, 0) << r.Output();
    const QString text = PdfText(QString::fromStdString(pdf)).remove(' ');
    EXPECT_TRUE(text.contains("0.0500mperpixel")) << text.toStdString();
    EXPECT_FALSE(text.contains("0,0500")) << text.toStdString();
}

TEST(Locale, AMessageInAGermanSessionGivesTheReasonInEnglish) {
    CTempDir dir;
    SiteShape shape;
    shape.width = 120;
    shape.height = 80;
    shape.points = 6;
    const std::string project = WriteSite(dir.File(""), shape);
    const std::string pdf = dir.File("missing/report.pdf");
    const ToolResult r = RunTool("report " + project + " -o " + pdf, kGermanSession);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Cannot create '" + pdf + "': No such file or directory."),
              std::string::npos)
        << r.err;
}

} // namespace
} // namespace wabrin::test
