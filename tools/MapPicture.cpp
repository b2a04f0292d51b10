#include "MapPicture.h"

#include "DrawingApp.h"
#include "ToolCommands.h"

#include "mapview/Legend.h"
#include "mapview/MapPicture.h"
#include "mapview/ScaleBar.h"
#include "platform/ReplaceFile.h"

#include <QIODevice>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <span>

namespace wabrin::tool {
namespace {

// Qt's PNG writer takes quality q as zlib level (100 - q) * 9 / 91: 80 gives level 1, the
// fastest that still compresses. A plan's large runs of one colour code nearly as small
// at level 1 as at the default 6, and the deflate pass is most of a big map's writing.
constexpr int kFastPngQuality = 80;

// The new file of a replacement as a device that an image writer streams its bytes into,
// so that no whole encoded picture is held; the first failure is kept, with the file's
// name and the system's reason.
class CReplacementDevice : public QIODevice {
public:
    explicit CReplacementDevice(CFileReplacement& file) : m_file(file) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    const Status& Written() const { return m_written; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override {
        if (m_written)
            m_written = m_file.Write(std::span(reinterpret_cast<const std::uint8_t*>(data),
                                               static_cast<std::size_t>(n)));
        return m_written ? n : -1;
    }

private:
    CFileReplacement& m_file;
    Status m_written;
};

// The legend in the bottom-left corner on a white box; the scale bar, when the plan's scale
// is known, in the bottom-right one. They are drawn on a copy of the picture's bottom rows
// in 32 bits (as on a whole picture of 32 bits) that is put back, so that a plan's picture
// stays in its own format and no second one of its size is made.
void DrawLegendAndScale(QImage& image, const CColourScale& scale, const std::string& title,
                        const std::string& unit, std::optional<double> metresPerPixel) {
    const auto withSize = [](QFont font) {
        font.setPixelSize(11);
        return font;
    };
    const LegendStyle style;
    const int margin = 8, barWidth = std::clamp(image.width() / 3, 120, 320);
    const int boxW = barWidth + 2 * margin + 30;
    const std::optional<ScaleBarShape> bar =
        metresPerPixel ? ScaleBarFor(*metresPerPixel) : std::nullopt;
    // The rows they take (and a few more), with the font the painter gives them below.
    const QFontMetrics metrics(withSize(QFont(QFont(), &image)), &image);
    const int reach = std::max(LegendHeight(metrics, style) + 2 * margin,
                               bar ? ScaleBarSize(metrics, *bar).height() : 0);
    const int top = std::max(0, image.height() - reach - 2 * margin);
    QImage strip = image.copy(0, top, image.width(), image.height() - top);
    if (strip.format() != QImage::Format_RGB32 && strip.format() != QImage::Format_ARGB32)
        strip = strip.convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&strip);
        painter.translate(0, -top);
        painter.setFont(withSize(painter.font()));
        const int boxH = LegendHeight(painter.fontMetrics(), style) + 2 * margin;
        const QRect box(margin, image.height() - boxH - margin, boxW, boxH);
        painter.fillRect(box, QColor(255, 255, 255, 220));
        PaintLegend(painter, box.adjusted(margin, margin, -margin, -margin), scale, title, unit,
                    style);
        if (bar)
            PaintScaleBar(painter, *bar,
                          QPoint(image.width() - 1 - margin, image.height() - 1 - margin), {},
                          Qt::BottomRightCorner);
    }
    if (strip.format() != image.format())
        strip = strip.convertToFormat(image.format());
    PutRows(image, top, strip);
}

} // namespace

bool WriteMapPicture(const std::string& strOut, const std::vector<double>& values,
                     const GridSize& size, const CColourScale& scale, QImage plan,
                     const std::vector<PointSample>& points, const std::string& title,
                     const std::string& unit, std::optional<double> metresPerPixel,
                     const std::vector<std::uint8_t>& hatched) {
    // The new file first: a picture that cannot be written is not painted.
    CFileReplacement out(strOut);
    if (Status begun = out.Begin(); !begun) {
        Fail(begun.error());
        return false;
    }
    QImage image;
    if (plan.isNull()) {
        ColourMap(image, values, size, scale,
                  {0, 0, 1, size.columns * size.cell, size.rows * size.cell}, hatched);
    } else {
        const CDrawingApp app;
        // Painted on the plan itself, in its own format, and written as it is: the peak is
        // the plan and a few bands of rows.
        image = std::move(plan);
        PaintMapOnPlan(image, values, size, scale, hatched);
        {
            QPainter dc(&image);
            PaintPoints(dc, image.rect(), image.size(), points, 4, 1, &scale);
        }
        DrawLegendAndScale(image, scale, title, unit, metresPerPixel);
    }
    // Encoded straight into the new file, which then takes the output's place.
    CReplacementDevice device(out);
    QImageWriter writer(&device, "PNG");
    writer.setQuality(kFastPngQuality);
    if (!writer.write(image)) {
        if (!device.Written())
            Fail(device.Written().error());
        else
            Fail("cannot write the picture '" + strOut + "'");
        return false;
    }
    if (Status committed = out.Commit(); !committed) {
        Fail(committed.error());
        return false;
    }
    return true;
}

} // namespace wabrin::tool
