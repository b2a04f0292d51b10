// CReportWriter: the report's parts in order. Report.cpp gathers the figures and runs the
// passes (two drafts that find where each section's page falls, then the report drawn for
// good); ReportFront.cpp draws the cover, the contents and the summary; ReportFloor.cpp a
// floor's pages.
#pragma once

#include "report/FloorFacts.h"
#include "report/Report.h"
#include "report/ReportPages.h"

#include <QImage>
#include <optional>
#include <string>
#include <vector>

namespace wabrin {

struct CoverSurvey {
    std::string floor;
    std::string name;
    std::size_t nPoints = 0;
    std::optional<PointTime> first, last;
    std::vector<std::uint32_t> frequencies;
};

// An entry of the contents: a section's title and the page it starts on.
struct ContentsEntry {
    std::string title;
    int page = 0;
};

class CReportWriter {
public:
    CReportWriter(std::string projectPath, const SiteProject& project, const ReportOptions& options,
                  const ReportRun& run)
        : m_strProject(std::move(projectPath)), m_project(project), m_options(options), m_run(run) {
    }

    Result<ReportEnd> Write(const std::string& pdfPath);

private:
    // Counts a step done; false, with m_bStopped, when run.progress stops the report.
    bool Step();
    Status Digest(const SiteSurvey& survey, SurveyDigest& digest) const;
    Status Digest(const SiteSurvey& survey, const MapSettings& map, SurveyDigest& digest) const;
    Result<QImage> LoadPlan(const std::string& path) const;
    Status LoadLogo();
    // Stops early, with m_bStopped, when run.progress says so.
    Status GatherCover();
    Status GatherFloor(const SiteFloor& floor, FloorFacts& facts) const;
    FloorGrids GridsOf(const FloorFacts& facts) const;
    // After minus before on the after map's grid; the floor must have both.
    GridComparison ComparisonOf(const FloorFacts& facts, const CMapModel& after) const;
    // The maps a floor has pages of besides the requirement's, its own and the comparison's:
    // per band, and for the chosen channels.
    std::vector<MapSettings> ExtraMaps(const FloorFacts& facts) const;
    MapSettings FloorMap(const SiteFloor& floor) const;
    std::string Title() const { return MapTitle(m_options.map); }
    std::string Unit() const { return MetricUnit(m_options.map.metric); }

    // The whole document on pages; stops early, with m_bStopped, when run.progress says so.
    Status Draw(CReportPages& pages);
    void Section(CReportPages& pages, const std::string& title);

    // ReportFront.cpp
    void CoverPage(CReportPages& pages);
    void ContentsPages(CReportPages& pages);
    void SummaryPages(CReportPages& pages);
    // ReportFloor.cpp
    // The floor's pictures (FloorFacts), made from its plan at the page's size and its grids.
    void MakePictures(FloorFacts& facts, const QImage& pagePlan, const FloorGrids& grids,
                      const GridComparison* pComparison) const;
    // The picture of a map of the samples on the floor; its grid is made here unless given.
    FloorPicture MapPicture(const FloorFacts& facts, const QImage& pagePlan, const MapSettings& map,
                            const std::vector<PointSample>& samples,
                            const CMapModel* pGrid = nullptr) const;
    // A draft is drawn without the pictures; the pictures go once their pages are drawn.
    Status FloorPages(CReportPages& pages, FloorFacts& facts);
    void RequirementPage(CReportPages& pages, const FloorFacts& facts);
    void MapPage(CReportPages& pages, const FloorFacts& facts, const std::string& title,
                 const MapSettings& map, const FloorPicture* pPicture);
    Status ExtraMapPages(CReportPages& pages, const FloorFacts& facts);
    void ChannelsPage(CReportPages& pages, const FloorFacts& facts);
    void AreaTable(CReportPages& pages, const FloorFacts& facts, int x);
    void ComparisonPage(CReportPages& pages, const FloorFacts& facts);
    void NotesPage(CReportPages& pages, const FloorFacts& facts);

    std::string m_strProject;
    const SiteProject& m_project;
    const ReportOptions& m_options;
    const ReportRun& m_run;
    int m_nDone = 0;
    int m_nSteps = 0;
    bool m_bStopped = false; // by run.progress: nothing more is done, and no failure
    std::string m_strDate; // the report's date
    QImage m_logo;
    std::vector<CoverSurvey> m_cover;
    std::optional<PointTime> m_first, m_last; // of every point of every survey
    std::vector<FloorFacts> m_floors;
    // The sections as drawn, and those of the last draft (with their pages) for the
    // contents; the pages of the last draft.
    std::vector<ContentsEntry> m_sections;
    std::vector<ContentsEntry> m_contents;
    int m_nPages = 0;
};

} // namespace wabrin
