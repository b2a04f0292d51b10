// The collector with --simulate --site: the tap that records a point tells the simulated
// board where the surveyor stands, and the stored sweep is what the site gives there.
#include "CollectorFixture.h"

#include "sim/SiteField.h"
#include "survey/SiteData.h"

#include <QFile>
#include <cmath>

namespace wabrin::test {
namespace {

// One access point on channel 1, always on air, no shadowing and no fading: every reading
// at a position is the same exact level.
constexpr const char* kSite = R"({
  "metresPerPixel": 0.02, "seed": 5, "noiseFloorDbm": -95,
  "propagation": {"shadowSigmaDb": 0, "fadingSigmaDb": 0},
  "accessPoints": [{"x": 4, "y": 4, "channel": 1, "txPowerDbm": 17, "duty": 1}],
  "walls": [{"from": [0, 8], "to": [30, 8], "attenuationDb": 10}]
})";

class SimulatedSiteTest : public CollectorTest {};

TEST_F(SimulatedSiteTest, EachRecordTapSweepsTheSiteWhereTheSurveyorStands) {
    const QString site = m_dir.filePath("site.json");
    QFile file(site);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kSite);
    file.close();
    AppOptions options = SimulatedBoard();
    options.strSite = site.toStdString();
    SelectChannels({0}); // channel 1
    Start(options);
    CSiteView& view = TapToSiteView();
    OpenProjection(SampleProjection());
    NewDataFile(DataPath());
    ASSERT_TRUE(view.Session().Survey().DataFileOpen());

    const Result<SiteModel> model = ParseSiteModel(kSite, "site");
    ASSERT_TRUE(model.ok());
    const CSiteField field(model.value());
    const QSize client = view.ClientSize();
    // Two taps: the first near the access point, the second beyond the wall.
    for (const QPoint tap : {QPoint(client.width() / 2 - 40, client.height() / 2 - 30),
                             QPoint(client.width() / 2 + 60, client.height() / 2 + 80)}) {
        const int before = view.Session().Survey().Data()->GetPointCount();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, tap);
        ASSERT_TRUE(WaitUntil(
            [&] { return view.Session().Survey().Data()->GetPointCount() == before + 1; }));
        const _scandata point =
            view.Session().Survey().Data()->GetPointAt(static_cast<std::uint16_t>(before));
        const std::vector<CSiteField::Contribution> at = field.Contributions(
            field.ReceivedMw(field.Metres(point.x), field.Metres(point.y)), 48240);
        ASSERT_EQ(at.size(), 1u);
        const double expected = 10 * std::log10(field.NoiseMw() + at[0].mw);
        EXPECT_NEAR(point.maxPower / 16.0, expected, 1.0 / 16) << point.x << "," << point.y;
    }
    // The two points differ by what the site says, the wall included.
    const _scandata nearPoint = view.Session().Survey().Data()->GetPointAt(0);
    const _scandata farPoint = view.Session().Survey().Data()->GetPointAt(1);
    EXPECT_NE(nearPoint.maxPower, farPoint.maxPower);
}

} // namespace
} // namespace wabrin::test
