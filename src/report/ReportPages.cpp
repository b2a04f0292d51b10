#include "report/ReportPages.h"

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

double RoundScaleLength(double maxMetres) {
    if (!(maxMetres > 0))
        return 0;
    double power = std::pow(10.0, std::floor(std::log10(maxMetres)));
    for (double step : {5.0, 2.0, 1.0})
        if (step * power <= maxMetres)
            return step * power;
    return power;
}

std::string LengthText(double metres) {
    char text[32];
    if (metres >= 1000)
        std::snprintf(text, sizeof text, "%g km", metres / 1000);
    else
        std::snprintf(text, sizeof text, "%g m", metres);
    return text;
}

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
                       const std::vector<PointSample>& points) {
    m_painter.drawImage(place, map);
    m_painter.setPen(QPen(Qt::black, 2));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(place);
    // The survey points: white dots ringed in black, points without a reading hollow.
    const double sx = double(place.width()) / plan.width();
    const double sy = double(place.height()) / plan.height();
    for (const PointSample& p : points) {
        const QPointF centre(place.x() + (p.x + 0.5) * sx, place.y() + (p.y + 0.5) * sy);
        m_painter.setBrush(p.value ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        m_painter.drawEllipse(centre, 9, 9);
    }
    m_painter.setBrush(Qt::NoBrush);
}

void CReportPages::LegendBar(const CColourScale& scale, const std::string& title,
                             const std::string& unit, const QRect& place) {
    const int barWidth = std::min(900, m_content.width() / 2);
    const int barHeight = 36;
    const Legend legend = MakeLegend(scale, barWidth / 3, 12, unit);
    const QImage bar(reinterpret_cast<const uchar*>(legend.pixels.data()), legend.width,
                     legend.height, legend.width * 4, QImage::Format_ARGB32);
    const int x = place.left();
    int y = place.bottom() + 30;
    SetFont(kBodyPoints);
    y += m_painter.fontMetrics().ascent();
    m_painter.drawText(x, y, QString::fromStdString(title));
    y += 14;
    const QRect barRect(x, y, barWidth, barHeight);
    m_painter.drawImage(barRect, bar);
    m_painter.setPen(QPen(Qt::black, 2));
    m_painter.drawRect(barRect);
    const double scaleX = double(barWidth) / legend.width;
    for (const LegendTick& tick : legend.ticks) {
        const int tx = x + static_cast<int>(std::lround(tick.position * scaleX));
        m_painter.drawLine(tx, barRect.bottom(), tx, barRect.bottom() + 12);
        const QString label = QString::fromStdString(tick.label);
        const int w = m_painter.fontMetrics().horizontalAdvance(label);
        m_painter.drawText(tx - w / 2, barRect.bottom() + 14 + m_painter.fontMetrics().ascent(),
                           label);
    }
    m_painter.drawText(barRect.right() + 20, barRect.bottom(), QString::fromStdString(legend.unit));
}

void CReportPages::ScaleBar(std::optional<double> metresPerPixel, const QRect& place, QSize plan) {
    SetFont(kBodyPoints);
    const int right = place.right();
    const int y = place.bottom() + 30 + m_painter.fontMetrics().ascent();
    if (!metresPerPixel || plan.width() <= 0) {
        const QString note = QStringLiteral("No scale set");
        m_painter.drawText(right - m_painter.fontMetrics().horizontalAdvance(note), y, note);
        return;
    }
    // Device units per metre on the page, and a bar of at most a quarter of the map.
    const double unitsPerMetre = double(place.width()) / (plan.width() * *metresPerPixel);
    const double metres = RoundScaleLength(place.width() / 4.0 / unitsPerMetre);
    const int length = static_cast<int>(std::lround(metres * unitsPerMetre));
    const int barY = y + 30;
    m_painter.setPen(QPen(Qt::black, 4));
    m_painter.drawLine(right - length, barY, right, barY);
    for (int x : {right - length, right})
        m_painter.drawLine(x, barY - 14, x, barY + 14);
    const QString label = QString::fromStdString(LengthText(metres));
    m_painter.setPen(Qt::black);
    m_painter.drawText(right - length / 2 - m_painter.fontMetrics().horizontalAdvance(label) / 2, y,
                       label);
}

} // namespace wabrin
