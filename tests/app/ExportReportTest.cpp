// File > Export Report...: the project and the PDF chosen in the dialogs, the report
// written; a cancelled dialog writes nothing.
#include "PdfTools.h"
#include "report/SiteFixture.h"
#include "ui/CollectorFixture.h"
#include "ui/CoveragePanel.h"

#include <QComboBox>
#include <QSpinBox>

namespace wabrin::test {
namespace {

class ExportReportTest : public CollectorTest {};

TEST_F(ExportReportTest, TheChosenProjectIsWrittenToTheChosenPdf) {
    Start();
    const std::string project = WriteSite(m_dir.path().toStdString(), SiteShape{});
    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    m_prompts.m_files = {project, pdf.toStdString()};
    Frame().Command(ID_EXPORT_REPORT)->trigger();
    ASSERT_EQ(m_prompts.m_dialogs.size(), 2u);
    EXPECT_FALSE(m_prompts.m_dialogs[0].bSave);
    EXPECT_TRUE(m_prompts.m_dialogs[1].bSave);
    EXPECT_EQ(m_prompts.m_dialogs[1].strInitialName, "site-report.pdf");
    EXPECT_EQ(PdfPageCount(pdf), 4); // cover, map, tables, before/after
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Site report: Head office")));
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

TEST_F(ExportReportTest, TheReportShowsTheMapThePanelShows) {
    Start();
    CCoveragePanel& panel = *Frame().CoveragePanel();
    panel.m_pMetric->setCurrentIndex(static_cast<int>(Metric::Mean));
    panel.m_pChannels->setCurrentIndex(panel.m_pChannels->findText(QStringLiteral("Channel 6")));
    panel.m_pRadius->setValue(90);
    SiteShape shape;
    shape.metresPerPixel.reset(); // the radius in plan pixels, as the panel shows it
    const std::string project = WriteSite(m_dir.path().toStdString(), shape);
    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    m_prompts.m_files = {project, pdf.toStdString()};
    Frame().Command(ID_EXPORT_REPORT)->trigger();
    ASSERT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages[0];
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Map: mean, channel 6"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("interpolated within 90 plan pixels")));
    EXPECT_TRUE(text.contains(QStringLiteral("Covered area (mean, channel 6)")));
    EXPECT_FALSE(text.contains(QStringLiteral("peak, all channels")));
}

TEST_F(ExportReportTest, CancellingTheSaveDialogWritesNothingAndAMissingProjectIsReported) {
    Start();
    m_prompts.m_files = {m_dir.filePath("site.wabrin").toStdString()}; // then cancel
    Frame().Command(ID_EXPORT_REPORT)->trigger();
    EXPECT_EQ(m_prompts.m_dialogs.size(), 2u);
    EXPECT_TRUE(m_prompts.m_messages.empty());

    m_prompts.m_files = {m_dir.filePath("site.wabrin").toStdString(),
                         m_dir.filePath("out.pdf").toStdString()};
    Frame().Command(ID_EXPORT_REPORT)->trigger();
    ASSERT_EQ(m_prompts.m_messages.size(), 1u);
    EXPECT_NE(m_prompts.m_messages[0].find("site.wabrin"), std::string::npos);
    EXPECT_FALSE(QFile::exists(m_dir.filePath("out.pdf")));
}

} // namespace
} // namespace wabrin::test
