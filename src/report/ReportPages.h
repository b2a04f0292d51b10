// CReportPages: the report's pages on Qt's PDF writer, A4 landscape, drawn with vector
// text: headings, lines, tables, the map with its points, legend and scale bar, and a
// footer with the page's number on every page. A draft (the same pages without their
// pictures) tells where each page falls before the report is drawn for good.
#pragma once

#include "coverage/ColourScale.h"
#include "coverage/SurveyPoints.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <optional>
#include <string>
#include <vector>

class QIODevice;

namespace wabrin {

class CReportPages {
public:
    static constexpr int kDpi = 300;    // device units per inch
    static constexpr int kMapDpi = 150; // the map picture's resolution on the page

    // footer: the text at the bottom left of every page; nPages: the pages of the whole
    // report, for "Page N of M" (0: "Page N"). A draft leaves out the pictures.
    CReportPages(QIODevice* pDevice, const std::string& title, std::string footer = {},
                 int nPages = 0, bool bDraft = false);
    bool IsOpen() const { return m_painter.isActive(); }
    bool Finish() { return m_painter.end(); }
    bool IsDraft() const { return m_bDraft; }
    int PageNumber() const { return m_nPage; } // of the page being drawn, from 1

    void NewPage();
    void Title(const std::string& text);   // large, at the top of a page
    void Heading(const std::string& text); // a section
    // A line of text, wrapped at spaces to the right margin and continued on a new page
    // when it reaches the bottom one.
    void Line(const std::string& text);
    void Gap() { m_nY += LineHeight() / 2; }
    // Columns of equal width from x along the page; the first row is the header. A row
    // that would reach the bottom margin goes to a new page, under the header again.
    void Table(const std::vector<std::vector<std::string>>& rows, int x, int width);
    // Columns whose widths are in proportion to weights (one a column).
    void Table(const std::vector<std::vector<std::string>>& rows, int x, int width,
               const std::vector<int>& weights);
    // A line of the contents: the text, dots, and the page number at the right margin.
    void ContentsLine(const std::string& text, int nPage);
    // A picture fitted into box (keeping its proportions), at the box's top left; the
    // height it takes.
    int Picture(const QImage& image, const QRect& box);
    // Swatches with their labels in a row below the map, in place of a colour bar.
    void Swatches(const std::vector<std::pair<QColor, std::string>>& swatches,
                  const std::string& title, const QRect& place);
    void SetColumn(int x) { m_nX = x; }
    void SetY(int y) { m_nY = y; }
    int Y() const { return m_nY; }
    QRect Content() const { return m_content; }

    // The page's layout: A4 landscape with 15 mm margins; the printable area in device
    // units, from its own top left corner, above the footer.
    static QPageLayout Layout();
    static QRect PageContent();
    // Where a plan of that size goes on a map page: below the title, above the legend.
    static QRect MapPlace(QSize plan);
    // The map's size in pixels at kMapDpi for a place on the page.
    static QSize MapPixels(const QRect& place);
    void Map(const QImage& map, const QRect& place, QSize plan,
             const std::vector<PointSample>& points);
    // The colour bar below the map, with ticks, labels and the title.
    void LegendBar(const CColourScale& scale, const std::string& title, const std::string& unit,
                   const QRect& place);
    // A bar of a round length in metres below the map on the right; a note without scale.
    void ScaleBar(std::optional<double> metresPerPixel, const QRect& place, QSize plan);

private:
    int LineHeight() const;
    void SetFont(double points, bool bBold = false);
    void Footer();
    // A new page when a line of that height no longer fits above the bottom margin.
    void Fit(int height);

    QPdfWriter m_writer;
    QPainter m_painter;
    QRect m_content;
    std::string m_strFooter;
    int m_nPages = 0;
    bool m_bDraft = false;
    int m_nPage = 0;
    int m_nX = 0;
    int m_nY = 0;
};

} // namespace wabrin
