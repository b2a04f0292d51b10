// The site project: a small JSON file (.wabrin) that names the floors of a site, each
// with its projection, its scale and its surveys. Paths inside are relative to the
// project file. Keys this version does not know are kept and written back unchanged.
#pragma once

#include "platform/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wabrin {

inline constexpr int kSiteProjectVersion = 1;
inline constexpr const char* kSiteProjectExtension = ".wabrin";

// A receiver board a survey was taken with, as its handshake named it.
struct SiteEquipment {
    std::string firmware;
    std::string serialNumber;
    bool operator==(const SiteEquipment&) const = default;
};

// The surveyor's note on one point of a survey: its number in file order (as
// wabrin-tool survey info numbers it, deleted points counted).
struct SitePointNote {
    int point = 0;
    std::string note;
};

struct SiteSurvey {
    std::string path;      // the survey data file, as written in the project
    std::string label;     // "before", "after", ...; may be empty
    std::string otherKeys; // keys not known here, as a JSON object text ("" for none)
    // The boards that stored its points with the collector, first used first.
    std::vector<SiteEquipment> equipment;
    std::vector<SitePointNote> pointNotes; // by point number, one note a point
};

struct SiteFloor {
    std::string name;
    std::string projection;               // the projection file, as written in the project
    std::string plan;                     // the plan the projection was made from, or ""
    std::optional<double> metresPerPixel; // absent: no scale yet
    std::vector<SiteSurvey> surveys;
    std::string notes; // the surveyor's notes on the floor; may be empty
    std::string otherKeys;
};

// What the client asked of the coverage: a level (dBm) met over a share (%) of the
// mapped area, e.g. -67 dBm over 95 %.
struct SiteRequirement {
    double levelDbm = -67;
    double sharePercent = 95;
    bool operator==(const SiteRequirement&) const = default;
};

struct SiteProject {
    int version = kSiteProjectVersion;
    std::string name;
    std::vector<SiteFloor> floors;
    // Who and what the report is for; each may be empty.
    std::string client;
    std::string siteAddress; // may hold line breaks
    std::string company;     // the surveying company
    std::string surveyor;
    std::string logo; // a picture file, a path like a projection's; "" for none
    std::optional<SiteRequirement> requirement;
    std::string notes;
    std::string otherKeys;
};

// The requirement's limits: a level the board can report, a share that can be met.
inline constexpr double kLowestRequirementDbm = -125;
inline constexpr double kHighestRequirementDbm = 0;

// The survey a floor's map shows and the collector opens on the floor: the one labelled
// "after", else the last one; null for a floor without surveys.
const SiteSurvey* MappedSurvey(const SiteFloor& floor);

// The floor's survey at the path as written, or null.
SiteSurvey* SurveyByPath(SiteFloor& floor, const std::string& path);
// The note of a point ("" for none), and setting it ("" removes it).
std::string PointNote(const SiteSurvey& survey, int point);
void SetPointNote(SiteSurvey& survey, int point, const std::string& note);
// Adds the board to the survey's equipment unless it is there already; whether it was added.
bool AddEquipment(SiteSurvey& survey, const SiteEquipment& board);

// The project in a text; subject names its file in the failure. A text nested deeper
// than 64 levels is refused ("nested too deeply"), and so is a path holding a control
// character (a NUL would cut it short), with the floor it belongs to.
Result<SiteProject> ParseSiteProject(std::string_view text, const std::string& subject);
// The file at path, which must be a regular file (a FIFO is refused, not waited on).
Result<SiteProject> ReadSiteProject(const std::string& path);

// The file's text: known keys first in a fixed order, then the kept ones.
std::string SiteProjectText(const SiteProject& project);
// Written by replacing the file (platform/ReplaceFile.h), so that the file on disk is
// always either the old or the new project.
Status WriteSiteProject(const std::string& path, const SiteProject& project);

// A path of the project (a projection or survey) as a path to open: relative paths
// start from the folder of the project file, absolute ones stay as they are.
std::string ResolveSitePath(const std::string& projectPath, const std::string& path);
// The other way, for writing: target relative to the project file's folder.
std::string RelativeSitePath(const std::string& projectPath, const std::string& target);
// Both paths name the same file (through links and ".." as well).
bool SamePath(const std::string& a, const std::string& b);
// The floor of the project at projectPath that lists the survey at surveyPath; null when
// none does.
const SiteFloor* FloorOfSurvey(const std::string& projectPath, const SiteProject& project,
                               const std::string& surveyPath);

} // namespace wabrin
