// The site view's plan layer and its plan image: a paint that reuses the layer shows
// exactly what drawing everything afresh shows, a reading repaints only the panels, a
// refused picture changes nothing on the screen, and every picture depth reads into the
// plan image with the pixels the picture reader gives.
#include "ui/CollectorFixture.h"
#include "ui/PaintScene.h"

#include "bitmap/BitmapFile.h"
#include "plan/Encoder.h"
#include "plan/SitePlan.h"
#include "plan/SiteProjection.h"
#include "report/PlanImage.h"
#include "survey/SiteData.h"
#include "ui/Markers.h"
#include "ui/Notifier.h"
#include "ui/Panels.h"

#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <filesystem>
#include <fstream>

namespace wabrin::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Records the regions the viewport is asked to paint.
class CPaintRegions : public QObject {
public:
    // Union of every paint region the viewport received since the filter was installed.
    QRegion m_painted;
    // Returns false so each paint still reaches the viewport; the filter only observes.
    bool eventFilter(QObject*, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint)
            m_painted += static_cast<QPaintEvent*>(pEvent)->region();
        return false;
    }
};

// Fixture for the layer and plan-image tests; see ViewWithPoints and SetReadings.
class SiteViewLayers : public CollectorTest {
protected:
    // The collector without a board (nothing changes the readouts behind the test's
    // back), the sample plan and a data file of walked points.
    CSiteView& ViewWithPoints() {
        // The port is a path under the test directory, so Start opens no board and only
        // SetReadings changes the readouts.
        AppOptions options;
        options.strPort = m_dir.filePath("no-board").toStdString();
        Start(options);
        CSiteView& view = TapToSiteView();
        OpenProjection(SampleProjection());
        NewDataFile(DataPath());
        // Clears the prompts from opening the plan and file, so the later empty-list checks cover
        // only the test's own steps.
        m_prompts.m_messages.clear();
        CSiteData& data = *view.Session().Survey().DataInMemory();
        int x = view.Session().Survey().Plan().width() / 2,
            y = view.Session().Survey().Plan().height() / 2;
        // A fixed random walk of 300 points from the plan's middle, with x steps in -20..20 and y
        // steps in -18..18. Each point is clamped to 0..width and 0..height. maxPower is in
        // sixteenths of a dBm: i = 0 gives -320, which is -20 dBm, and the lowest is -109 dBm.
        for (int i = 0; i < 300; ++i) {
            _scandata point{};
            x += (i * 7919) % 41 - 20;
            y += (i * 104729) % 37 - 18;
            point.x = static_cast<std::uint16_t>(
                std::clamp(x, 0, view.Session().Survey().Plan().width()));
            point.y = static_cast<std::uint16_t>(
                std::clamp(y, 0, view.Session().Survey().Plan().height()));
            point.maxPower = static_cast<std::int16_t>(-16 * (20 + (i * 13) % 90));
            data.AppendPoint(point);
        }
        return view;
    }

    // Writes a running sweep under the state lock: 3 channels of 500 records, with nRecords of the
    // 1500 done. The range power is 32 sixteenths (2 dB) below power, so -800 gives -832.
    static void SetReadings(std::uint32_t frequency, std::int16_t power, std::uint16_t nRecords) {
        g_receiverState.WithLock([&](ReceiverState& state) {
            state.sweepRunning = true;
            state.channelCount = 3;
            state.recordsPerChannel = 500;
            state.recordCount = nRecords;
            state.currentFrequency = frequency;
            state.lastPower = power;
            state.lastRangePower = static_cast<std::int16_t>(power - 32);
        });
    }
};

// After each change and the events it posts, the shown frame must match a full render pixel for
// pixel. Where the layer should be kept, the render must also not rebuild it.
TEST_F(SiteViewLayers, TheKeptLayerShowsWhatAFullRenderShowsThroughEveryChange) {
    CSiteView& view = ViewWithPoints();
    struct Step {
        const char* name;
        std::function<void()> change;
        // True only for changes that touch the panels alone: the two readings and the end of the
        // sweep. 40 of 1500 records is under 3 %, and 700 of 1500 is about 47 %, past the 45 % the
        // step's name speaks of.
        bool bLayerKept;
    } steps[] = {
        {"first paint", [] {}, false},
        {"a reading", [] { SetReadings(48240, -50 * 16, 40); }, true},
        {"a reading with the bar past 45%", [] { SetReadings(48340, -80 * 16 - 5, 700); }, true},
        {"a new point",
         [&] {
             // A new point at the current centre, stored in plan coordinates.
             _scandata point{};
             point.x = static_cast<std::uint16_t>(g_plan.CentreX());
             point.y = static_cast<std::uint16_t>(g_plan.CentreY());
             point.maxPower = -25 * 16;
             view.Session().Survey().DataInMemory()->AppendPoint(point);
         },
         false},
        {"a deleted point",
         [&] { view.Session().Survey().DataInMemory()->m_listPoints[150].deleted = 1; }, false},
        {"zoom in", [&] { view.OnZoomIn(); }, false},
        {"scroll right", [&] { view.OnHScroll(5, g_plan.CentreX() + 37); }, false},
        {"scroll down", [&] { view.OnVScroll(5, g_plan.CentreY() + 23); }, false},
        {"the sweep ends",
         [] { g_receiverState.WithLock([](ReceiverState& s) { s.sweepRunning = false; }); }, true},
        {"zoom out twice", [&] { view.OnZoomOut(), view.OnZoomOut(); }, false},
        {"a smaller window", [&] { view.window()->resize(view.window()->size() - QSize(90, 70)); },
         false},
    };
    for (const Step& step : steps) {
        step.change();
        QCoreApplication::processEvents();
        // Counted before Render, so the comparison below sees only that render's builds.
        const int nBuilds = view.PlanLayerBuilds();
        const QImage shown = view.Render();
        EXPECT_EQ(DifferingPixels(shown, FullRender(view)), 0) << step.name;
        if (step.bLayerKept) {
            EXPECT_EQ(view.PlanLayerBuilds(), nBuilds) << step.name;
        }
    }
    EXPECT_TRUE(m_prompts.m_messages.empty());
}

// The first Render and processEvents flush pending paints before the filter goes on, so the
// recorded region comes only from the reading.
TEST_F(SiteViewLayers, AReadingRepaintsOnlyTheReadoutPanelAndTheStatusBand) {
    CSiteView& view = ViewWithPoints();
    view.Render();
    QCoreApplication::processEvents();
    CPaintRegions regions;
    view.viewport()->installEventFilter(&regions);
    const int nBuilds = view.PlanLayerBuilds();

    SetReadings(48240, -60 * 16, 10);
    // Posted rather than sent, so the view handles the notification from the event loop, and
    // WaitUntil waits for the resulting paint.
    QCoreApplication::postEvent(&view, new CBoardNotifyEvent(0));
    ASSERT_TRUE(WaitUntil([&] { return !regions.m_painted.isEmpty(); }));
    QCoreApplication::processEvents();

    const QSize client = view.ClientSize();
    // The top strip, kReadoutPanelHeight tall, and the bottom strip, kStatusBandHeight tall, both
    // full width. Any painted pixel outside them fails the test.
    const QRegion panels =
        QRegion(0, 0, client.width(), kReadoutPanelHeight) +
        QRegion(0, client.height() - kStatusBandHeight, client.width(), kStatusBandHeight);
    EXPECT_TRUE((regions.m_painted - panels).isEmpty());
    EXPECT_EQ(view.PlanLayerBuilds(), nBuilds);
    // -60 * 16 sixteenths shown as -60 dBm.
    EXPECT_TRUE(Contains(view.m_panelTexts, "Tot Pwr = -60 dBm"));
    // Removed before regions goes out of scope, while the viewport lives on.
    view.viewport()->removeEventFilter(&regions);
}

// Encodes the bitmap with EncodeStream and wraps it in a projection file. If encoding fails, the
// EXPECT records it and the result is empty bytes.
Bytes ProjectionOf(const Bytes& bitmap) {
    Result<Bytes> coded = EncodeStream(bitmap);
    EXPECT_TRUE(coded);
    return coded ? MakeProjectionFile({}, coded.value()) : Bytes{};
}

// A w by h 24-bit bitmap of one colour. The size_t product keeps w * h from being computed in int.
Bytes Bitmap24(int w, int h) {
    const std::vector<std::uint32_t> pixels(std::size_t(w) * h, 0xFF336699u);
    return MakeBitmap24(w, h, pixels.data());
}

// Each refused picture must produce exactly its one error message. It must leave the plan image,
// the projection name, the drawn view and the panel texts as they were. 65536 is one past the
// largest std::uint16_t, the type of a point's x and y.
TEST_F(SiteViewLayers, ARefusedPictureLeavesThePlanAndTheStatusBandAsTheyWere) {
    Bytes badDepth = Bitmap24(20, 10);
    // Offset 28 is the low byte of the BMP info header's bit count. 7 is no depth the format
    // defines.
    badDepth[28] = 7; // bits per pixel
    const struct Case {
        const char* name;
        Bytes bitmap;
        std::string message;
    } cases[] = {
        {"65536 wide", Bitmap24(65536, 1),
         "Error: 10: The picture is 65536 pixels or more wide or high; survey points on it could "
         "not be stored."},
        {"65536 high", Bitmap24(1, 65536),
         "Error: 10: The picture is 65536 pixels or more wide or high; survey points on it could "
         "not be stored."},
        {"7 bits per pixel", badDepth, "Error: 5: The picture's bits per pixel are not supported."},
    };
    CSiteView& view = ViewWithPoints();
    const QImage before = view.Render();
    const std::vector<std::string> texts = view.m_panelTexts;
    // cacheKey changes whenever the QImage is replaced or altered, so an equal key shows the plan
    // image was untouched.
    const qint64 planKey = view.Session().Survey().Plan().cacheKey();
    for (const Case& c : cases) {
        // Each case overwrites the same file before opening it.
        const std::string path = DataPath("refused.qpf");
        const Bytes file = ProjectionOf(c.bitmap);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        m_prompts.m_messages.clear();
        OpenProjection(path);
        EXPECT_EQ(m_prompts.m_messages, std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(view.Session().Survey().Plan().cacheKey(), planKey) << c.name;
        EXPECT_EQ(g_projection.FileName(), "sample.qpf") << c.name;
        EXPECT_EQ(DifferingPixels(view.Render(), before), 0) << c.name;
        EXPECT_EQ(view.m_panelTexts, texts) << c.name;
    }
}

// The bitmaps of tests/data/pictures (every depth, run-length codes, masks, top-down)
// into the plan image: the same pixels as the picture reader gives, 24-bit pictures in a
// 24-bit image.
TEST(PlanImage, EveryPictureReadsIntoThePlanImageWithTheReadersPixels) {
    // Counts the pictures checked, so an empty or missing directory cannot pass unnoticed; see the
    // check at the end.
    int nPictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(WABRIN_TEST_DATA "/pictures")) {
        if (entry.path().extension() != ".bmp")
            continue;
        QFile in(QString::fromStdString(entry.path().string()));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray data = in.readAll();
        const std::span<const std::uint8_t> file(
            reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
        // ReadPicture gives the reference pixels, and ReadPictureInfo the bit count that decides
        // what is expected of the plan image.
        const Result<Picture> read = ReadPicture(file);
        ASSERT_TRUE(read) << entry.path();
        const Picture& picture = read.value();
        const Result<PictureInfo> info = ReadPictureInfo(file);
        ASSERT_TRUE(info);
        const bool b24 = info->nBitCount == 24;
        QImage image;
        {
            // A 24-bit picture's bytes become the image's; the image outlives the vector.
            UnfilledBytes bytes(file.begin(), file.end());
            Result<QImage> planImage = ReadPlanImage(bytes);
            ASSERT_TRUE(planImage) << entry.path();
            image = std::move(planImage.value());
            // A 24-bit picture leaves the vector empty, its bytes now in the image. Any other
            // depth leaves it untouched.
            EXPECT_EQ(bytes.empty(), b24) << entry.path();
        }
        // BGR888 matches the byte order a 24-bit BMP stores. Every other depth is expanded to
        // RGB32.
        EXPECT_EQ(image.format(), b24 ? QImage::Format_BGR888 : QImage::Format_RGB32)
            << entry.path();
        ASSERT_EQ(image.size(), QSize(picture.nWidth, picture.nHeight)) << entry.path();
        // Painted as the view paints the plan, too.
        QImage painted(image.size(), QImage::Format_RGB32);
        {
            // The painter ends at the close of its block, so painted is complete before its pixels
            // are read.
            QPainter dc(&painted);
            dc.drawImage(0, 0, image);
        }
        // Mismatches in the plan image itself and after drawing it with QPainter, counted
        // separately so either fault shows.
        long nDiffer = 0;
        long nPaintedDiffer = 0;
        for (int y = 0; y < picture.nHeight; ++y)
            for (int x = 0; x < picture.nWidth; ++x) {
                // picture.pixels is row-major with the top row first, whatever row order the file
                // used.
                const QRgb expected = picture.pixels[std::size_t(y) * picture.nWidth + x];
                nDiffer += image.pixel(x, y) != expected;
                nPaintedDiffer += painted.pixel(x, y) != expected;
            }
        EXPECT_EQ(nDiffer, 0) << entry.path();
        EXPECT_EQ(nPaintedDiffer, 0) << entry.path();
        ++nPictures;
    }
    // More than 10 pictures must have been read, or the test fails.
    EXPECT_GT(nPictures, 10);
}

} // namespace
} // namespace wabrin::test
