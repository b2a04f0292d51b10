#include "report/Report.h"

#include "coverage/Compare.h"
#include "coverage/MapArea.h"
#include "coverage/Significance.h"
#include "link/ChannelTable.h"
#include "mapview/MapPicture.h"
#include "platform/Prompts.h"
#include "platform/ReplaceFile.h"
#include "report/FloorDigest.h"
#include "report/PdfDate.h"
#include "report/PlanImage.h"
#include "report/ReportPages.h"
#include "site/SiteProject.h"
#include "site/SiteScale.h"

#include <QBuffer>
#include <cstdio>

namespace wabrin {
namespace {

std::string Fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

std::string Unit(const ReportOptions& options) {
    return MetricUnit(options.map.metric);
}


const SiteSurvey* Labelled(const SiteFloor& floor, const char* label) {
    for (const SiteSurvey& s : floor.surveys)
        if (s.label == label)
            return &s;
    return nullptr;
}

std::string SurveyName(const SiteSurvey& survey) {
    return survey.label.empty() ? survey.path : survey.label + " (" + survey.path + ")";
}

struct CoverSurvey {
    std::string floor;
    std::string name;
    std::size_t nPoints = 0;
    std::optional<PointTime> first, last;
};

class CReportWriter {
public:
    CReportWriter(std::string projectPath, const SiteProject& project, const ReportOptions& options,
                  const ReportRun& run)
        : m_strProject(std::move(projectPath)), m_project(project), m_options(options),
          m_run(run) {}

    bool Write(const std::string& pdfPath) {
        int nDone = 0;
        const int nSteps = ReportSteps(m_project);
        const auto step = [&] { return !m_run.progress || m_run.progress(++nDone, nSteps); };
        std::vector<CoverSurvey> cover;
        std::optional<PointTime> latest;
        for (const SiteFloor& floor : m_project.floors)
            for (const SiteSurvey& survey : floor.surveys) {
                SurveyDigest digest;
                if (!Digest(survey, digest) || !step())
                    return false;
                cover.push_back({floor.name, SurveyName(survey), digest.samples.size(),
                                 digest.first, digest.last});
                if (digest.last && (!latest || EarlierThan(*latest, *digest.last)))
                    latest = digest.last;
            }

        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            CReportPages pages(&buffer, "Site report: " + m_project.name);
            if (!pages.IsOpen())
                return Show(Refusal("write", pdfPath, "the PDF writer did not start"));
            CoverPage(pages, cover);
            for (const SiteFloor& floor : m_project.floors)
                if (!FloorPages(pages, floor) || !step())
                    return false;
            pages.Finish();
        }
        QByteArray pdf = buffer.data();
        // The stamp is the newest point's time, so the same project gives the same bytes.
        const PointTime t = latest.value_or(PointTime{1, 1, 0, 0, 0, 0});
        SetPdfCreationDate(pdf, t.FullYear(), t.month, t.day, t.hour, t.minute, t.second);
        if (m_run.progress && !m_run.progress(nDone, nSteps))
            return false; // stopped: the target stays as it was
        const Status written = ReplaceFileWith(
            pdfPath, std::span(reinterpret_cast<const std::uint8_t*>(pdf.constData()),
                               static_cast<std::size_t>(pdf.size())));
        return written || Show(written.error());
    }

private:
    bool Show(const Failure& failure) const {
        (m_run.fail ? m_run.fail : ShowFailure)(failure);
        return false;
    }

    bool LoadPlan(const std::string& path, QImage& plan) const {
        Result<QImage> read = ReadPlan(path);
        if (!read) {
            const Failure& failure = read.error();
            // A picture's fault is shown as the collector's Open Projection shows it.
            return failure.code ? Show(Verdict(path, PictureFaultText(failure), failure.code))
                                : Show(failure);
        }
        plan = std::move(read.value());
        return true;
    }

    bool Digest(const SiteSurvey& survey, SurveyDigest& digest) const {
        const Status read =
            DigestSurvey(ResolveSitePath(m_strProject, survey.path), m_options.map.metric,
                         m_options.map.selection, m_options.map.threshold, digest);
        return read || Show(read.error());
    }

    std::string Title() const { return MapTitle(m_options.map); }

    void CoverPage(CReportPages& pages, const std::vector<CoverSurvey>& cover) {
        pages.NewPage();
        pages.Title("Site report: " + m_project.name);
        pages.Line("Floors: " + std::to_string(m_project.floors.size()));
        pages.Line("Map: " + Title());
        pages.Gap();
        for (const SiteFloor& floor : m_project.floors) {
            pages.Heading(floor.name);
            const MapSettings map = FloorMap(floor);
            pages.Line("Plan: " + floor.projection + "; scale: " +
                       (floor.metresPerPixel ? Fixed(*floor.metresPerPixel, 4) + " m per pixel"
                                             : std::string("not set")) +
                       "; interpolated within " + RadiusText(map) + " on a grid of " +
                       CellText(map));
            std::vector<std::vector<std::string>> rows{
                {"Survey", "Points", "First point", "Last point"}};
            for (const CoverSurvey& s : cover)
                if (s.floor == floor.name)
                    rows.push_back({s.name, std::to_string(s.nPoints),
                                    s.first ? DateText(*s.first) : "unknown",
                                    s.last ? DateText(*s.last) : "unknown"});
            pages.Table(rows, 0, pages.Content().width());
            pages.Gap();
        }
    }

    // The map of a floor: the radius and the cell in metres where the floor has a scale.
    MapSettings FloorMap(const SiteFloor& floor) const {
        MapSettings map = m_options.map;
        map.metresPerPixel = floor.metresPerPixel;
        return map;
    }

    bool FloorPages(CReportPages& pages, const SiteFloor& floor) {
        const MapSettings map = FloorMap(floor);
        if (const std::string problem = map.Problem(); !problem.empty()) {
            return Show(Failure{{}, {}, 0, floor.name + ": " + problem + ", and this floor has none."});
        }
        const SiteSurvey* pSurvey = MappedSurvey(floor);
        QImage plan;
        if (!LoadPlan(ResolveSitePath(m_strProject, floor.projection), plan))
            return false;
        const QSize planSize = plan.size();
        SurveyDigest digest;
        if (pSurvey && !Digest(*pSurvey, digest))
            return false;
        const CMapModel grid = MapGridOnPlan(digest.samples, map, plan.width(), plan.height());

        // The map.
        pages.NewPage();
        pages.Title(floor.name + (pSurvey ? ": " + SurveyName(*pSurvey) : std::string()));
        const QRect place = CReportPages::MapPlace(planSize);
        {
            const CColourScale scale = MapScale(map, false, grid.Values());
            pages.Map(RenderFloorMap(plan, grid.Values(), grid.Size(), scale,
                                     CReportPages::MapPixels(place)),
                      place, planSize,
                      MarkedPoints(digest.samples, grid.Values(), grid.Size(), map, false), scale);
            pages.LegendBar(scale, Title(), Unit(m_options), place);
            pages.ScaleBar(floor.metresPerPixel, place, planSize);
        }

        // Channels, covered area and advice.
        pages.NewPage();
        pages.Title(floor.name + ": channels and coverage");
        const int half = pages.Content().width() / 2;
        const int top = pages.Y();
        pages.Heading("Channel occupancy (median of the points' peaks)");
        std::vector<std::vector<std::string>> channels{
            {"Channel", "Points", "Median (dBm)", "Occupancy (%)"}};
        for (const ChannelSummary& c : digest.channels) {
            const int channel = m_options.channelOf ? m_options.channelOf(c.frequency) : 0;
            channels.push_back(
                {channel ? std::to_string(channel) : Fixed(FrequencyMHz(c.frequency), 0) + " MHz",
                 std::to_string(c.points), Fixed(c.medianPeakDbm, 1),
                 Fixed(c.meanOccupancyPercent, 1)});
        }
        pages.Table(channels, 0, half - 40);
        pages.SetColumn(half);
        pages.SetY(top);
        AreaTable(pages, grid, planSize, floor.metresPerPixel, half);
        pages.Gap();
        pages.Heading("Channel advice");
        AdviceOptions adviceOptions = m_options.advice;
        adviceOptions.thresholdDbm = m_options.map.threshold;
        const ChannelAdvice advice =
            AdviseChannels(digest.channels,
                           m_options.channelOf
                               ? m_options.channelOf
                               : std::function<int(std::uint32_t)>([](std::uint32_t) { return 0; }),
                           adviceOptions);
        for (const std::string& line : AdviceLines(advice))
            pages.Line(line);
        const std::vector<PointSample> samples = std::move(digest.samples);
        digest = {};

        // Before and after (the after survey is the one mapped).
        const SiteSurvey* pBefore = Labelled(floor, "before");
        const SiteSurvey* pAfter = Labelled(floor, "after");
        if (pBefore && pAfter)
            return ComparisonPage(pages, floor, *pBefore, *pAfter, plan, grid, samples, map);
        return true;
    }

    // The share of the mapped area at or above each level: covered for a power, busy for
    // occupancy (more is worse), and the sentence the collector's panel gives.
    void AreaTable(CReportPages& pages, const CMapModel& grid, QSize plan,
                   std::optional<double> metresPerPixel, int x) {
        const bool bBusy = m_options.map.metric == Metric::Occupancy;
        pages.Heading((bBusy ? "Busy area (" : "Covered area (") + Title() + ")");
        std::vector<std::vector<std::string>> rows{
            {bBusy ? "Busy at or above" : "At or above", "Share of mapped", "Area (m²)"}};
        const std::span<const double> levels =
            bBusy ? std::span<const double>(kBusyLevels) : std::span<const double>(kCoveredLevels);
        for (double level : levels) {
            const CoveredArea area =
                CoveredAreaOf(grid.Values(), grid.Size(), level, plan.width(), plan.height());
            rows.push_back(
                {Fixed(level, 0) + " " + Unit(m_options), Fixed(area.Percent(), 1) + " %",
                 metresPerPixel ? Fixed(area.coveredPixels * *metresPerPixel * *metresPerPixel, 0)
                                : "no scale"});
        }
        pages.Table(rows, x, x);
        const double level = bBusy ? kBusyLevels[1] : kDefaultCoveredLevelDbm;
        pages.Line(CoveredText(
            CoveredAreaOf(grid.Values(), grid.Size(), level, plan.width(), plan.height()), level,
            Unit(m_options), metresPerPixel));
    }

    bool ComparisonPage(CReportPages& pages, const SiteFloor& floor, const SiteSurvey& before,
                        const SiteSurvey& after, const QImage& plan, const CMapModel& afterGrid,
                        const std::vector<PointSample>& afterSamples, const MapSettings& map) {
        SurveyDigest digest;
        if (!Digest(before, digest))
            return false;
        const DifferenceUnit unit = DifferenceUnitOf(map.metric);
        const GridComparison comparison =
            CompareGrids(GridOfSamples(afterSamples, afterGrid.Size(), afterGrid.Radius()),
                         afterSamples,
                         GridOfSamples(digest.samples, afterGrid.Size(), afterGrid.Radius()),
                         digest.samples, unit);
        const std::vector<double>& difference = comparison.difference;
        pages.NewPage();
        pages.Title(floor.name + ": " + after.label + " against " + before.label);
        pages.Line(SummaryLine(comparison.summary));
        const QRect place = CReportPages::MapPlace(plan.size());
        const CColourScale scale = MapScale(map, true, difference);
        pages.Map(RenderFloorMap(plan, difference, afterGrid.Size(), scale,
                                 CReportPages::MapPixels(place), comparison.unchanged),
                  place, plan.size(),
                  MarkedPoints(digest.samples, difference, afterGrid.Size(), map, true), scale);
        pages.LegendBar(scale, Title() + ", " + after.label + " minus " + before.label, unit.unit,
                        place);
        pages.ScaleBar(floor.metresPerPixel, place, plan.size());
        return true;
    }

    std::string m_strProject;
    const SiteProject& m_project;
    const ReportOptions& m_options;
    const ReportRun& m_run;
};

} // namespace

int ReportSteps(const SiteProject& project) {
    int n = 0;
    for (const SiteFloor& floor : project.floors)
        n += 1 + static_cast<int>(floor.surveys.size());
    return n;
}

bool WriteSiteReport(const std::string& projectPath, const ReportOptions& options,
                     const std::string& pdfPath, const ReportRun& run) {
    Result<SiteProject> project = ReadSiteProject(projectPath);
    if (!project) {
        (run.fail ? run.fail : ShowFailure)(project.error());
        return false;
    }
    return CReportWriter(projectPath, project.value(), options, run).Write(pdfPath);
}

} // namespace wabrin
