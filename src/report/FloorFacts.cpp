/*
 * Builds the short texts the report prints for a floor's covered area, requirement, mapped area
 * and channel advice, splits typed text into lines, and finds a floor's surveys by label.
 * JudgeShare rounds the share to tenths of a percent, the same precision ShareText prints, so the
 * verdict always matches the printed figure.
 */
#include "report/FloorFacts.h"

#include "platform/PosixFile.h"

#include <cmath>
#include <sstream>

namespace wabrin {

RequirementVerdict JudgeShare(const CoveredArea& area, double requiredPercent) {
    if (area.mappedPixels <= 0)
        return RequirementVerdict::NoData;
    // Both sides are scaled by ten and rounded: a share of 94.96 % prints as 95.0 %, and
    // lround(949.6) = 950 meets lround(95 * 10) = 950, so it passes.
    return std::lround(area.Percent() * 10) >= std::lround(requiredPercent * 10)
               ? RequirementVerdict::Pass
               : RequirementVerdict::Fail;
}

std::string VerdictText(RequirementVerdict verdict) {
    switch (verdict) {
    case RequirementVerdict::Pass:
        return "pass";
    case RequirementVerdict::Fail:
        return "FAIL";
    case RequirementVerdict::NoData:
        break;
    }
    return "no data";
}

std::string ShareText(const CoveredArea& area) {
    return area.mappedPixels > 0 ? Fixed(area.Percent(), 1) + " %" : "no data";
}

std::string RequirementText(const SiteRequirement& requirement) {
    // A share such as 99.5 keeps its decimal; a whole one is written whole.
    const double share = requirement.sharePercent;
    // The level follows the same rule as the share: -67 prints as "-67" and -67.5 as "-67.5".
    return Fixed(requirement.levelDbm,
                 std::floor(requirement.levelDbm) == requirement.levelDbm ? 0 : 1) +
           " dBm over " + Fixed(share, std::floor(share) == share ? 0 : 1) +
           " % of the mapped area";
}

std::string MappedAreaText(const CoveredArea& area, std::optional<double> metresPerPixel) {
    if (area.mappedPixels <= 0)
        return "none";
    if (metresPerPixel)
        return Fixed(area.mappedPixels * *metresPerPixel * *metresPerPixel, 0) + " m²";
    // Without a scale the area is a share of the plan's pixels: 3820 mapped of 10000 gives "38.2 %
    // of the plan"; a plan of no pixels gives 0.0.
    return Fixed(area.planPixels > 0 ? 100.0 * area.mappedPixels / area.planPixels : 0, 1) +
           " % of the plan";
}

std::string RecommendedChannels(const ChannelAdvice& advice) {
    const auto list = [](const std::vector<int>& channels, std::size_t most) {
        std::string text;
        for (std::size_t i = 0; i < channels.size() && i < most; ++i)
            text += (i ? ", " : "") + std::to_string(channels[i]);
        return text;
    };
    std::string text = advice.plan24.empty() ? std::string() : "2.4 GHz " + list(advice.plan24, 4);
    if (!advice.ranked5.empty())
        text += (text.empty() ? "" : "; ") + std::string("5 GHz ") + list(advice.ranked5, 4);
    return text.empty() ? "none measured" : text;
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Trailing carriage returns and spaces are cut off, so CRLF text is handled and lines
        // holding only spaces are dropped as empty.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

std::string SurveyName(const SiteSurvey& survey) {
    const std::string file = LastPathComponent(survey.path);
    return survey.label.empty() ? file : survey.label + " (" + file + ")";
}

// Returns the first survey whose label matches exactly, else null; the pointer points into
// floor.surveys.
const SiteSurvey* LabelledSurvey(const SiteFloor& floor, const char* label) {
    for (const SiteSurvey& s : floor.surveys)
        if (s.label == label)
            return &s;
    return nullptr;
}

} // namespace wabrin
