// CPrintCommand: Print (Ctrl+P), Print Preview and Print Setup for the view the frame
// shows: the start-up view as it is, the site view's whole plan (PlanPrintout) once a
// projection is open. One printer is kept for the run, so a page set up once is used by
// every print; a plan's printout turns the page to suit the plan's shape first.
#pragma once

#include "ui/PlanPrintout.h"

#include <QObject>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;
class QWidget;

namespace wabrin {

// The largest rectangle of content's shape that fits in page, centred in it.
QRect FitOnPage(QSize content, const QRect& page);

class CPrintCommand : public QObject {
    Q_OBJECT
public:
    // Draws the active view at its own size (in view pixels) with the painter given.
    using ViewPainter = std::function<void(QPainter& dc)>;
    // The active view: its size and how it draws itself.
    using ActiveView = std::function<std::pair<QSize, ViewPainter>()>;
    // Asks where and how to print; false: the surveyor cancelled.
    using PrintChooser = std::function<bool(QPrinter& printer, QWidget* pParent)>;
    // The whole plan of the active view, when it has one to print.
    using WholePlan = std::function<std::optional<PlanPrintout>()>;

    CPrintCommand(QWidget* pParent, ActiveView activeView, WholePlan wholePlan = {});
    ~CPrintCommand() override;

    void OnFilePrint();        // the print dialog, then the page
    void OnFilePrintPreview(); // the page in a preview window, printable from there
    void OnFilePrintSetup();   // the page setup dialog for the kept printer

    // Draws the active view as one page: the whole plan's printout, else the view scaled
    // to fit the printable area.
    bool PrintTo(QPrinter& printer) const;

    QPrinter& Printer() { return *m_pPrinter; }
    // The print dialog by default; tests choose a PDF file instead.
    void SetPrintChooser(PrintChooser chooser) { m_chooser = std::move(chooser); }

private:
    QWidget* m_pParentWidget;
    // Turns the page to suit the plan to be printed, if any (the surveyor may turn it back
    // in the dialogs that follow).
    void SuitPageToPlan();

    ActiveView m_activeView;
    WholePlan m_wholePlan;
    PrintChooser m_chooser;
    std::unique_ptr<QPrinter> m_pPrinter;
};

} // namespace wabrin
