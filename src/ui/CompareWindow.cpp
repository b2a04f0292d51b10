/*
 * Compares two surveys of one plan and shows the result. CompareSurveys reads each survey's live
 * peaks, grids both over the plan with the same cell size and radius, and keeps after minus before
 * per node, together with a summary. DifferencePicture paints that difference over the plan on a
 * diverging scale and adds a legend. CCompareWindow shows the summary line above the picture in a
 * scroll area.
 */
#include "ui/CompareWindow.h"

#include "coverage/ColourView.h"
#include "coverage/SurveyPoints.h"
#include "platform/Prompts.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace wabrin {
namespace {

// The peaks of a survey's live points; false after a failure, which has been shown.
bool ReadPeaks(const std::string& path, int planWidth, int planHeight,
               std::vector<GridSample>& samples) {
    // Reads the peak over all channels at the default threshold; a failed read returns false at
    // once.
    std::vector<PointSample> points;
    if (!ReadPointSamples(path, Metric::Peak, ChannelSelection::All(), kDefaultThresholdDbm,
                          points))
        return false;
    // Any point at or beyond the plan's width or height rejects the whole survey. Points without a
    // value still get this check but add no sample.
    for (const PointSample& p : points) {
        if (p.x >= planWidth || p.y >= planHeight) {
            Prompts().MessageBox("The survey does not lie on this projection.", MsgButtons::Ok);
            return false;
        }
        if (p.value)
            samples.push_back({p.x, p.y, *p.value});
    }
    return true;
}

} // namespace

bool CompareSurveys(const std::string& after, const std::string& before, int planWidth,
                    int planHeight, SurveyComparison& comparison) {
    std::vector<GridSample> afterSamples, beforeSamples;
    // The before survey is read only if the after survey succeeded, and comparison is left
    // untouched on any failure.
    if (!ReadPeaks(after, planWidth, planHeight, afterSamples) ||
        !ReadPeaks(before, planWidth, planHeight, beforeSamples))
        return false;
    // Both grids share one size and radius so that their values line up node by node for
    // Difference.
    comparison.size = GridOnPlan(planWidth, planHeight, kCompareCell);
    CCoverageGrid afterGrid(comparison.size, kCompareRadius);
    afterGrid.SetSamples(afterSamples);
    CCoverageGrid beforeGrid(comparison.size, kCompareRadius);
    beforeGrid.SetSamples(beforeSamples);
    comparison.difference = Difference(afterGrid.Values(), beforeGrid.Values());
    comparison.summary = Summarise(comparison.difference);
    return true;
}

QImage DifferencePicture(const QImage& plan, const SurveyComparison& comparison,
                         const QString& title) {
    // Limits of -10 and +10 dB put the middle of the scale at 0.
    const CColourScale scale(CColourScale::Kind::Diverging, -kCompareScaleDb, kCompareScaleDb,
                             kDefaultOpacity);
    // The map has the plan's size and is drawn at 0,0 over an ARGB copy of the plan. The row
    // stride passed is bytesPerLine / 4 because each pixel is one 32-bit word.
    QImage map(plan.size(), QImage::Format_ARGB32);
    ColourView(comparison.difference, comparison.size, scale, {0, 0, 1, map.width(), map.height()},
               reinterpret_cast<std::uint32_t*>(map.bits()),
               static_cast<std::size_t>(map.bytesPerLine() / 4));
    QImage picture = plan.convertToFormat(QImage::Format_ARGB32);
    QPainter dc(&picture);
    dc.drawImage(0, 0, map);

    // The legend in the bottom-left corner: title, colour bar, ticks and unit.
    const int barWidth = std::clamp(picture.width() / 3, 120, 320);
    // The bar is a third of the picture's width, held between 120 and 320: a 900-pixel-wide plan
    // gives 300, and a 240-pixel-wide plan gives 120.
    const Legend legend = MakeLegend(scale, barWidth, 12, "dB");
    QFont font = dc.font();
    font.setPixelSize(11);
    dc.setFont(font);
    const int margin = 8;
    // The box is 56 pixels high and sits 8 above the bottom edge. It is as wide as the bar plus a
    // margin on each side plus 30 for the unit, so barWidth 300 gives 346.
    const QRect box(margin, picture.height() - 56 - margin, barWidth + 2 * margin + 30, 56);
    dc.fillRect(box, QColor(255, 255, 255, 220));
    dc.setPen(Qt::black);
    dc.drawText(box.left() + margin, box.top() + 14, title);
    // Wraps the legend's pixels without copying them, 4 bytes per pixel per row, so legend must
    // outlive bar.
    const QImage bar(reinterpret_cast<const uchar*>(legend.pixels.data()), legend.width,
                     legend.height, legend.width * 4, QImage::Format_ARGB32);
    const int barX = box.left() + margin, barY = box.top() + 20;
    dc.drawImage(barX, barY, bar);
    dc.drawRect(barX, barY, legend.width - 1, legend.height - 1);
    // Each tick is a 3-pixel mark under the bar, with its label centred on it.
    for (const LegendTick& tick : legend.ticks) {
        const int x = barX + tick.position;
        dc.drawLine(x, barY + legend.height, x, barY + legend.height + 3);
        const QString label = QString::fromStdString(tick.label);
        dc.drawText(x - dc.fontMetrics().horizontalAdvance(label) / 2, barY + legend.height + 15,
                    label);
    }
    dc.drawText(barX + legend.width + 6, barY + legend.height, QString::fromStdString(legend.unit));
    return picture;
}

CCompareWindow::CCompareWindow(const QImage& plan, const SurveyComparison& comparison,
                               const QString& title, QWidget* pParent)
    : QDialog(pParent), m_picture(DifferencePicture(plan, comparison, title)) {
    setWindowTitle(QStringLiteral("Compare With"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pSummary = new QLabel(QString::fromStdString(SummaryLine(comparison.summary)), this);
    pSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pLayout->addWidget(pSummary);
    auto* pImage = new QLabel(this);
    pImage->setPixmap(QPixmap::fromImage(m_picture));
    auto* pScroll = new QScrollArea(this);
    pScroll->setWidget(pImage);
    pLayout->addWidget(pScroll, 1);
    // Leaves room around the picture for the summary and the frame, capped at 1000 by 760.
    resize(std::min(m_picture.width() + 40, 1000), std::min(m_picture.height() + 80, 760));
}

} // namespace wabrin
