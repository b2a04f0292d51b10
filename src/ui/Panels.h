// The readout panel along the top of the site view (live board values, point count,
// zoom) and the status band along its bottom (projection and data file names and
// lengths), drawn over the plan at every paint.
#pragma once

#include "link/ReceiverState.h"

#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace wabrin {

struct PanelValues {
    ReceiverReadout readout{};
    bool bDataFileOpen = false;
    int nPointCount = 0;
    std::string strDataFileName;
    std::uint64_t nDataFileLength = 0;
    bool bProjectionLoaded = false;
    std::string strProjectionName;
    std::uint64_t nProjectionLength = 0;
    int nZoomPercent = 100;
};

constexpr int kReadoutPanelHeight = 40;
constexpr int kStatusBandHeight = 20;

// The texts, exactly as the panels show them.
std::string FrequencyText(std::uint32_t frequency);       // "Frequency = %.4f" (MHz)
std::string PowerText(const char* label, std::int16_t p); // "<label> = %d dBm", 1/16 dBm in
std::string FileLine(const char* label, const std::string& name, std::uint64_t length);
// Sweep progress in percent; 0 when the sweep has no shape yet.
std::uint16_t SweepPercent(const ReceiverReadout& readout);

// The height in pixels of a font of tenths of a point on a screen of dpi dots per
// inch, rounded to the nearest pixel (8 points at 96 dpi: 11 pixels).
inline int PointFontPixels(int nTenths, int nDpi) {
    return (nTenths * nDpi + 360) / 720;
}

// A cell given by its edges (left, top, right, bottom), right and bottom excluded.
inline QRect Cell(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

// Each returns the texts it drew, in drawing order.
std::vector<std::string> DrawReadoutPanel(QPainter& dc, int nWidth, const PanelValues& values);
std::vector<std::string> DrawStatusBand(QPainter& dc, int nWidth, int nHeight,
                                        const PanelValues& values);
void DrawProgressBar(QPainter& dc, std::uint16_t n, const QRect& cell);

} // namespace wabrin
