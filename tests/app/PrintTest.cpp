// Printing the view the frame shows (Ctrl+P, Print Preview, Print Setup) and Shift+F1,
// read back from Qt's PDF printer with poppler's tools.
#include "PdfTools.h"
#include "ui/CollectorFixture.h"
#include "ui/PrintCommand.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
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
