/*
 * Builds the texts of the readout panel and the status band and draws them over their background
 * bitmaps. Every text passes through DrawCellText, which clips it to its cell and records it, so
 * the Draw functions return exactly what they showed. The panel's columns sit at quarters of the
 * width. The progress bar, frequency and records-per-channel cells appear only while a sweep runs.
 * DrawProgressBar leaves its own text colour in the pen, so callers set white again after it.
 */
#include "ui/Panels.h"

#include "survey/BoardRecord.h"
#include "ui/Draw.h"
#include "ui/Resources.h"

#include <QPainter>
#include <cstdio>

namespace wabrin {
namespace {

const QColor kTeal(0, 128, 128);
const QColor kBarBlue(0, 0, 192);

// Every text starts at its cell's top-left corner and is cut at the cell's edges.
void DrawCellText(QPainter& dc, const QRect& cell, const std::string& text,
                  std::vector<std::string>& drawn) {
    // The text is recorded even when the clip hides all of it.
    drawn.push_back(text);
    // Saving and restoring keeps this cell's clip from cutting later cells.
    dc.save();
    dc.setClipRect(cell, Qt::IntersectClip);
    dc.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                QString::fromStdString(text));
    dc.restore();
}

// Output longer than 127 characters is cut by snprintf; the format must take exactly one long
// long.
std::string Format(const char* format, long long value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

std::string FrequencyText(std::uint32_t frequency) {
    char text[128];
    // The frequency counts steps of 0.05, so 2000 prints as "Frequency = 100.0000".
    std::snprintf(text, sizeof text, "Frequency = %.4f", frequency * 0.05);
    return text;
}

std::string PowerText(const char* label, std::int16_t p) {
    char text[128];
    std::snprintf(text, sizeof text, "%s = %d dBm", label, WholeDbm(p));
    return text;
}

std::string FileLine(const char* label, const std::string& name, std::uint64_t length) {
    char size[64];
    // The cast matches the %llu conversion whatever width std::uint64_t has.
    std::snprintf(size, sizeof size, " (%llu bytes)", static_cast<unsigned long long>(length));
    return std::string(label) + name + size;
}

std::uint16_t SweepPercent(const ReceiverReadout& readout) {
    // For example, 10 channels of 20 records give 200; 50 records read gives 50 * 100 / 200 = 25,
    // with integer division truncating.
    const std::int32_t total =
        std::int32_t{readout.channelCount} * std::int32_t{readout.recordsPerChannel};
    // With no channels or no records yet, the result is 0 instead of a division by zero.
    if (total == 0)
        return 0;
    // A record count past the total gives more than 100; the bar is capped in DrawProgressBar but
    // the text shows the number as it is.
    return static_cast<std::uint16_t>(std::int32_t{readout.recordCount} * 100 / total);
}

void DrawProgressBar(QPainter& dc, std::uint16_t n, const QRect& cell) {
    const int w = cell.width();
    const int h = cell.height();
    dc.fillRect(cell, Qt::white);
    dc.save();
    dc.setPen(Qt::NoPen);
    dc.setBrush(Qt::black);
    // A one-pixel frame inside the cell.
    dc.drawRect(QRect(cell.left(), cell.top(), w, 1));
    dc.drawRect(QRect(cell.left(), cell.bottom(), w, 1));
    dc.drawRect(QRect(cell.left(), cell.top(), 1, h));
    dc.drawRect(QRect(cell.right(), cell.top(), 1, h));
    dc.restore();
    // A count past the end of the sweep keeps the bar inside its frame.
    const int bar = std::min((w - 2) * int{n} / 100, w - 2);
    if (bar > 0 && h > 2)
        dc.fillRect(QRect(cell.left() + 1, cell.top() + 1, bar, h - 2), kBarBlue);
    dc.setPen(n >= 45 ? QColor(Qt::white) : kBarBlue);
    dc.setBackgroundMode(Qt::TransparentMode); // stays so for the rest of the paint
    char text[32];
    std::snprintf(text, sizeof text, "%u%%", unsigned{n});
    dc.drawText(cell, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QString(text));
}

std::vector<std::string> DrawReadoutPanel(QPainter& dc, int W, const PanelValues& values) {
    std::vector<std::string> drawn;
    const ReceiverReadout& r = values.readout;
    g_draw.DrawBitmap(dc, IDB_PANEL_TOP, 0, W, kReadoutPanelHeight);
    dc.setBackground(kTeal);
    dc.setPen(Qt::white);
    // With W 800 the column edges are 200, 400, 600 and 780.
    const int c1 = W / 4, c2 = W / 2, c3 = (3 * W) / 4, c4 = W - 20;
    if (r.sweepRunning) {
        // The first row spans y 5..20 and the second row spans 20..35.
        DrawProgressBar(dc, SweepPercent(r), Cell(c3, 5, c4, 20));
        dc.setPen(Qt::white);
        DrawCellText(dc, Cell(c1, 5, c2, 20), FrequencyText(r.currentFrequency), drawn);
        // recordsPerChannel widens to long long to match Format's %lld.
        DrawCellText(dc, Cell(c2, 5, c3, 20), Format("Rpts/Ch = %lld", r.recordsPerChannel), drawn);
    }
    dc.setPen(Qt::white);
    DrawCellText(dc, Cell(25, 20, c1, 35), PowerText("Tot Pwr", r.lastPower), drawn);
    DrawCellText(dc, Cell(c1, 20, c2, 35), PowerText("Range Pwr", r.lastRangePower), drawn);
    // Without an open data file this cell stays empty.
    if (values.bDataFileOpen)
        DrawCellText(dc, Cell(c2, 20, c3, 35), Format("Scans = %lld", values.nPointCount), drawn);
    DrawCellText(dc, Cell(c3, 20, c4, 35), Format("ZOOM = %lld%%", static_cast<long long>(values.nZoomPercent)), drawn);
    return drawn;
}

std::vector<std::string> DrawStatusBand(QPainter& dc, int W, int H, const PanelValues& values) {
    std::vector<std::string> drawn;
    // The band's bitmap fills the bottom kStatusBandHeight pixels, and its texts lie from H - 20
    // to H - 5.
    g_draw.DrawBitmap(dc, IDB_PANEL_BOTTOM, H - kStatusBandHeight, W, kStatusBandHeight);
    dc.setBackground(kTeal);
    dc.setPen(Qt::white);
    // The left half names the projection and the right half names the data file, each only when
    // present.
    if (values.bProjectionLoaded)
        DrawCellText(dc, Cell(25, H - 20, W / 2, H - 5),
                     FileLine("Projection = ", values.strProjectionName, values.nProjectionLength),
                     drawn);
    if (values.bDataFileOpen)
        DrawCellText(dc, Cell(W / 2, H - 20, W - 20, H - 5),
                     FileLine("Log = ", values.strDataFileName, values.nDataFileLength), drawn);
    return drawn;
}

} // namespace wabrin
