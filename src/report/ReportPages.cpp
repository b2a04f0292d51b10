#include "report/ReportPages.h"

#include "mapview/Legend.h"
#include "mapview/MapPicture.h"
#include "mapview/ScaleBar.h"

#include <QPageLayout>
#include <QPageSize>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace wabrin {
namespace {
constexpr double kBodyPoints = 9.5;
constexpr int kMapTop = 230;     // device units above the map for the title and a line
constexpr int kLegendBand = 190; // below the map for the legend and the scale bar
} // namespace

CReportPages::CReportPages(QIODevice* pDevice, const std::string& title) : m_writer(pDevice) {
    m_writer.setTitle(QString::fromStdString(title));
    m_writer.setCreator(QStringLiteral("wabrin"));
    m_writer.setResolution(kDpi);
    m_writer.setPageLayout(Layout());
    m_content = PageContent();
    m_painter.begin(&m_writer);
}

void CReportPages::NewPage() {
    if (!m_bFirstPage)
        m_writer.newPage();
    m_bFirstPage = false;
    m_nX = 0;
    m_nY = 0;
}

void CReportPages::SetFont(double points, bool bBold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bBold);
    // No shaping, so no ligatures: "fl" stays two letters that a search finds.
    font.setStyleStrategy(QFont::PreferNoShaping);
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
}

int CReportPages::LineHeight() const {
    return m_painter.fontMetrics().lineSpacing();
}

void CReportPages::Title(const std::string& text) {
    SetFont(18, true);
    m_nY += m_painter.fontMetrics().ascent();
    m_painter.drawText(m_nX, m_nY, QString::fromStdString(text));
    m_nY += m_painter.fontMetrics().descent() + LineHeight() / 2;
    SetFont(kBodyPoints);
}

void CReportPages::Heading(const std::string& text) {
    SetFont(12, true);
    m_nY += m_painter.fontMetrics().ascent();
    m_painter.drawText(m_nX, m_nY, QString::fromStdString(text));
    m_nY += m_painter.fontMetrics().descent() + LineHeight() / 3;
    SetFont(kBodyPoints);
}

void CReportPages::Line(const std::string& text) {
    SetFont(kBodyPoints);
    const QFontMetrics metrics = m_painter.fontMetrics();
    QString rest = QString::fromStdString(text);
    // Continuation lines are indented past the line's own indent.
    qsizetype indent = 0;
    while (indent < rest.size() && rest[indent] == u' ')
        ++indent;
    const QString continuation(indent + 4, u' ');
    for (;;) {
        if (m_nY > 0 && m_nY + metrics.height() > m_content.height())
            NewPage(); // the rest on the next page, from its left margin
        const int width = m_content.width() - m_nX;
        qsizetype cut = rest.size();
        if (metrics.horizontalAdvance(rest) > width) {
            // The longest start that fits, ending before a space; a word longer than the
            // line is cut where it must be.
            qsizetype fits = 0;
            while (fits < rest.size() && metrics.horizontalAdvance(rest.left(fits + 1)) <= width)
                ++fits;
            const qsizetype space = rest.lastIndexOf(u' ', fits);
            cut = space > indent ? space : std::max<qsizetype>(fits, 1);
        }
        m_nY += metrics.ascent();
        m_painter.drawText(m_nX, m_nY, rest.left(cut));
        m_nY += metrics.descent();
        rest = rest.mid(cut).trimmed();
        if (rest.isEmpty())
            return;
        rest = continuation + rest;
    }
}

void CReportPages::Table(const std::vector<std::vector<std::string>>& rows, int x, int width) {
    if (rows.empty())
        return;
    const int columns = static_cast<int>(rows.front().size());
    const int cellWidth = width / columns;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SetFont(kBodyPoints, r == 0);
        const int height = LineHeight();
        for (int c = 0; c < columns && c < static_cast<int>(rows[r].size()); ++c)
            m_painter.drawText(QRect(x + c * cellWidth, m_nY, cellWidth - 20, height),
                               (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                               QString::fromStdString(rows[r][c]));
        m_nY += height;
        if (r == 0)
            m_painter.drawLine(x, m_nY, x + width - 20, m_nY);
    }
    SetFont(kBodyPoints);
}

QPageLayout CReportPages::Layout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

QRect CReportPages::PageContent() {
    return QRect(QPoint(0, 0), Layout().paintRectPixels(kDpi).size());
}

QRect CReportPages::MapPlace(QSize plan) {
    const QRect content = PageContent();
    const QRect area(0, kMapTop, content.width(), content.height() - kMapTop - kLegendBand);
    if (plan.isEmpty() || area.isEmpty())
        return QRect(area.topLeft(), QSize(0, 0));
    const QSize size = plan.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.x() + (area.width() - size.width()) / 2, area.y(), size.width(),
                 size.height());
}

QSize CReportPages::MapPixels(const QRect& place) {
    return QSize(std::max(1, place.width() * kMapDpi / kDpi),
                 std::max(1, place.height() * kMapDpi / kDpi));
}

void CReportPages::Map(const QImage& map, const QRect& place, QSize plan,
                       const std::vector<PointSample>& points, const CColourScale& scale) {
    m_painter.drawImage(place, map);
    m_painter.setPen(QPen(Qt::black, 2));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(place);
    PaintPoints(m_painter, place, plan, points, 9, 2, &scale);
}

void CReportPages::LegendBar(const CColourScale& scale, const std::string& title,
                             const std::string& unit, const QRect& place) {
    SetFont(kBodyPoints);
    LegendStyle style;
    style.barHeight = 36;
    style.tickLength = 12;
    style.gap = 14;
    style.penWidth = 2;
    const int barWidth = std::min(900, m_content.width() / 2);
    const int width = barWidth + style.gap + 2 +
                      m_painter.fontMetrics().horizontalAdvance(QString::fromStdString(unit));
    PaintLegend(m_painter,
                QRect(place.left(), place.bottom() + 30, width,
                      LegendHeight(m_painter.fontMetrics(), style)),
                scale, title, unit, style);
}

void CReportPages::ScaleBar(std::optional<double> metresPerPixel, const QRect& place, QSize plan) {
    SetFont(kBodyPoints);
    const int top = place.bottom() + 30;
    // A bar of at most a quarter of the map.
    const std::optional<ScaleBarShape> shape =
        metresPerPixel && plan.width() > 0 && place.width() > 0
            ? ScaleBarFor(plan.width() * *metresPerPixel / place.width(), place.width() / 4)
            : std::nullopt;
    if (!shape) {
        const QString note = QStringLiteral("No scale set");
        m_painter.drawText(place.right() - m_painter.fontMetrics().horizontalAdvance(note),
                           top + m_painter.fontMetrics().ascent(), note);
        return;
    }
    ScaleBarStyle style;
    style.pad = 0;
    style.tick = 14;
    style.thickness = 6;
    style.bBox = false;
    PaintScaleBar(m_painter, *shape, QPoint(place.right(), top), style, Qt::TopRightCorner);
}

} // namespace wabrin
