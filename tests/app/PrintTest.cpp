// Printing the view the frame shows (Ctrl+P, Print Preview, Print Setup) and Shift+F1,
// read back from Qt's PDF printer with poppler's tools.
#include "PdfTools.h"
#include "survey/SurveyFixtures.h"
#include "ui/CollectorFixture.h"
#include "ui/PlanPrintout.h"
#include "ui/PrintCommand.h"
#include "ui/SiteView.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPointF>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRectF>
#include <QRegularExpression>
#include <QTimer>
#include <QWhatsThis>

namespace wabrin::test {
namespace {

class PrintTest : public CollectorTest {
protected:
    // Ctrl+P prints to this PDF instead of asking.
    QString PrintToPdfOnCtrlP() {
        const QString pdf = m_dir.filePath(QStringLiteral("print-%1.pdf").arg(++m_nPrints));
        Frame().Print().SetPrintChooser([pdf](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        QTest::keyClick(&Frame(), Qt::Key_P, Qt::ControlModifier);
        return pdf;
    }

    // Runs check on the modal dialog that command opens, then closes it.
    template <class Dialog> void WithModalDialog(int nCommand, std::function<void(Dialog&)> check) {
        bool bSeen = false;
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(pDialog, nullptr);
            bSeen = true;
            check(*pDialog);
            pDialog->reject();
        });
        Frame().Command(nCommand)->trigger();
        EXPECT_TRUE(bSeen);
    }

    int m_nPrints = 0;
};

TEST(FitOnPage, KeepsTheShapeAndCentresOnThePage) {
    struct Case {
        QSize content;
        QRect page, expected;
    };
    const Case cases[] = {
        {{200, 100}, {0, 0, 1000, 1000}, {0, 250, 1000, 500}}, // wide: full width
        {{100, 200}, {0, 0, 1000, 1000}, {250, 0, 500, 1000}}, // tall: full height
        {{300, 300}, {10, 20, 600, 400}, {110, 20, 400, 400}}, // offset page
        {{1, 1}, {0, 0, 3, 5}, {0, 1, 3, 3}},                  // tiny view scaled up
        {{0, 50}, {0, 0, 100, 100}, {0, 0, 0, 0}},             // nothing to print
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitOnPage(c.content, c.page), c.expected)
            << c.content.width() << "x" << c.content.height();
}

TEST_F(PrintTest, CtrlPPrintsTheStartupViewAsOnePageWithTheBannerAsText) {
    Start();
    const QString pdf = PrintToPdfOnCtrlP();
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const QString banner = QString::fromStdString(BannerText(g_receiverState.Readout()));
    EXPECT_TRUE(PdfText(pdf).contains(banner)) << PdfText(pdf).toStdString();
}

TEST_F(PrintTest, CtrlPOnTheSiteViewPrintsWhatTheViewShows) {
    Start();
    CSiteView& view = TapToSiteView();
    const QString pdf = PrintToPdfOnCtrlP();
    ASSERT_EQ(PdfPageCount(pdf), 1);

    // The page at 72 dpi, cut to where the view was placed, against the view's picture.
    constexpr int kDpi = 72;
    const QImage page = RenderPdfPage(pdf, 1, kDpi);
    ASSERT_FALSE(page.isNull());
    QPrinter& printer = Frame().Print().Printer();
    const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Inch);
    const QImage screen = view.Render();
    const double scale = double(kDpi) / printer.resolution();
    const QRect placed = FitOnPage(
        screen.size(),
        QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()));
    const QRect onPage(qRound(paint.left() * kDpi + placed.x() * scale),
                       qRound(paint.top() * kDpi + placed.y() * scale),
                       qRound(placed.width() * scale), qRound(placed.height() * scale));
    const QImage printed = page.copy(onPage.adjusted(2, 2, -2, -2));
    const QImage expected =
        screen.scaled(onPage.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .copy(QRect(QPoint(2, 2), onPage.size() - QSize(4, 4)));
    EXPECT_LT(MeanDifference(printed, expected), 12.0);
    // And not merely a blank page: the view is black around its panels.
    QImage blank(printed.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_GT(MeanDifference(printed, blank), 100.0);
}

// With a projection open, Print gives the whole plan (not the view's crop) fitted to a page
// turned to suit it, with a title and the date above, the map with its legend or the
// markers' key below, all inside the printable area.
TEST_F(PrintTest, CtrlPOnASiteViewWithAPlanPrintsTheWholePlanOnAPageThatSuitsIt) {
    Start();
    CSiteView& view = TapToSiteView();
    OpenProjection(SampleProjection()); // 1400 x 1000: wider than high
    ASSERT_TRUE(view.Session().Survey().ProjectionLoaded());
    Bytes survey = FileStart();
    AddPointWithPowers(survey, 500, 400, 1, 2, {-45 * 16, -50 * 16});
    AddPointWithPowers(survey, 900, 700, 1, 2, {-75 * 16, -80 * 16});
    WriteBytes(DataPath(), survey);
    m_prompts.m_answers.push_back(MsgResult::Yes);
    m_prompts.m_files.push_back(DataPath());
    Command(ID_OPEN_DATA_FILE);
    Command(ID_ZOOM_IN); // the view shows a part of the plan; the printout the whole
    Command(ID_ZOOM_IN);

    for (const bool bMap : {false, true}) {
        SCOPED_TRACE(bMap ? "map on" : "map off");
        Frame().Command(ID_VIEW_COVERAGE_MAP)->setChecked(bMap);
        ASSERT_TRUE(WaitForMap(view));
        const QString pdf = PrintToPdfOnCtrlP();
        ASSERT_EQ(PdfPageCount(pdf), 1);

        // Landscape, and every word inside the printable area.
        const std::vector<PdfWord> boxes = PdfWords(pdf);
        ASSERT_FALSE(boxes.empty());
        EXPECT_GT(boxes.front().pageWidth, boxes.front().pageHeight);
        const QRectF printable =
            Frame().Print().Printer().pageLayout().paintRect(QPageLayout::Point);
        QStringList words;
        for (const PdfWord& word : boxes) {
            words.push_back(word.text);
            EXPECT_TRUE(
                printable.adjusted(-1, -1, 1, 1)
                    .contains(QRectF(QPointF(word.xMin, word.yMin), QPointF(word.xMax, word.yMax))))
                << word.text.toStdString();
        }
        const QString text = words.join(' ');
        EXPECT_TRUE(text.contains(QStringLiteral("sample.qpf, Data.wsd"))) << text.toStdString();
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral(R"(Printed \d{4}-\d\d-\d\d \d\d:\d\d)"))))
            << text.toStdString();
        if (bMap) {
            EXPECT_TRUE(text.contains(QStringLiteral("peak, all channels"))) << text.toStdString();
            EXPECT_TRUE(words.contains(QStringLiteral("-90")) && words.contains("-30"))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Markers:"))) << "they follow the map";
        } else {
            EXPECT_TRUE(text.contains(QStringLiteral("Markers: strongest power")))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("-30 and up"))) << text.toStdString();
        }

        // The picture: the whole plan, as large as the page allows.
        constexpr int kDpi = 50;
        const QImage rendered = RenderPdfPage(pdf, 1, kDpi);
        ASSERT_FALSE(rendered.isNull());
        QPrinter& printer = Frame().Print().Printer();
        const std::optional<PlanPrintout> printout = view.WholePlanPrintout();
        ASSERT_TRUE(printout);
        const QRect pagePixels(QPoint(0, 0),
                               printer.pageLayout().paintRectPixels(printer.resolution()).size());
        const QRect place = PlanPlaceOnPage(pagePixels, printer.resolution(), *printout);
        // Fitted by its height (the plan is less wide than the page for it): most of it.
        EXPECT_GT(place.height(), pagePixels.height() * 7 / 10);
        EXPECT_LE(place.width(), pagePixels.width());
        const double scale = double(kDpi) / printer.resolution();
        const QRect onPage(qRound(printable.left() / 72 * kDpi + place.x() * scale),
                           qRound(printable.top() / 72 * kDpi + place.y() * scale),
                           qRound(place.width() * scale), qRound(place.height() * scale));
        const QImage printed = rendered.copy(onPage.adjusted(2, 2, -2, -2));
        const QImage plan =
            view.Session()
                .Survey()
                .Plan()
                .scaled(onPage.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32)
                .copy(QRect(QPoint(2, 2), onPage.size() - QSize(4, 4)));
        EXPECT_LT(MeanDifference(printed, plan), bMap ? 40.0 : 12.0);
        // The view's crop instead of the whole plan would not match.
        const QImage crop =
            view.Session()
                .Survey()
                .Plan()
                .copy(QRect(0, 0, 700, 500))
                .scaled(printed.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(MeanDifference(printed, crop), MeanDifference(printed, plan) + 5);
    }
}

// A plan higher than wide is printed on an upright page.
TEST(PlanPrintout, ThePageTurnsWithThePlansShape) {
    EXPECT_EQ(OrientationFor(QSize(1400, 1000)), QPageLayout::Landscape);
    EXPECT_EQ(OrientationFor(QSize(800, 1200)), QPageLayout::Portrait);
    EXPECT_EQ(OrientationFor(QSize(900, 900)), QPageLayout::Portrait);
}

TEST_F(PrintTest, PrintPreviewShowsOnePageAndPrintSetupWorksOnTheKeptPrinter) {
    Start();
    WithModalDialog<QPrintPreviewDialog>(ID_FILE_PRINT_PREVIEW, [](QPrintPreviewDialog& dialog) {
        auto* pWidget = dialog.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pWidget, nullptr);
        pWidget->updatePreview();
        EXPECT_EQ(pWidget->pageCount(), 1);
    });
    WithModalDialog<QPageSetupDialog>(ID_FILE_PRINT_SETUP, [this](QPageSetupDialog& dialog) {
        EXPECT_EQ(dialog.printer(), &Frame().Print().Printer());
    });
}

TEST_F(PrintTest, ShiftF1EntersContextHelpAndTheButtonsSayWhatTheyDo) {
    Start();
    ASSERT_FALSE(QWhatsThis::inWhatsThisMode());
    QTest::keyClick(&Frame(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();
    EXPECT_EQ(Frame().Command(ID_OPEN_DATA_FILE)->whatsThis(), QStringLiteral("Open a data file"));
    EXPECT_FALSE(Frame().StartupView()->whatsThis().isEmpty());
}

} // namespace
} // namespace wabrin::test
