// The readout panel's texts and progress bar at the edges of their values.
#include "ui/Panels.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <limits>

namespace wabrin {
namespace {

TEST(ReadoutPanel, TextsAtTheEdgesOfTheirValues) {
    const struct {
        std::string shown;
        std::string expected;
    } cases[] = {
        {FrequencyText(48240), "Frequency = 2412.0000"}, // channel 1
        {FrequencyText(0), "Frequency = 0.0000"},
        {FrequencyText(1), "Frequency = 0.0500"},
        {FrequencyText(std::numeric_limits<std::uint32_t>::max()), "Frequency = 214748364.7500"},
        // Whole dBm, truncated toward zero.
        {PowerText("Tot Pwr", -1455), "Tot Pwr = -90 dBm"},
        {PowerText("Tot Pwr", -16), "Tot Pwr = -1 dBm"},
        {PowerText("Tot Pwr", -15), "Tot Pwr = 0 dBm"},
        {PowerText("Range Pwr", 15), "Range Pwr = 0 dBm"},
        {PowerText("Range Pwr", -2000), "Range Pwr = -125 dBm"},
        {PowerText("Tot Pwr", std::numeric_limits<std::int16_t>::min()), "Tot Pwr = -2048 dBm"},
        {PowerText("Tot Pwr", std::numeric_limits<std::int16_t>::max()), "Tot Pwr = 2047 dBm"},
        {FileLine("Log = ", "Data.wsd", 33), "Log = Data.wsd (33 bytes)"},
        {FileLine("Projection = ", "big.qpf", 5000000000ULL),
         "Projection = big.qpf (5000000000 bytes)"},
        {FileLine("Log = ", "", 0), "Log =  (0 bytes)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

TEST(ReadoutPanel, SweepPercentInThirtyTwoBitsKeptInSixteen) {
    const struct {
        std::uint16_t records;
        std::uint8_t channels;
        std::uint16_t perChannel;
        std::uint16_t percent;
    } cases[] = {
        {50, 5, 200, 5},      {0, 5, 200, 0},      {999, 5, 200, 99},
        {1000, 5, 200, 100},  {1200, 5, 200, 120}, // a count past the end of the sweep
        {10, 0, 200, 0},      {10, 5, 0, 0},       // no shape yet
        {65535, 1, 1, 65436},                      // 6553500 kept in 16 bits
    };
    for (const auto& c : cases) {
        ReceiverReadout readout{};
        readout.recordCount = c.records;
        readout.channelCount = c.channels;
        readout.recordsPerChannel = c.perChannel;
        EXPECT_EQ(SweepPercent(readout), c.percent)
            << c.records << " of " << int{c.channels} << " x " << c.perChannel;
    }
}

// The bar in a 102 x 16 cell at (4, 2) of a grey picture: white field, black frame,
// a blue bar of (w - 2) * n / 100 pixels held inside the frame, and the percentage in
// blue below 45 and in white from 45 on.
TEST(ReadoutPanel, ProgressBarStaysInItsFrameAndSwitchesTheTextColourAt45) {
    const QRgb kBlue = qRgb(0, 0, 192);
    const QRect cell(4, 2, 102, 16);
    for (const std::uint16_t n : {0, 5, 44, 45, 50, 100, 120, 65436}) {
        SCOPED_TRACE(n);
        QImage picture(120, 20, QImage::Format_RGB32);
        picture.fill(qRgb(128, 128, 128));
        {
            QPainter dc(&picture);
            QFont font(QStringLiteral("System"));
            font.setPixelSize(11);
            dc.setFont(font);
            DrawProgressBar(dc, n, cell);
        }
        // Nothing outside the cell.
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (!cell.contains(x, y)) {
                    ASSERT_EQ(picture.pixel(x, y), qRgb(128, 128, 128)) << x << "," << y;
                }
            }
        }
        // The frame, whole.
        for (int x = cell.left(); x <= cell.right(); ++x) {
            EXPECT_EQ(picture.pixel(x, cell.top()), qRgb(0, 0, 0)) << x;
            EXPECT_EQ(picture.pixel(x, cell.bottom()), qRgb(0, 0, 0)) << x;
        }
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            EXPECT_EQ(picture.pixel(cell.left(), y), qRgb(0, 0, 0)) << y;
            EXPECT_EQ(picture.pixel(cell.right(), y), qRgb(0, 0, 0)) << y;
        }
        // The bar: blue from the frame on for its length (the text may lie over it),
        // white beyond, on the bar's bottom row, below any text.
        const int bar = std::min(100 * int{n} / 100, 100);
        const int y = cell.bottom() - 1;
        for (int i = 0; i < 100; ++i) {
            const QRgb pixel = picture.pixel(cell.left() + 1 + i, y);
            EXPECT_EQ(pixel, i < bar ? kBlue : qRgb(255, 255, 255)) << "column " << i;
        }
        // The percentage's colour (its edges may be smoothed): bluish pixels on the
        // white field below 45, light pixels on the bar from 45 on.
        bool bBlueOnWhite = false, bWhiteOnBar = false;
        for (int yy = cell.top() + 1; yy < cell.bottom() - 1; ++yy) {
            for (int i = 0; i < 100; ++i) {
                const QRgb pixel = picture.pixel(cell.left() + 1 + i, yy);
                bBlueOnWhite |= i >= bar && qRed(pixel) < 128 && qBlue(pixel) > qRed(pixel) + 60;
                bWhiteOnBar |= i < bar && qRed(pixel) > 128;
            }
        }
        EXPECT_EQ(bBlueOnWhite, n < 45);
        EXPECT_EQ(bWhiteOnBar, n >= 45);
    }
}

} // namespace
} // namespace wabrin
