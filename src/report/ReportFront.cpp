// The report's front: the cover, the contents and the summary of every floor against the
// coverage requirement, with the floors' plans and surveys and the project's notes.
#include "coverage/MapArea.h"
#include "link/ChannelTable.h"
#include "platform/PosixFile.h"
#include "report/ReportWriter.h"

#include <algorithm>
#include <set>

namespace wabrin {
namespace {

// "Label: text" for a detail that is set, its further lines indented; nothing otherwise.
void Detail(CReportPages& pages, const std::string& label, const std::string& text) {
    const std::vector<std::string> lines = TextLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i)
        pages.Line(i == 0 ? label + ": " + lines[i] : "    " + lines[i]);
}

// The same rule as the channel table: the channel number when channelOf gives a nonzero one,
// otherwise the frequency in MHz.
std::string ChannelName(const ReportOptions& options, std::uint32_t frequency) {
    const int channel = options.channelOf ? options.channelOf(frequency) : 0;
    return channel ? std::to_string(channel) : Fixed(FrequencyMHz(frequency), 0) + " MHz";
}

} // namespace

// The cover starts a new page. The logo fits a third of the content width and 300 units of height,
// and the text starts 60 units below it. Equipment and frequencies are gathered from every survey
// of every floor.
void CReportWriter::CoverPage(CReportPages& pages) {
    pages.NewPage();
    if (!m_logo.isNull())
        pages.SetY(pages.Picture(m_logo, QRect(0, 0, pages.Content().width() / 3, 300)) + 60);
    pages.Title("Site survey report");
    pages.Heading(m_project.name);
    pages.Gap();
    Detail(pages, "Client", m_project.client);
    Detail(pages, "Site address", m_project.siteAddress);
    Detail(pages, "Surveyed by", m_project.company);
    Detail(pages, "Surveyor", m_project.surveyor);
    pages.Line("Report date: " + m_strDate);
    // A period is given only when both the first and the last time are known.
    pages.Line("Survey period: " + (m_first && m_last
                                        ? DateTimeText(*m_first) + " to " + DateTimeText(*m_last)
                                        : std::string("unknown (the points carry no time)")));

    std::vector<SiteEquipment> boards;
    for (const SiteFloor& floor : m_project.floors)
        for (const SiteSurvey& survey : floor.surveys)
            for (const SiteEquipment& board : survey.equipment)
                if (std::find(boards.begin(), boards.end(), board) == boards.end())
                    boards.push_back(board);
    if (boards.empty())
        pages.Line("Equipment: receiver board (firmware and serial number not recorded in the "
                   "project)");
    for (const SiteEquipment& board : boards)
        pages.Line("Equipment: receiver board, firmware " +
                   (board.firmware.empty() ? std::string("unknown") : board.firmware) +
                   ", serial number " +
                   (board.serialNumber.empty() ? std::string("unknown") : board.serialNumber));

    // The set drops repeated frequencies and orders them ascending, so each channel is listed
    // once, from the lowest frequency up.
    std::set<std::uint32_t> frequencies;
    for (const CoverSurvey& survey : m_cover)
        frequencies.insert(survey.frequencies.begin(), survey.frequencies.end());
    std::string swept;
    for (const std::uint32_t f : frequencies)
        swept += (swept.empty() ? "" : ", ") + ChannelName(m_options, f);
    pages.Line("Channels swept: " + (swept.empty() ? std::string("none") : swept));
    pages.Line("Coverage requirement: " + (m_project.requirement
                                               ? RequirementText(*m_project.requirement)
                                               : std::string("none set in the project")));
    pages.Line("Map: " + Title());
    pages.Line("Floors: " + std::to_string(m_project.floors.size()));
}

// Each line takes its title and page number from m_contents as they stand when this is called.
void CReportWriter::ContentsPages(CReportPages& pages) {
    pages.NewPage();
    pages.Title("Contents");
    for (const ContentsEntry& entry : m_contents)
        pages.ContentsLine(entry.title, entry.page);
}

void CReportWriter::SummaryPages(CReportPages& pages) {
    Section(pages, "Summary");
    // Without a requirement, kDefaultCoveredLevelDbm is the level used for the reference share.
    const std::string level =
        Fixed(m_project.requirement ? m_project.requirement->levelDbm : kDefaultCoveredLevelDbm,
              0) +
        " dBm";
    if (m_project.requirement)
        pages.Line("Coverage requirement: " + RequirementText(*m_project.requirement) +
                   ", checked on the peak of " + SelectionName(m_options.map) +
                   " (the strongest power each point received).");
    else
        pages.Line("No coverage requirement is set in the project; the share of the mapped area "
                   "at or above " +
                   level + " is given for reference.");
    pages.Gap();
    std::vector<std::string> header{"Floor", "Survey", "Points", "Mapped area",
                                    "At or above " + level};
    // Weights run parallel to the header, one per column, and each optional column pushes both.
    // Table takes its column count from the weights.
    std::vector<int> weights{4, 5, 2, 3, 5};
    if (m_project.requirement) {
        header.push_back("Requirement");
        weights.push_back(3);
    }
    header.push_back("Recommended channels");
    weights.push_back(6);
    std::vector<std::vector<std::string>> rows{header};
    for (const FloorFacts& facts : m_floors) {
        std::vector<std::string> row{
            facts.pFloor->name, facts.pMapped ? SurveyName(*facts.pMapped) : "no survey",
            std::to_string(facts.digest.livePoints),
            MappedAreaText(facts.requirementArea, facts.pFloor->metresPerPixel),
            ShareText(facts.requirementArea)};
        // Rows gain the verdict cell under the same condition as the header, so the cells stay in
        // line with the columns.
        if (m_project.requirement)
            row.push_back(VerdictText(
                JudgeShare(facts.requirementArea, m_project.requirement->sharePercent)));
        row.push_back(RecommendedChannels(facts.advice));
        rows.push_back(std::move(row));
    }
    pages.Table(rows, 0, pages.Content().width(), weights);
    pages.Gap();

    pages.Heading("Floors and surveys");
    std::vector<std::vector<std::string>> surveys{
        {"Floor", "Survey", "Points", "First point", "Last point"}};
    // This table is built here but drawn only after the per-floor plan lines below.
    for (const CoverSurvey& s : m_cover)
        surveys.push_back({s.floor, s.name, std::to_string(s.nPoints),
                           s.first ? DateTimeText(*s.first) : "unknown",
                           s.last ? DateTimeText(*s.last) : "unknown"});
    for (const FloorFacts& facts : m_floors) {
        const SiteFloor& floor = *facts.pFloor;
        pages.Line(floor.name + ": plan " + LastPathComponent(floor.projection) + "; scale " +
                   (floor.metresPerPixel ? Fixed(*floor.metresPerPixel, 4) + " m per pixel"
                                         : std::string("not set")) +
                   "; interpolated within " + RadiusText(facts.map) + " on a grid of " +
                   CellText(facts.map));
    }
    pages.Gap();
    pages.Table(surveys, 0, pages.Content().width(), {4, 6, 2, 3, 3});

    // The notes section appears only when the project's notes give at least one line.
    if (const std::vector<std::string> notes = TextLines(m_project.notes); !notes.empty()) {
        pages.Gap();
        pages.Heading("Notes");
        for (const std::string& line : notes)
            pages.Line(line);
    }
}

} // namespace wabrin
