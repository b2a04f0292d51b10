/*
 * Lays out a report on one QPainter over a paged writer, with a cursor (m_nX, m_nY) in device
 * units that moves down the content area. Titles, headings, lines, tables and contents lines
 * advance the cursor and start a new page when the next block would pass the bottom, and every new
 * page draws its footer. Maps, legends, swatches and scale bars are placed from the rectangle
 * MapPlace returns, with the legend and scale bar 30 units below it, and they leave the cursor
 * alone. A draft instance runs the same layout but skips images and maps. Because the footer
 * changes the font, most drawing calls set the body font again before and after.
 */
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
// The body text size in points, restored after titles, headings, tables and footers.
constexpr double kBodyPoints = 9.5;
constexpr int kMapTop = 230;     // device units above the map for the title and a line
constexpr int kLegendBand = 190; // below the map for the legend and the scale bar
constexpr int kFooterBand = 90;  // at the bottom of the printable area: the page's number
} // namespace

// The resolution is set before the layout, so m_content, which comes from the same layout as
// PageContent, is in kDpi units. The painter begins only after the writer is set up. With nPages
// at 0, footers show "Page N" without a total.
CReportPages::CReportPages(QIODevice* pDevice, const std::string& title, std::string footer,
                           int nPages, bool bDraft)
    : m_writer(pDevice), m_strFooter(std::move(footer)), m_nPages(nPages), m_bDraft(bDraft) {
    m_writer.setTitle(QString::fromStdString(title));
    m_writer.setCreator(QStringLiteral("wabrin"));
    m_writer.setResolution(kDpi);
    m_writer.setPageLayout(Layout());
    m_content = PageContent();
    m_painter.begin(&m_writer);
}

// The first call uses the page the writer starts with. Later calls add a page. Each call moves the
// cursor to the top-left and draws the footer.
void CReportPages::NewPage() {
    if (m_nPage > 0)
        m_writer.newPage();
    ++m_nPage;
    m_nX = 0;
    m_nY = 0;
    Footer();
}

void CReportPages::Footer() {
    SetFont(8);
    const QFontMetrics metrics = m_painter.fontMetrics();
    // The baseline sits at the bottom of the printable area, inside the footer band below the
    // content.
    const int base = m_content.height() + kFooterBand - metrics.descent();
    const QString number = m_nPages > 0 ? QStringLiteral("Page %1 of %2").arg(m_nPage).arg(m_nPages)
                                        : QStringLiteral("Page %1").arg(m_nPage);
    const int right = m_content.width() - metrics.horizontalAdvance(number);
    // The footer's text gives way to the number.
    const QString footer =
        metrics.elidedText(QString::fromStdString(m_strFooter), Qt::ElideRight, right - 60);
    m_painter.drawText(0, base, footer);
    m_painter.drawText(right, base, number);
    m_painter.setPen(QPen(Qt::black, 1));
    m_painter.drawLine(0, m_content.height() + 20, m_content.width(), m_content.height() + 20);
    SetFont(kBodyPoints);
}

// Breaks only when something is already on the page, so a block taller than a page is drawn on the
// current page instead of starting empty pages. The column's x survives the break.
void CReportPages::Fit(int height) {
    if (m_nY > 0 && m_nY + height > m_content.height()) {
        const int x = m_nX;
        NewPage();
        m_nX = x;
    }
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

// Reserves two title heights so a title is not left alone at the foot of a page.
void CReportPages::Title(const std::string& text) {
    SetFont(18, true);
    Fit(m_painter.fontMetrics().height() * 2);
    SetFont(18, true); // a new page's footer set its own
    m_nY += m_painter.fontMetrics().ascent();
    m_painter.drawText(m_nX, m_nY, QString::fromStdString(text));
    m_nY += m_painter.fontMetrics().descent() + LineHeight() / 2;
    SetFont(kBodyPoints);
}

void CReportPages::Heading(const std::string& text) {
    SetFont(12, true);
    // A heading is kept with at least two lines below it.
    Fit(m_painter.fontMetrics().height() * 3);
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
    // Two leading spaces give continuation lines six spaces.
    const QString continuation(indent + 4, u' ');
    for (;;) {
        // The metrics were taken at body size, so they stay valid after NewPage's footer changes
        // the font, and the font is set again next.
        if (m_nY > 0 && m_nY + metrics.height() > m_content.height())
            NewPage(); // the rest on the next page, from its left margin
        SetFont(kBodyPoints);
        const int width = m_content.width() - m_nX;
        qsizetype cut = rest.size();
        if (metrics.horizontalAdvance(rest) > width) {
            // The longest start that fits, ending before a space; a word longer than the
            // line is cut where it must be.
            qsizetype fits = 0;
            // Counts the characters that fit by measuring ever longer starts of the text, so the
            // cost grows with the square of the line's length.
            while (fits < rest.size() && metrics.horizontalAdvance(rest.left(fits + 1)) <= width)
                ++fits;
            const qsizetype space = rest.lastIndexOf(u' ', fits);
            // The cut falls at the last space after the indent that lies within the fitting part.
            // Without one, the cut falls at the count that fits, and at least one character, so
            // each turn makes progress.
            cut = space > indent ? space : std::max<qsizetype>(fits, 1);
        }
        m_nY += metrics.ascent();
        m_painter.drawText(m_nX, m_nY, rest.left(cut));
        m_nY += metrics.descent();
        // trimmed drops the space left at the cut before the continuation indent is added.
        rest = rest.mid(cut).trimmed();
        if (rest.isEmpty())
            return;
        rest = continuation + rest;
    }
}

// Every column of the first row gets the weight 1, so the columns are equal.
void CReportPages::Table(const std::vector<std::vector<std::string>>& rows, int x, int width) {
    if (!rows.empty())
        Table(rows, x, width, std::vector<int>(rows.front().size(), 1));
}

void CReportPages::Table(const std::vector<std::vector<std::string>>& rows, int x, int width,
                         const std::vector<int>& weights) {
    if (rows.empty() || weights.empty())
        return;
    // The column count comes from the weights. Cells beyond it are not drawn, and short rows leave
    // their last cells empty.
    const int columns = static_cast<int>(weights.size());
    int total = 0;
    for (const int w : weights)
        total += w;
    std::vector<int> left{x};
    for (const int w : weights)
        left.push_back(left.back() + width * w / total);
    const auto row = [&](const std::vector<std::string>& cells, bool bHeader) {
        SetFont(kBodyPoints, bHeader);
        const int height = LineHeight();
        for (int c = 0; c < columns && c < static_cast<int>(cells.size()); ++c) {
            const int cell = left[c + 1] - left[c] - 20;
            // A text wider than its cell is shortened, never drawn over its neighbour.
            const QString text = m_painter.fontMetrics().elidedText(
                QString::fromStdString(cells[static_cast<std::size_t>(c)]), Qt::ElideRight, cell);
            m_painter.drawText(QRect(left[c], m_nY, cell, height),
                               (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, text);
        }
        m_nY += height;
        if (bHeader)
            m_painter.drawLine(x, m_nY, x + width - 20, m_nY);
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SetFont(kBodyPoints);
        // A row that would pass the bottom moves to a new page in the same column, with the header
        // drawn again above it. The header row itself never breaks.
        if (r > 0 && m_nY + LineHeight() > m_content.height()) {
            const int column = m_nX;
            NewPage();
            m_nX = column;
            row(rows.front(), true);
        }
        row(rows[r], r == 0);
    }
    SetFont(kBodyPoints);
}

void CReportPages::ContentsLine(const std::string& text, int nPage) {
    SetFont(kBodyPoints + 1);
    const QFontMetrics metrics = m_painter.fontMetrics();
    Fit(metrics.height());
    const QString number = QString::number(nPage);
    const int right = m_content.width() - metrics.horizontalAdvance(number);
    // The title is shortened to end 200 units before the right-aligned page number. Dots fill from
    // 30 units after the title to 30 units before the number.
    const QString title =
        metrics.elidedText(QString::fromStdString(text), Qt::ElideRight, right - m_nX - 200);
    m_nY += metrics.ascent();
    m_painter.drawText(m_nX, m_nY, title);
    const int dotsFrom = m_nX + metrics.horizontalAdvance(title) + 30;
    const int dot = metrics.horizontalAdvance(QStringLiteral(". "));
    QString dots;
    for (int at = dotsFrom; at + dot < right - 30; at += dot)
        dots += QStringLiteral(". ");
    m_painter.drawText(dotsFrom, m_nY, dots);
    m_painter.drawText(right, m_nY, number);
    m_nY += metrics.descent() + metrics.leading() + 6;
    SetFont(kBodyPoints);
}

// Returns the scaled height, or 0 for a null image or an empty box. A draft returns the same
// height without drawing, so its layout matches the final one.
int CReportPages::Picture(const QImage& image, const QRect& box) {
    if (image.isNull() || box.isEmpty())
        return 0;
    const QSize size = image.size().scaled(box.size(), Qt::KeepAspectRatio);
    if (!m_bDraft)
        m_painter.drawImage(QRect(box.topLeft(), size), image);
    return size.height();
}

// Swatches are drawn in one row under the title, 30 units below the map. Each is a 2:1 box one
// text line high, with its label 20 units to the right and the next swatch 80 units after the
// label. A row that runs past the page is not wrapped.
void CReportPages::Swatches(const std::vector<std::pair<QColor, std::string>>& swatches,
                            const std::string& title, const QRect& place) {
    SetFont(kBodyPoints);
    const QFontMetrics metrics = m_painter.fontMetrics();
    int x = place.left();
    const int top = place.bottom() + 30;
    m_painter.drawText(x, top + metrics.ascent(), QString::fromStdString(title));
    const int y = top + metrics.height() + 14;
    const int side = metrics.height();
    for (const auto& [colour, label] : swatches) {
        m_painter.setPen(QPen(Qt::black, 2));
        m_painter.setBrush(colour);
        m_painter.drawRect(x, y, side * 2, side);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setPen(Qt::black);
        const QString text = QString::fromStdString(label);
        m_painter.drawText(x + side * 2 + 20, y + metrics.ascent(), text);
        x += side * 2 + 20 + metrics.horizontalAdvance(text) + 80;
    }
}

// A4 landscape with 15 mm margins on every side.
QPageLayout CReportPages::Layout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

QRect CReportPages::PageContent() {
    const QSize page = Layout().paintRectPixels(kDpi).size();
    // The footer band is taken off the bottom, so the content area matches m_content.
    return QRect(0, 0, page.width(), page.height() - kFooterBand);
}

// The map area lies between kMapTop and the legend band. The plan is scaled to fit it with its
// aspect kept, centred across and aligned to the top: in an area 3000 wide and 1600 high, a square
// plan becomes 1600 by 1600 at x 700. An empty plan or area gives a zero size at the area's
// corner.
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
    // Converts device units at kDpi into image pixels at kMapDpi, at least 1 each way. If kMapDpi
    // were half kDpi, a place 1200 wide would give 600 pixels.
    return QSize(std::max(1, place.width() * kMapDpi / kDpi),
                 std::max(1, place.height() * kMapDpi / kDpi));
}

// A draft draws nothing. Otherwise the image is stretched into place, framed with a 2-unit border
// and marked with the points.
void CReportPages::Map(const QImage& map, const QRect& place, QSize plan,
                       const std::vector<PointSample>& points) {
    if (m_bDraft)
        return;
    m_painter.drawImage(place, map);
    m_painter.setPen(QPen(Qt::black, 2));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(place);
    PaintPoints(m_painter, place, plan, points, 9, 2);
}

void CReportPages::LegendBar(const CColourScale& scale, const std::string& title,
                             const std::string& unit, const QRect& place) {
    SetFont(kBodyPoints);
    LegendStyle style;
    style.barHeight = 36;
    style.tickLength = 12;
    style.gap = 14;
    style.penWidth = 2;
    // The bar is at most 900 units wide or half the content width, and the unit's text follows it.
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
    // A missing scale, an empty plan or place, or no shape from ScaleBarFor shows "No scale set",
    // aligned to the map's right edge.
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
    // Anchored by its top-right corner at the map's right edge, level with the legend on the left.
    PaintScaleBar(m_painter, *shape, QPoint(place.right(), top), style, Qt::TopRightCorner);
}

} // namespace wabrin
