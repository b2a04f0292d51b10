#include "report/Report.h"

#include "coverage/Compare.h"
#include "coverage/MapArea.h"
#include "coverage/Significance.h"
#include "mapview/MapPicture.h"
#include "mapview/PlanWalls.h"
#include "platform/PosixFile.h"
#include "platform/ReplaceFile.h"
#include "report/PdfDate.h"
#include "report/PlanImage.h"
#include "report/ReportWriter.h"
#include "site/SiteProject.h"

#include <QBuffer>
#include <QDate>
#include <QImageReader>

namespace wabrin {
namespace {

// A logo is a small picture: larger files and pictures are refused before they are read.
constexpr std::size_t kMaxLogoBytes = 8 * 1024 * 1024;
constexpr int kMaxLogoSide = 4096;

} // namespace

bool CReportWriter::Step() {
    m_bStopped = m_bStopped || (m_run.progress && !m_run.progress(++m_nDone, m_nSteps));
    return !m_bStopped;
}

Result<QImage> CReportWriter::LoadPlan(const std::string& path) const {
    Result<QImage> read = ReadPlan(path);
    // A picture's fault is told as the collector's Open Projection tells it.
    if (!read && read.error().code)
        return Verdict(path, PictureFaultText(read.error()), read.error().code);
    return read;
}

// The logo comes from outside like a plan: a regular file of a bounded size, a picture
// whose size is checked before its pixels are read.
Status CReportWriter::LoadLogo() {
    if (m_project.logo.empty())
        return {};
    const std::string path = ResolveSitePath(m_strProject, m_project.logo);
    const Result<std::string> bytes = ReadSmallFile(path, kMaxLogoBytes, "a logo");
    if (!bytes)
        return bytes.error();
    QByteArray data = QByteArray::fromStdString(bytes.value());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxLogoSide || size.height() > kMaxLogoSide))
        return Refusal("read", path,
                       "the logo is larger than " + std::to_string(kMaxLogoSide) +
                           " pixels across or down");
    if (!reader.read(&m_logo) || m_logo.isNull() || m_logo.width() > kMaxLogoSide ||
        m_logo.height() > kMaxLogoSide)
        return Refusal("read", path, "not a picture the report can show (PNG, JPEG, BMP)");
    return {};
}

Status CReportWriter::Digest(const SiteSurvey& survey, SurveyDigest& digest) const {
    return Digest(survey, m_options.map, digest);
}

Status CReportWriter::Digest(const SiteSurvey& survey, const MapSettings& map,
                             SurveyDigest& digest) const {
    return DigestSurvey(ResolveSitePath(m_strProject, survey.path), map.metric, map.selection,
                        map.threshold, digest);
}

// The map of a floor: the radius and the cell in metres where the floor has a scale.
MapSettings CReportWriter::FloorMap(const SiteFloor& floor) const {
    MapSettings map = m_options.map;
    map.metresPerPixel = floor.metresPerPixel;
    return map;
}

Status CReportWriter::GatherCover() {
    for (const SiteFloor& floor : m_project.floors)
        for (const SiteSurvey& survey : floor.surveys) {
            SurveyDigest digest;
            if (Status read = Digest(survey, digest); !read)
                return read;
            if (!Step())
                return {};
            CoverSurvey entry{floor.name,   SurveyName(survey), digest.livePoints,
                              digest.first, digest.last,        {}};
            for (const ChannelSummary& c : digest.channels)
                entry.frequencies.push_back(c.frequency);
            m_cover.push_back(std::move(entry));
            if (digest.first && (!m_first || EarlierThan(*digest.first, *m_first)))
                m_first = digest.first;
            if (digest.last && (!m_last || EarlierThan(*m_last, *digest.last)))
                m_last = digest.last;
        }
    return {};
}

Status CReportWriter::GatherFloor(const SiteFloor& floor, FloorFacts& facts) const {
    facts.pFloor = &floor;
    facts.map = FloorMap(floor);
    if (const std::string problem = facts.map.Problem(); !problem.empty())
        return Failure{{}, {}, 0, floor.name + ": " + problem + ", and this floor has none."};
    // The plan is read once, kept at the page's size for the pictures, and dropped.
    QImage pagePlan;
    {
        const Result<QImage> plan = LoadPlan(ResolveSitePath(m_strProject, floor.projection));
        if (!plan)
            return plan.error();
        facts.plan = plan->size();
        if (MapReadsWalls(facts.map)) // as the collector and the tool map it
            facts.pWalls = WallsOfPlan(plan.value());
        pagePlan =
            ScaledPlan(plan.value(), CReportPages::MapPixels(CReportPages::MapPlace(facts.plan)));
    }
    facts.pMapped = MappedSurvey(floor);
    if (facts.pMapped)
        if (Status read = Digest(*facts.pMapped, facts.map, facts.digest); !read)
            return read;
    // The requirement is a signal level: it is checked on the peak of the report's
    // channels, the strongest each point received (the report's own map when it is one).
    facts.level = m_project.requirement ? m_project.requirement->levelDbm : kDefaultCoveredLevelDbm;
    if (facts.map.metric != Metric::Peak && facts.pMapped) {
        MapSettings peak = facts.map;
        peak.metric = Metric::Peak;
        SurveyDigest digest;
        if (Status read = Digest(*facts.pMapped, peak, digest); !read)
            return read;
        facts.peakSamples = std::move(digest.samples);
    }
    facts.pBefore = LabelledSurvey(floor, "before");
    facts.pAfter = LabelledSurvey(floor, "after");
    if (facts.pBefore && facts.pAfter)
        if (Status read = Digest(*facts.pBefore, facts.map, facts.beforeDigest); !read)
            return read;

    // The figures and the pictures, from the grids made here and dropped before the next
    // floor.
    const FloorGrids grids = GridsOf(facts);
    const int width = facts.plan.width(), height = facts.plan.height();
    facts.requirementArea =
        CoveredAreaOf(grids.RequirementValues(), grids.grid.Size(), facts.level, width, height);
    const bool bBusy = facts.map.metric == Metric::Occupancy;
    // The table's levels and the panel's sentence's, from one pass over the grid.
    std::vector<double> levels(bBusy ? std::begin(kBusyLevels) : std::begin(kCoveredLevels),
                               bBusy ? std::end(kBusyLevels) : std::end(kCoveredLevels));
    levels.push_back(bBusy ? kBusyLevels[1] : kDefaultCoveredLevelDbm);
    facts.levelAreas =
        CoveredAreasOf(grids.grid.Values(), grids.grid.Size(), levels, width, height);
    facts.panelArea = facts.levelAreas.back();
    facts.levelAreas.pop_back();
    std::optional<GridComparison> comparison;
    if (facts.pBefore && facts.pAfter) {
        comparison.emplace(ComparisonOf(facts, grids.grid));
        facts.comparison = comparison->summary;
    }

    AdviceOptions adviceOptions = m_options.advice;
    adviceOptions.thresholdDbm = m_options.map.threshold;
    facts.advice = AdviseChannels(
        facts.digest.channels,
        m_options.channelOf ? m_options.channelOf
                            : std::function<int(std::uint32_t)>([](std::uint32_t) { return 0; }),
        adviceOptions);
    MakePictures(facts, pagePlan, grids, comparison ? &*comparison : nullptr);
    return {};
}

FloorGrids CReportWriter::GridsOf(const FloorFacts& facts) const {
    const int width = facts.plan.width(), height = facts.plan.height();
    FloorGrids grids{MapGridOnPlan(facts.digest.samples, facts.map, width, height, facts.pWalls),
                     {}};
    if (facts.map.metric != Metric::Peak) {
        MapSettings peak = facts.map;
        peak.metric = Metric::Peak;
        grids.peakValues =
            MapGridOnPlan(facts.peakSamples, peak, width, height, facts.pWalls).Values();
    }
    return grids;
}

GridComparison CReportWriter::ComparisonOf(const FloorFacts& facts, const CMapModel& after) const {
    // In bands, without either survey's Shepard grid or errors at full size: the report
    // draws the difference once and never updates it.
    return CompareSamples(facts.digest.samples, facts.beforeDigest.samples, after.Size(),
                          after.Radius(), DifferenceUnitOf(facts.map.metric));
}

void CReportWriter::Section(CReportPages& pages, const std::string& title) {
    pages.NewPage();
    m_sections.push_back({title, pages.PageNumber()});
    pages.Title(title);
}

Status CReportWriter::Draw(CReportPages& pages) {
    m_sections.clear();
    CoverPage(pages);
    ContentsPages(pages);
    SummaryPages(pages);
    for (FloorFacts& facts : m_floors) {
        if (Status drawn = FloorPages(pages, facts); !drawn)
            return drawn;
        if (!pages.IsDraft() && !Step())
            return {};
    }
    pages.Finish();
    return {};
}

Result<ReportEnd> CReportWriter::Write(const std::string& pdfPath) {
    m_nSteps = ReportSteps(m_project);
    m_strDate = !m_options.reportDate.empty()
                    ? m_options.reportDate
                    : QDate::currentDate().toString(Qt::ISODate).toStdString();
    if (Status logo = LoadLogo(); !logo)
        return logo.error();
    if (Status cover = GatherCover(); !cover)
        return cover.error();
    if (m_bStopped)
        return ReportEnd::Stopped;
    m_floors.resize(m_project.floors.size());
    for (std::size_t i = 0; i < m_project.floors.size(); ++i) {
        if (Status gathered = GatherFloor(m_project.floors[i], m_floors[i]); !gathered)
            return gathered.error();
        if (!Step())
            return ReportEnd::Stopped;
    }

    const std::string title = "Site survey report: " + m_project.name;
    const std::string footer =
        title + (m_project.client.empty() ? std::string() : " for " + m_project.client);
    // Two drafts without pictures: the first names the sections, the second (with the
    // contents as long as they will be) finds their pages; then the report itself.
    for (int draft = 0; draft < 2; ++draft) {
        QBuffer scratch;
        scratch.open(QIODevice::WriteOnly);
        CReportPages pages(&scratch, title, footer, 0, true);
        if (!pages.IsOpen())
            return Refusal("write", pdfPath, "the PDF writer did not start");
        if (Status drawn = Draw(pages); !drawn)
            return drawn.error();
        m_contents = m_sections;
        m_nPages = pages.PageNumber();
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CReportPages pages(&buffer, title, footer, m_nPages);
        if (!pages.IsOpen())
            return Refusal("write", pdfPath, "the PDF writer did not start");
        if (Status drawn = Draw(pages); !drawn)
            return drawn.error();
        if (m_bStopped)
            return ReportEnd::Stopped;
    }
    QByteArray pdf = buffer.data();
    // The stamp is the newest point's time, so the same project gives the same bytes.
    const PointTime t = m_last.value_or(PointTime{1, 1, 0, 0, 0, 0});
    SetPdfCreationDate(pdf, t.FullYear(), t.month, t.day, t.hour, t.minute, t.second);
    if (m_run.progress && !m_run.progress(m_nDone, m_nSteps))
        return ReportEnd::Stopped; // the target stays as it was
    const Status written =
        ReplaceFileWith(pdfPath, std::span(reinterpret_cast<const std::uint8_t*>(pdf.constData()),
                                           static_cast<std::size_t>(pdf.size())));
    if (!written)
        return written.error();
    return ReportEnd::Written;
}

int ReportSteps(const SiteProject& project) {
    int n = 0;
    for (const SiteFloor& floor : project.floors)
        n += 2 + static_cast<int>(floor.surveys.size());
    return n;
}

Result<ReportEnd> WriteSiteReport(const std::string& projectPath, const ReportOptions& options,
                                  const std::string& pdfPath, const ReportRun& run) {
    Result<SiteProject> project = ReadSiteProject(projectPath);
    if (!project)
        return project.error();
    return CReportWriter(projectPath, project.value(), options, run).Write(pdfPath);
}

} // namespace wabrin
