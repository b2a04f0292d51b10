// A floor's pages: the requirement's map, the report's map, the maps per band and for the
// chosen channels, the before map and the comparison, channels with covered area and
// advice, and the notes. Each page's figures come from the floor's facts.
#include "coverage/MapArea.h"
#include "link/ChannelTable.h"
#include "mapview/MapPicture.h"
#include "report/ReportWriter.h"

#include <cmath>

namespace wabrin {
namespace {

// True when any channel in the floor's own digest has a frequency the selection selects, and false
// for a digest with no channels. It tells whether a band or a single channel has any data to map.
bool Measured(const FloorFacts& facts, const ChannelSelection& selection) {
    for (const ChannelSummary& c : facts.digest.channels)
        if (selection.Selects(c.frequency))
            return true;
    return false;
}

// "Point 3 (x 120, y 80)": the point's number, with its position when the report read its
// survey.
std::string PointPlace(const SurveyDigest* pDigest, int point) {
    std::string text = "Point " + std::to_string(point);
    // The position is added only when a digest is given and the number indexes its positions. A
    // null digest, a negative number or one past the end leaves just "Point N".
    if (pDigest && point >= 0 && static_cast<std::size_t>(point) < pDigest->positions.size()) {
        const auto [x, y] = pDigest->positions[static_cast<std::size_t>(point)];
        text += " (x " + std::to_string(x) + ", y " + std::to_string(y) + ")";
    }
    return text;
}

} // namespace

// Returns copies of the floor's map settings with only the selection changed. There are none
// without a mapped survey. The 2.4 GHz map comes first, then the 5 GHz map, then one map per entry
// of channelMaps in its order, so a repeated channel gives a repeated map. MakePictures and
// ExtraMapPages each call this, so for the same facts and options both see the same list.
std::vector<MapSettings> CReportWriter::ExtraMaps(const FloorFacts& facts) const {
    std::vector<MapSettings> maps;
    if (!facts.pMapped)
        return maps;
    // Per band, when the report maps every channel and the survey measured both bands (with
    // one band the map of all channels is that band's).
    if (facts.map.selection.GetKind() == ChannelSelection::Kind::All &&
        Measured(facts, ChannelSelection::Band24()) && Measured(facts, ChannelSelection::Band5()))
        for (const ChannelSelection band :
             {ChannelSelection::Band24(), ChannelSelection::Band5()}) {
            MapSettings map = facts.map;
            map.selection = band;
            maps.push_back(map);
        }
    // Without frequencyOf no channel number can become a frequency, so no channel maps are made. A
    // channel whose frequency is unknown is skipped. A channel that is known but not measured is
    // still listed, and its page says so.
    if (m_options.frequencyOf)
        for (const int channel : m_options.channelMaps)
            if (const std::optional<std::uint32_t> frequency = m_options.frequencyOf(channel)) {
                MapSettings map = facts.map;
                map.selection = ChannelSelection::Channel(*frequency);
                map.nChannel = channel;
                maps.push_back(map);
            }
    return maps;
}

// Uses the grid it is given. Without one it interpolates a grid from the samples over the plan's
// size and walls, and that grid lives in own only until the picture is made. The scale comes from
// the grid's values, the image is drawn over pagePlan and the points are marked on the same
// values.
FloorPicture CReportWriter::MapPicture(const FloorFacts& facts, const QImage& pagePlan,
                                       const MapSettings& map,
                                       const std::vector<PointSample>& samples,
                                       const CMapModel* pGrid) const {
    std::unique_ptr<CMapModel> own;
    if (!pGrid) {
        own = std::make_unique<CMapModel>(
            MapGridOnPlan(samples, map, facts.plan.width(), facts.plan.height(), facts.pWalls));
        pGrid = own.get();
    }
    const std::vector<double>& values = pGrid->Values();
    FloorPicture picture;
    picture.scale = MapScale(map, false, values);
    picture.picture =
        RenderFloorMapOver(pagePlan, facts.plan, values, pGrid->Size(), picture.scale);
    picture.points = MarkedPoints(samples, values, pGrid->Size(), map, false);
    return picture;
}

// Fills the floor's optional pictures in place. The requirement picture is made only when the
// project has a requirement. The main map reuses grids.grid. The before map and the comparison are
// made only when both a comparison grid and the floor's comparison exist. The requirement and
// comparison pictures are sized to grids.grid.
void CReportWriter::MakePictures(FloorFacts& facts, const QImage& pagePlan, const FloorGrids& grids,
                                 const GridComparison* pComparison) const {
    const GridSize& size = grids.grid.Size();
    if (m_project.requirement) {
        // Two colours: at or above the level, below it; the plan shows through where no
        // point lies within the radius.
        const std::vector<double>& values = grids.RequirementValues();
        // Cells with no value keep kNoValue. Every other cell becomes 1 or -1: with a level of -67
        // dBm, a cell at -67 gives 1 and a cell at -70 gives -1.
        std::vector<double> meets(values.size(), kNoValue);
        for (std::size_t i = 0; i < meets.size(); ++i)
            if (!std::isnan(values[i]))
                meets[i] = values[i] >= facts.level ? 1.0 : -1.0;
        FloorPicture& picture = facts.requirementPicture.emplace();
        // A diverging scale from -1 to 1 puts the two values at its two ends. RequirementPage
        // builds the same scale for its swatches, so their colours match the picture.
        picture.scale = CColourScale(CColourScale::Kind::Diverging, -1, 1, facts.map.opacity);
        picture.picture = RenderFloorMapOver(pagePlan, facts.plan, meets, size, picture.scale);
        picture.points = MarkedPoints(facts.digest.samples, meets, size, facts.map, true);
    }
    facts.mapPicture = MapPicture(facts, pagePlan, facts.map, facts.digest.samples, &grids.grid);
    if (pComparison && facts.comparison) {
        // No grid is passed, so MapPicture interpolates the before survey's samples itself.
        facts.beforePicture = MapPicture(facts, pagePlan, facts.map, facts.beforeDigest.samples);
        FloorPicture& picture = facts.comparisonPicture.emplace();
        picture.scale = MapScale(facts.map, true, pComparison->difference);
        picture.picture = RenderFloorMapOver(pagePlan, facts.plan, pComparison->difference, size,
                                             picture.scale, pComparison->unchanged);
        picture.points = MarkedPoints(facts.beforeDigest.samples, pComparison->difference, size,
                                      facts.map, true);
    }
    // The page plan is kept only when extra maps exist, because ExtraMapPages renders those
    // pictures later from facts.pagePlan.
    if (!ExtraMaps(facts).empty())
        facts.pagePlan = pagePlan;
}

// Draws the floor's pages in a fixed order: requirement, main map, extra maps, before map with
// comparison, channels, notes. A failed digest read in ExtraMapPages returns at once, leaving the
// later pages undrawn. pFloor must be set, and pBefore must be set whenever comparison is.
Status CReportWriter::FloorPages(CReportPages& pages, FloorFacts& facts) {
    const SiteFloor& floor = *facts.pFloor;
    if (m_project.requirement)
        RequirementPage(pages, facts);
    // The survey's name is added to the title only when a survey was mapped. With no picture,
    // MapPage still draws the legend and the scale bar.
    MapPage(pages, facts,
            floor.name + ": " + Title() +
                (facts.pMapped ? ", " + SurveyName(*facts.pMapped) : std::string()),
            facts.map, facts.mapPicture ? &*facts.mapPicture : nullptr);
    if (Status drawn = ExtraMapPages(pages, facts); !drawn)
        return drawn;
    if (facts.comparison) {
        MapPage(pages, facts, floor.name + ": " + Title() + ", " + SurveyName(*facts.pBefore),
                facts.map, facts.beforePicture ? &*facts.beforePicture : nullptr);
        ComparisonPage(pages, facts);
    }
    ChannelsPage(pages, facts);
    NotesPage(pages, facts);
    // A draft pass leaves every picture in place. After a pass that is not a draft, the images,
    // the page plan and the walls are released.
    if (!pages.IsDraft()) {
        // Drawn for good: the floor's pictures are in the document now.
        facts.requirementPicture.reset();
        facts.mapPicture.reset();
        facts.beforePicture.reset();
        facts.comparisonPicture.reset();
        facts.pagePlan = QImage();
        facts.pWalls.reset();
    }
    return {};
}

// Needs m_project.requirement to be set, since it is dereferenced. The text, the swatches and the
// scale bar are drawn even when no requirement picture was made.
void CReportWriter::RequirementPage(CReportPages& pages, const FloorFacts& facts) {
    const SiteFloor& floor = *facts.pFloor;
    const SiteRequirement& requirement = *m_project.requirement;
    Section(pages, floor.name + ": coverage requirement");
    const CoveredArea& area = facts.requirementArea;
    pages.Line("Required: " + RequirementText(requirement) + ", on the peak of " +
               SelectionName(facts.map) + ". Met on " + ShareText(area) +
               " of the mapped area: " + VerdictText(JudgeShare(area, requirement.sharePercent)) +
               ". " + CoveredText(area, facts.level, "dBm", floor.metresPerPixel) + ".");
    const QRect place = CReportPages::MapPlace(facts.plan);
    // This rebuilds the same scale as MakePictures with the same arguments, so the swatch colours
    // exist even without a picture. 1 is shown as "at or above" and -1 as "below".
    const CColourScale scale(CColourScale::Kind::Diverging, -1, 1, facts.map.opacity);
    if (const std::optional<FloorPicture>& picture = facts.requirementPicture)
        pages.Map(picture->picture, place, facts.plan, picture->points, picture->scale);
    const std::string level = Fixed(facts.level, 0) + " dBm";
    pages.Swatches({{QColor::fromRgb(scale.OpaqueColour(1)), "at or above " + level},
                    {QColor::fromRgb(scale.OpaqueColour(-1)), "below " + level},
                    {QColor(Qt::white), "no point within " + RadiusText(facts.map)}},
                   "Peak, " + SelectionName(facts.map) + ", against " + level, place);
    pages.ScaleBar(floor.metresPerPixel, place, facts.plan);
}

// The map is drawn only when a picture is given. Without one, the legend uses a scale built from
// no values, so the page keeps the same layout.
void CReportWriter::MapPage(CReportPages& pages, const FloorFacts& facts, const std::string& title,
                            const MapSettings& map, const FloorPicture* pPicture) {
    Section(pages, title);
    const QRect place = CReportPages::MapPlace(facts.plan);
    if (pPicture)
        pages.Map(pPicture->picture, place, facts.plan, pPicture->points, pPicture->scale);
    pages.LegendBar(pPicture ? pPicture->scale : MapScale(map, false, {}), MapTitle(map),
                    MapUnit(map), place);
    pages.ScaleBar(facts.pFloor->metresPerPixel, place, facts.plan);
}

// A map with nothing measured gets its section and one line instead of a map. Otherwise, in a pass
// that is not a draft, the mapped survey is read again for this map's selection and a picture is
// rendered over facts.pagePlan. That picture is dropped at the end of each turn. A draft pass
// draws the page without it. ExtraMaps is empty when no survey was mapped, so pMapped is set
// inside this loop.
Status CReportWriter::ExtraMapPages(CReportPages& pages, const FloorFacts& facts) {
    for (const MapSettings& map : ExtraMaps(facts)) {
        const std::string title =
            facts.pFloor->name + ": " + MapTitle(map) + ", " + SurveyName(*facts.pMapped);
        if (!Measured(facts, map.selection)) {
            Section(pages, title);
            pages.Line(NotMeasuredText(map, SurveyName(*facts.pMapped)));
            continue;
        }
        // Made here, once, as its page is drawn for good, and dropped after it.
        std::optional<FloorPicture> picture;
        if (!pages.IsDraft()) {
            SurveyDigest digest;
            if (Status read = Digest(*facts.pMapped, map, digest); !read)
                return read;
            picture = MapPicture(facts, facts.pagePlan, map, digest.samples);
        }
        MapPage(pages, facts, title, map, picture ? &*picture : nullptr);
    }
    return {};
}

// Two columns: channel occupancy on the left, ending 40 units before the middle, and the area
// table from the middle. The advice follows below both tables.
void CReportWriter::ChannelsPage(CReportPages& pages, const FloorFacts& facts) {
    const SiteFloor& floor = *facts.pFloor;
    Section(pages, floor.name + ": channels and coverage");
    const int half = pages.Content().width() / 2;
    const int top = pages.Y();
    pages.Heading("Channel occupancy (median of the points' peaks)");
    std::vector<std::vector<std::string>> channels{
        {"Channel", "Points", "Median (dBm)", "Occupancy (%)"}};
    for (const ChannelSummary& c : facts.digest.channels) {
        // A frequency with no channel number, where channelOf is missing or returns 0, is shown as
        // its MHz value with no decimals.
        const int channel = m_options.channelOf ? m_options.channelOf(c.frequency) : 0;
        channels.push_back(
            {channel ? std::to_string(channel) : Fixed(FrequencyMHz(c.frequency), 0) + " MHz",
             std::to_string(c.points), Fixed(c.medianPeakDbm, 1),
             Fixed(c.meanOccupancyPercent, 1)});
    }
    pages.Table(channels, 0, half - 40);
    const int page = pages.PageNumber();
    const int bottom = pages.Y();
    pages.SetColumn(half);
    // If the left table ran onto a new page, the right column starts at the top of that page
    // rather than at the old top.
    pages.SetY(page == pages.PageNumber() ? top : 0);
    AreaTable(pages, facts, half);
    pages.SetColumn(0);
    // The advice starts below the taller of the two columns.
    pages.SetY(std::max(bottom, pages.Y()));
    pages.Gap();
    pages.Heading("Channel advice");
    for (const std::string& line : AdviceLines(facts.advice))
        pages.Line(line);
}

// The share of the mapped area at or above each level: covered for a power, busy for
// occupancy (more is worse), and the sentence the collector's panel gives.
void CReportWriter::AreaTable(CReportPages& pages, const FloorFacts& facts, int x) {
    // Busy tables use kBusyLevels and covered tables use kCoveredLevels. levelAreas holds the
    // areas in the same order as those levels.
    const bool bBusy = m_options.map.metric == Metric::Occupancy;
    const std::optional<double> metresPerPixel = facts.pFloor->metresPerPixel;
    pages.Heading((bBusy ? "Busy area (" : "Covered area (") + Title() + ")");
    std::vector<std::vector<std::string>> rows{
        {bBusy ? "Busy at or above" : "At or above", "Share of mapped", "Area (m²)"}};
    const std::span<const double> levels =
        bBusy ? std::span<const double>(kBusyLevels) : std::span<const double>(kCoveredLevels);
    // Rows stop at the shorter of the level list and the area list.
    for (std::size_t i = 0; i < levels.size() && i < facts.levelAreas.size(); ++i) {
        const double level = levels[i];
        const CoveredArea& area = facts.levelAreas[i];
        // The area in m² is pixels times metres per pixel squared: 10000 pixels at 0.05 m per
        // pixel gives 25 m². A floor without a scale shows "no scale".
        rows.push_back({Fixed(level, 0) + " " + Unit(), Fixed(area.Percent(), 1) + " %",
                        metresPerPixel
                            ? Fixed(area.coveredPixels * *metresPerPixel * *metresPerPixel, 0)
                            : "no scale"});
    }
    // The width equals x; with x at half the content width, the table reaches the right edge.
    pages.Table(rows, x, x);
    // The panel sentence uses the second busy level, so kBusyLevels needs at least two entries.
    const double level = bBusy ? kBusyLevels[1] : kDefaultCoveredLevelDbm;
    pages.Line(CoveredText(facts.panelArea, level, Unit(), metresPerPixel));
}

// pAfter and pBefore must be set. Without a comparison picture, the legend falls back to a
// difference scale built from no values.
void CReportWriter::ComparisonPage(CReportPages& pages, const FloorFacts& facts) {
    const SiteFloor& floor = *facts.pFloor;
    const DifferenceUnit unit = DifferenceUnitOf(facts.map.metric);
    Section(pages, floor.name + ": " + facts.pAfter->label + " against " + facts.pBefore->label);
    pages.Line(SummaryLine(*facts.comparison));
    const QRect place = CReportPages::MapPlace(facts.plan);
    const std::optional<FloorPicture>& picture = facts.comparisonPicture;
    if (picture)
        pages.Map(picture->picture, place, facts.plan, picture->points, picture->scale);
    pages.LegendBar(picture ? picture->scale : MapScale(facts.map, true, {}),
                    Title() + ", " + facts.pAfter->label + " minus " + facts.pBefore->label,
                    unit.unit, place);
    pages.ScaleBar(floor.metresPerPixel, place, facts.plan);
}

// The section is skipped when the floor has no notes and no survey has point notes. Each survey
// with point notes gets a heading and one line per note, with a multi-line note joined by spaces.
void CReportWriter::NotesPage(CReportPages& pages, const FloorFacts& facts) {
    const SiteFloor& floor = *facts.pFloor;
    bool bPointNotes = false;
    for (const SiteSurvey& survey : floor.surveys)
        bPointNotes = bPointNotes || !survey.pointNotes.empty();
    if (floor.notes.empty() && !bPointNotes)
        return;
    Section(pages, floor.name + ": notes");
    if (!floor.notes.empty()) {
        for (const std::string& line : TextLines(floor.notes))
            pages.Line(line);
        pages.Gap();
    }
    for (const SiteSurvey& survey : floor.surveys) {
        if (survey.pointNotes.empty())
            continue;
        // The floor's two digests belong to the mapped and the before survey, matched by address.
        // Any other survey's points show their number only.
        const SurveyDigest* pDigest = &survey == facts.pMapped   ? &facts.digest
                                      : &survey == facts.pBefore ? &facts.beforeDigest
                                                                 : nullptr;
        pages.Heading("Points of " + SurveyName(survey));
        for (const SitePointNote& note : survey.pointNotes) {
            std::string text;
            for (const std::string& line : TextLines(note.note))
                text += (text.empty() ? "" : " ") + line;
            pages.Line(PointPlace(pDigest, note.point) + ": " + text);
        }
        pages.Gap();
    }
}

} // namespace wabrin
