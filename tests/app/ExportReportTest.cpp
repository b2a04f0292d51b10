// File > Export Report...: the project and the PDF chosen in the dialogs, the report
// written; a cancelled dialog writes nothing.
#include "PdfTools.h"
#include "report/SiteFixture.h"
#include "ui/CollectorFixture.h"
#include "ui/CoveragePanel.h"
#include "ui/ReportCommand.h"

#include <QComboBox>
#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <condition_variable>
#include <mutex>

namespace wabrin::test {
namespace {

// Tests of File > Export Report through the collector's frame, with the fixture's m_prompts
// answering each dialog from its queued files and recording every dialog and message. A report
// runs from a project chosen in an open dialog, or from the open site project, to a PDF chosen in
// a save dialog. CReportGate and WhileTheReportIsHeld hold the report's thread at its gate so that
// a test can look at the window, or press Cancel, while the report is unfinished. The PDFs are
// read back with the poppler helpers to check page counts and text.
class ExportReportTest : public CollectorTest {};

// Holds the report's thread back until opened; open (and gone) at the end of the test.
class CReportGate {
public:
    CReportGate() {
        // The report's thread runs this function: it marks the gate reached, then blocks until
        // Open sets m_bOpen, so nothing is written before the test lets it go.
        SetReportGate([this] {
            std::unique_lock lock(m_mutex);
            m_bReached = true;
            m_changed.wait(lock, [this] { return m_bOpen; });
        });
    }
    ~CReportGate() {
        // Opening before clearing the gate releases a report thread still waiting, so the test
        // cannot end with that thread blocked for good.
        Open();
        SetReportGate(nullptr);
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_bOpen = true;
        m_changed.notify_all();
    }
    // Read under the mutex because the report's thread writes m_bReached.
    bool Reached() {
        std::lock_guard lock(m_mutex);
        return m_bReached;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bOpen = false;
    bool m_bReached = false;
};

// While the report is held back on its thread, the window handles an event posted after
// it began; then (inside the command's own wait) `then` runs and the gate opens.
void WhileTheReportIsHeld(CReportGate& gate, const std::function<void()>& then) {
    // The timer has no parent and is freed with deleteLater once the gate is reached. It can fire
    // only while an event loop runs inside trigger(), so `gate` and `then` must outlive that call.
    auto* pPoll = new QTimer;
    QObject::connect(pPoll, &QTimer::timeout, [&gate, pPoll, then] {
        if (!gate.Reached())
            return;
        pPoll->stop();
        pPoll->deleteLater();
        // Posted with a zero delay so that `then` runs as an ordinary event of the window's loop
        // while the report is still held; the gate opens only after it.
        QTimer::singleShot(0, [&gate, then] {
            then();
            gate.Open();
        });
    });
    pPoll->start(5);
}

TEST_F(ExportReportTest, TheChosenProjectIsWrittenToTheChosenPdf) {
    Start();
    const std::string project = WriteSite(m_dir.path().toStdString(), SiteShape{});
    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    // Taken in order: the project for the open dialog, then the PDF for the save dialog.
    m_prompts.m_files = {project, pdf.toStdString()};
    Frame().Command(ID_EXPORT_REPORT)->trigger();
    ASSERT_EQ(m_prompts.m_dialogs.size(), 2u);
    EXPECT_FALSE(m_prompts.m_dialogs[0].bSave);
    EXPECT_TRUE(m_prompts.m_dialogs[1].bSave);
    EXPECT_EQ(m_prompts.m_dialogs[1].strInitialName, "site-report.pdf");
    // Cover, contents, summary, map, before map, before/after, tables.
    EXPECT_EQ(PdfPageCount(pdf), 7);
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Head office")));
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

// With a site project open, the report is of that project: only the PDF is asked for,
// beside the project.
TEST_F(ExportReportTest, TheOpenProjectIsReportedWithoutAskingForItAgain) {
    Start();
    TapToSiteView();
    const std::string project = WriteSite(m_dir.path().toStdString(), SiteShape{});
    m_prompts.m_files = {project};
    Command(ID_OPEN_SITE_PROJECT);
    ASSERT_TRUE(Frame().SiteView()->Session().Site().Project());
    // Dialogs from opening the project are counted first, so that exactly one more, the save
    // dialog, is expected.
    const std::size_t nDialogs = m_prompts.m_dialogs.size();
    const QString pdf = m_dir.filePath(QStringLiteral("open.pdf"));
    m_prompts.m_files = {pdf.toStdString()};
    // Cleared so that only messages from the export count.
    m_prompts.m_messages.clear();
    Command(ID_EXPORT_REPORT);
    ASSERT_EQ(m_prompts.m_dialogs.size(), nDialogs + 1);
    const FileDialogRequest& save = m_prompts.m_dialogs.back();
    EXPECT_TRUE(save.bSave);
    EXPECT_EQ(save.strInitialName, "site-report.pdf");
    EXPECT_EQ(save.strInitialDir, m_dir.path().toStdString());
    EXPECT_TRUE(m_prompts.m_messages.empty());
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Head office")));
    EXPECT_EQ(Frame().statusBar()->currentMessage(), QStringLiteral("Report written to ") + pdf);
}

TEST_F(ExportReportTest, TheReportIsWrittenOffTheWindowsThreadAndTheStatusBarSaysWhere) {
    Start();
    const std::string project = WriteSite(m_dir.path().toStdString(), SiteShape{});
    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    m_prompts.m_files = {project, pdf.toStdString()};
    CReportGate gate;
    // bPdfThen starts true, so the check below also fails if `then` never ran.
    bool bHandled = false, bProgressShown = false, bPdfThen = true;
    WhileTheReportIsHeld(gate, [&] {
        bHandled = true;
        bPdfThen = QFile::exists(pdf);
        bProgressShown = Frame().findChild<QProgressDialog*>() != nullptr;
    });
    Frame().Command(ID_EXPORT_REPORT)->trigger();
    EXPECT_TRUE(bHandled) << "an event posted while the report was held";
    // No PDF may exist while the report is held: it is written only after the gate opens.
    EXPECT_FALSE(bPdfThen);
    EXPECT_TRUE(bProgressShown);
    EXPECT_EQ(PdfPageCount(pdf), 7);
    EXPECT_TRUE(m_prompts.m_messages.empty());
    EXPECT_EQ(Frame().statusBar()->currentMessage(), QStringLiteral("Report written to ") + pdf);
}

TEST_F(ExportReportTest, ACancelledReportLeavesThePdfAsItWas) {
    Start();
    const std::string project = WriteSite(m_dir.path().toStdString(), SiteShape{});
    // The PDF goes in a folder of its own so that the listing below shows any file left beside it.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("reports")));
    const QString pdf = m_dir.filePath(QStringLiteral("reports/out.pdf"));
    {
        QFile earlier(pdf);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier report");
    }
    m_prompts.m_files = {project, pdf.toStdString()};
    CReportGate gate;
    WhileTheReportIsHeld(gate, [&] {
        if (auto* pProgress = Frame().findChild<QProgressDialog*>())
            pProgress->findChild<QPushButton*>()->click(); // its Cancel
    });
    Frame().Command(ID_EXPORT_REPORT)->trigger();
    QFile after(pdf);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("an earlier report"));
    EXPECT_TRUE(m_prompts.m_messages.empty());
    // Only out.pdf, with its earlier content, may remain after a cancelled report.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("reports"))).entryList(QDir::Files),
              QStringList{QStringLiteral("out.pdf")})
        << "nothing left beside it";
    EXPECT_FALSE(Frame().statusBar()->currentMessage().startsWith(QStringLiteral("Report")));
}

TEST_F(ExportReportTest, TheReportShowsTheMapThePanelShows) {
    Start();
    CCoveragePanel& panel = *Frame().CoveragePanel();
    panel.m_pMetric->setCurrentIndex(static_cast<int>(Metric::Mean));
    panel.m_pChannels->setCurrentIndex(panel.m_pChannels->findText(QStringLiteral("Channel 6")));
    panel.m_pRadius->setValue(90);
    SiteShape shape;
    // With no scale, the 90 set on the radius is in plan pixels, which is the wording expected
    // below.
    shape.metresPerPixel.reset(); // the radius in plan pixels, as the panel shows it
    const std::string project = WriteSite(m_dir.path().toStdString(), shape);
    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    m_prompts.m_files = {project, pdf.toStdString()};
    Frame().Command(ID_EXPORT_REPORT)->trigger();
    // If a message was shown, the first is printed to say why.
    ASSERT_TRUE(m_prompts.m_messages.empty()) << m_prompts.m_messages[0];
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Map: mean, channel 6"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("interpolated within 90 plan pixels")));
    EXPECT_TRUE(text.contains(QStringLiteral("Covered area (mean, channel 6)")));
    EXPECT_FALSE(text.contains(QStringLiteral("peak, all channels")));
}

TEST_F(ExportReportTest, CancellingTheSaveDialogWritesNothingAndAMissingProjectIsReported) {
    Start();
    // One file is queued: the save dialog that follows gets none, which counts as cancelled, so no
    // message and two dialogs.
    m_prompts.m_files = {m_dir.filePath("site.wabrin").toStdString()}; // then cancel
    Frame().Command(ID_EXPORT_REPORT)->trigger();
    EXPECT_EQ(m_prompts.m_dialogs.size(), 2u);
    EXPECT_TRUE(m_prompts.m_messages.empty());

    // The project path names no file; the report stops with one message naming it and writes no
    // PDF.
    m_prompts.m_files = {m_dir.filePath("site.wabrin").toStdString(),
                         m_dir.filePath("out.pdf").toStdString()};
    Frame().Command(ID_EXPORT_REPORT)->trigger();
    ASSERT_EQ(m_prompts.m_messages.size(), 1u);
    EXPECT_NE(m_prompts.m_messages[0].find("site.wabrin"), std::string::npos);
    EXPECT_FALSE(QFile::exists(m_dir.filePath("out.pdf")));
}

} // namespace
} // namespace wabrin::test
