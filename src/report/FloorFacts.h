// What the report knows of a floor before any of its pages is drawn: its map, the share
// of the mapped area meeting the coverage requirement, the comparison and the channel
// advice. The summary and the floor's own pages both show these, so they always agree.
#pragma once

#include "coverage/ChannelAdvice.h"
#include "coverage/ColourScale.h"
#include "coverage/MapArea.h"
#include "coverage/Significance.h"
#include "report/FloorDigest.h"
#include "site/SiteProject.h"

#include <QImage>
#include <QSize>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wabrin {

// A floor against the requirement: its share is of the mapped area; the verdict is taken
// on the share as the report prints it (to 0.1 %), so that a printed 95.0 % never fails
// a 95 % requirement.
enum class RequirementVerdict { Pass, Fail, NoData };
RequirementVerdict JudgeShare(const CoveredArea& area, double requiredPercent);
// "pass", "FAIL", "no data".
std::string VerdictText(RequirementVerdict verdict);
// "97.3 %" of the mapped area; "no data" when nothing is mapped.
std::string ShareText(const CoveredArea& area);
// "-67 dBm over 95 % of the mapped area".
std::string RequirementText(const SiteRequirement& requirement);
// The mapped area: "412 m²" with a scale, "38.2 % of the plan" without; "none".
std::string MappedAreaText(const CoveredArea& area, std::optional<double> metresPerPixel);

// The grids a floor's figures and pictures are made from, held for one floor at a time.
struct FloorGrids {
    CMapModel grid;                 // the report's map
    std::vector<double> peakValues; // the peak map's, when the report's metric is not peak
    // The values the requirement is checked on.
    const std::vector<double>& RequirementValues() const {
        return peakValues.empty() ? grid.Values() : peakValues;
    }
};

// A map as its page shows it: coloured at the page's size over the plan scaled to it, the
// points it marks (with the values they show) and the scale of its legend.
struct FloorPicture {
    QImage picture;
    std::vector<PointSample> points;
    CColourScale scale;
};

struct FloorFacts {
    const SiteFloor* pFloor = nullptr;
    MapSettings map;                     // the report's map on this floor's scale
    QSize plan;                          // the plan's size in pixels
    const SiteSurvey* pMapped = nullptr; // the survey mapped; null: none
    SurveyDigest digest;                 // of the mapped survey, for the report's metric
    std::vector<PointSample>
        peakSamples; // of the mapped survey's peaks, when the metric is not peak
    // The level the requirement is checked at (the project's, else -67 dBm for
    // reference), on the peak of the report's channels, and the area at or above it.
    double level = kDefaultCoveredLevelDbm;
    CoveredArea requirementArea;
    // The report's map at each level of its covered-area table, and at the panel's level.
    std::vector<CoveredArea> levelAreas;
    CoveredArea panelArea;
    // Before and after, when the floor has both.
    const SiteSurvey* pBefore = nullptr;
    const SiteSurvey* pAfter = nullptr;
    SurveyDigest beforeDigest;
    std::optional<ComparisonSummary> comparison;
    ChannelAdvice advice;
    // The floor's maps as their pages show them, made with the figures while the plan and
    // the grids are at hand (each plan read and each grid made once) and dropped once the
    // pages are drawn: pictures of the page's size, not grids. The requirement's with a
    // requirement, the before map and the comparison with both surveys.
    std::optional<FloorPicture> requirementPicture, mapPicture, beforePicture, comparisonPicture;
    // The plan at the page's size, for the maps made as their pages are drawn (per band,
    // for chosen channels); null without such maps.
    QImage pagePlan;
    // The plan's walls for the model method (null: the map does not read them), made from
    // the full-size plan as it is read and kept until the floor's pages are drawn.
    std::shared_ptr<const CWallMap> pWalls;
};

// The recommended channels in a few words: "2.4 GHz 1, 11, 6; 5 GHz 36, 40, 44, 48" (the 2.4 GHz
// plan best first, the four least occupied 5 GHz channels); "none measured".
std::string RecommendedChannels(const ChannelAdvice& advice);

// The lines of a text a person typed (a note, an address), empty ones left out.
std::vector<std::string> TextLines(const std::string& text);

// "after (ground-after.wsd)", or the file's name alone without a label.
std::string SurveyName(const SiteSurvey& survey);
const SiteSurvey* LabelledSurvey(const SiteFloor& floor, const char* label);

} // namespace wabrin
