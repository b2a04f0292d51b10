/*
 * Prints the frame's active view, or a site plan's whole printout when one is offered, as one page
 * on a single high-resolution printer kept for the object's life. Print, preview and setup all use
 * that printer, so setup choices carry over. Print and preview first turn the page to the plan's
 * shape, then hand the printer to PrintTo, which draws either the plan page or the view scaled
 * into the printable area.
 */
#include "ui/PrintCommand.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace wabrin {

QRect FitOnPage(QSize content, const QRect& page) {
    // An empty content or page gives a zero-size rectangle at the page's corner, which PrintTo
    // takes as nothing to draw.
    if (content.isEmpty() || page.isEmpty())
        return QRect(page.topLeft(), QSize(0, 0));
    // Example: content 800x600 on a 4000x6000 page scales to 4000x3000 and is centred with a top
    // offset of (6000-3000)/2 = 1500.
    const QSize size = content.scaled(page.size(), Qt::KeepAspectRatio);
    return QRect(page.x() + (page.width() - size.width()) / 2,
                 page.y() + (page.height() - size.height()) / 2, size.width(), size.height());
}

CPrintCommand::CPrintCommand(QWidget* pParent, ActiveView activeView, WholePlan wholePlan)
    : QObject(pParent), m_pParentWidget(pParent), m_activeView(std::move(activeView)),
      m_wholePlan(std::move(wholePlan)),
      m_pPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    m_chooser = [](QPrinter& printer, QWidget* pDialogParent) {
        QPrintDialog dialog(&printer, pDialogParent);
        return dialog.exec() == QDialog::Accepted;
    };
}

CPrintCommand::~CPrintCommand() = default;

bool CPrintCommand::PrintTo(QPrinter& printer) const {
    // The whole plan is used when the callback exists and returns a printout; otherwise the active
    // view is printed.
    if (const std::optional<PlanPrintout> plan = m_wholePlan ? m_wholePlan() : std::nullopt) {
        QPainter dc;
        if (!dc.begin(&printer))
            return false;
        const QRect page(QPoint(0, 0),
                         printer.pageLayout().paintRectPixels(printer.resolution()).size());
        PaintPlanPage(dc, page, printer.resolution(), *plan, QDateTime::currentDateTime());
        return dc.end();
    }
    const auto [viewSize, paintView] = m_activeView();
    QPainter dc;
    if (!dc.begin(&printer))
        return false;
    // Printable area in device pixels; the view keeps its shape.
    const QRect page(QPoint(0, 0),
                     printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const QRect target = FitOnPage(viewSize, page);
    if (!target.isEmpty()) {
        dc.save();
        dc.setClipRect(target);
        dc.translate(target.topLeft());
        // Scaling by target size over view size lets the view paint in its own pixels, and the
        // clip keeps it from drawing past the fitted area.
        dc.scale(double(target.width()) / viewSize.width(),
                 double(target.height()) / viewSize.height());
        paintView(dc);
        dc.restore();
    }
    return dc.end();
}

void CPrintCommand::SuitPageToPlan() {
    if (const std::optional<PlanPrintout> plan = m_wholePlan ? m_wholePlan() : std::nullopt)
        m_pPrinter->setPageOrientation(OrientationFor(plan->planSize));
}

void CPrintCommand::OnFilePrint() {
    SuitPageToPlan();
    if (m_chooser(*m_pPrinter, m_pParentWidget))
        PrintTo(*m_pPrinter);
}

void CPrintCommand::OnFilePrintPreview() {
    SuitPageToPlan();
    QPrintPreviewDialog dialog(m_pPrinter.get(), m_pParentWidget);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* pPrinter) { PrintTo(*pPrinter); });
    dialog.exec();
}

void CPrintCommand::OnFilePrintSetup() {
    QPageSetupDialog dialog(m_pPrinter.get(), m_pParentWidget);
    dialog.exec();
}

} // namespace wabrin
