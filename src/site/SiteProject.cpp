/*
 * Reads a site project from JSON text into SiteProject, SiteFloor and SiteSurvey values, writes it
 * back, and offers helpers for point notes, equipment and the project's relative paths. Reading
 * bounds the nesting first, then parses, then walks the tree top-down through ParseProject,
 * ParseFloor and ParseSurvey. Each check throws Refused with a dotted location, which
 * ParseSiteProject turns into a Refusal. Members not known here are kept per object as compact
 * JSON text in otherKeys, and SiteProjectText merges them back after the known keys so a round
 * trip keeps them.
 */
#include "site/SiteProject.h"

#include "platform/PosixFile.h"
#include "platform/ReplaceFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <unistd.h>

namespace wabrin {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Larger than any site project a person or script writes; keeps a stray file from
// being read whole.
constexpr std::size_t kMaxProjectBytes = 16 * 1024 * 1024;

// Deeper than any project this program writes (five levels) or a script would; refusing
// more before parsing keeps every walk over the value (copy, dump, destruction) shallow.
constexpr int kMaxNesting = 64;

// The reason a value is refused, with where it sits ("floors[1].name").
struct Refused {
    std::string reason;
};

// The message joins where and key with a dot unless where is empty, so a top-level miss reads
// "name is missing" and a nested one "floors[0].name is missing".
const Json& Member(const Json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end())
        throw Refused{where + (where.empty() ? "" : ".") + key + " is missing"};
    return *it;
}

std::string Text(const Json& value, const std::string& where) {
    if (!value.is_string())
        throw Refused{where + " must be a string"};
    return value.get<std::string>();
}

// A path to open: a NUL or any other control character would make the system open another
// file than the one written (the name is cut at a NUL), so such a path is refused.
// floor: the floor the path belongs to, named in the refusal; none for the project's own.
std::string PathText(const Json& value, const std::string& where,
                     const std::optional<std::string>& floor) {
    std::string path = Text(value, where);
    // DEL (0x7F) is refused along with every byte below 0x20; bytes from 0x80 up pass, so UTF-8
    // names are kept.
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            throw Refused{where + (floor ? " of floor '" + *floor + "'" : std::string()) +
                          " holds a control character"};
    return path;
}

// An optional text member: "" when absent.
std::string OptionalText(const Json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    // A present member that is not a string is refused rather than treated as absent.
    return it == object.end() ? std::string() : Text(*it, where + (where.empty() ? "" : ".") + key);
}

double NumberIn(const Json& value, const std::string& where, double low, double high,
                bool bLowIncluded) {
    // A non-number becomes NaN, so the one isfinite test refuses it together with infinities. With
    // low 0 excluded and high 100, sharePercent 0 is refused while 0.5 and 100 pass; the bounds in
    // the message are rounded to whole numbers.
    const double v = value.is_number() ? value.get<double>() : std::nan("");
    if (!std::isfinite(v) || v > high || v < low || (!bLowIncluded && v == low))
        throw Refused{where + " must be a number from " + std::to_string(std::lround(low)) +
                      (bLowIncluded ? "" : " (not included)") + " to " +
                      std::to_string(std::lround(high))};
    return v;
}

// Whether the text's arrays and objects nest deeper than kMaxNesting, counted outside
// strings; the text need not be valid JSON.
bool NestedTooDeeply(std::string_view text) {
    // Runs before parsing, so a refused text never becomes a Json value. A backslash inside a
    // string skips the next byte, so an escaped quote does not end the string, and brackets inside
    // strings never count; the 65th unclosed bracket returns true.
    int depth = 0;
    bool bInString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (bInString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                bInString = false;
        } else if (c == '"') {
            bInString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

const Json& Object(const Json& value, const std::string& where) {
    if (!value.is_object())
        throw Refused{(where.empty() ? "the file" : where) + " must be a JSON object"};
    return value;
}

const Json& Array(const Json& value, const std::string& where) {
    if (!value.is_array())
        throw Refused{where + " must be a list"};
    return value;
}

// Text that is not UTF-8 (set by a caller, never read from a file) is written with
// replacement characters rather than refused.
std::string Dump(const Json& value, int indent) {
    // Indent -1 gives one compact line, used for otherKeys; the file itself is dumped with 2.
    // ensure_ascii false keeps non-ASCII text as UTF-8.
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// The members of object other than the known keys, as a JSON object text.
std::string OtherKeys(const Json& object, std::initializer_list<const char*> known) {
    // Each unknown member is kept with its whole value, nested objects included; an object with
    // only known keys yields "" rather than "{}".
    Json other = Json::object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool bKnown = false;
        for (const char* key : known)
            bKnown = bKnown || it.key() == key;
        if (!bKnown)
            other[it.key()] = it.value();
    }
    return other.empty() ? std::string() : Dump(other, -1);
}

void AddOtherKeys(Json& object, const std::string& otherKeys) {
    if (otherKeys.empty())
        return;
    // Parsed without exceptions: text that is not a JSON object is dropped silently.
    const Json other = Json::parse(otherKeys, nullptr, false);
    if (!other.is_object())
        return;
    // A kept key never overwrites one already written, so the current known value wins over a
    // stale copy.
    for (auto it = other.begin(); it != other.end(); ++it)
        if (!object.contains(it.key()))
            object[it.key()] = it.value();
}

std::vector<SiteEquipment> ParseEquipment(const Json& value, const std::string& where) {
    std::vector<SiteEquipment> boards;
    Array(value, where);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        Object(value[i], at);
        // Both members are optional, so an empty object becomes a board with empty firmware and
        // serial number; duplicates stay as listed, unlike with AddEquipment.
        boards.push_back(
            {OptionalText(value[i], "firmware", at), OptionalText(value[i], "serialNumber", at)});
    }
    return boards;
}

std::vector<SitePointNote> ParsePointNotes(const Json& value, const std::string& where) {
    // A scratch survey lets SetPointNote do the ordering: notes come out sorted by point, a
    // repeated point keeps its last note, and an empty note removes it, so points 5 "a", 2 "b", 5
    // "" leave only point 2.
    SiteSurvey notes;
    Array(value, where);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        Object(value[i], at);
        const Json& point = Member(value[i], "point", at);
        // Checked as a 64-bit integer first, so values beyond int are refused instead of wrapping;
        // a float such as 3.0 is not an integer here and is refused.
        if (!point.is_number_integer() || point.get<std::int64_t>() < 0 ||
            point.get<std::int64_t>() > std::numeric_limits<int>::max())
            throw Refused{at + ".point must be a whole number from 0"};
        SetPointNote(notes, static_cast<int>(point.get<std::int64_t>()),
                     Text(Member(value[i], "note", at), at + ".note"));
    }
    return std::move(notes.pointNotes);
}

SiteSurvey ParseSurvey(const Json& value, const std::string& where, const std::string& floor) {
    Object(value, where);
    SiteSurvey survey;
    survey.path = PathText(Member(value, "path", where), where + ".path", floor);
    if (value.contains("label"))
        survey.label = Text(value["label"], where + ".label");
    if (value.contains("equipment"))
        survey.equipment = ParseEquipment(value["equipment"], where + ".equipment");
    if (value.contains("pointNotes"))
        survey.pointNotes = ParsePointNotes(value["pointNotes"], where + ".pointNotes");
    // The list must name every key read above, or that key would also be copied into otherKeys.
    survey.otherKeys = OtherKeys(value, {"path", "label", "equipment", "pointNotes"});
    return survey;
}

SiteFloor ParseFloor(const Json& value, const std::string& where) {
    Object(value, where);
    SiteFloor floor;
    floor.name = Text(Member(value, "name", where), where + ".name");
    floor.projection =
        PathText(Member(value, "projection", where), where + ".projection", floor.name);
    if (value.contains("plan"))
        floor.plan = PathText(value["plan"], where + ".plan", floor.name);
    // A null scale counts as none, like an absent key; zero, negatives and non-numbers are
    // refused.
    if (value.contains("metresPerPixel") && !value["metresPerPixel"].is_null()) {
        const Json& scale = value["metresPerPixel"];
        const double mpp = scale.is_number() ? scale.get<double>() : -1;
        if (!std::isfinite(mpp) || mpp <= 0)
            throw Refused{where + ".metresPerPixel must be a number above 0"};
        floor.metresPerPixel = mpp;
    }
    if (value.contains("surveys")) {
        const Json& surveys = Array(value["surveys"], where + ".surveys");
        for (std::size_t i = 0; i < surveys.size(); ++i)
            floor.surveys.push_back(
                ParseSurvey(surveys[i], where + ".surveys[" + std::to_string(i) + "]", floor.name));
    }
    floor.notes = OptionalText(value, "notes", where);
    floor.otherKeys =
        OtherKeys(value, {"name", "projection", "plan", "metresPerPixel", "surveys", "notes"});
    return floor;
}

SiteProject ParseProject(const Json& root) {
    Object(root, "");
    const Json& version = Member(root, "version", "");
    // The version is checked before anything else is read. 0, 1.0 or "1" is refused as malformed;
    // with kSiteProjectVersion 1, version 2 gets the newer-version message.
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1)
        throw Refused{"version must be a whole number from 1"};
    if (version.get<std::int64_t>() > kSiteProjectVersion)
        throw Refused{"it is a site project of version " + version.dump() +
                      ", written by a newer Wabrin; this one reads version " +
                      std::to_string(kSiteProjectVersion)};
    SiteProject project;
    project.version = static_cast<int>(version.get<std::int64_t>());
    project.name = Text(Member(root, "name", ""), "name");
    const Json& floors = Array(Member(root, "floors", ""), "floors");
    for (std::size_t i = 0; i < floors.size(); ++i)
        project.floors.push_back(ParseFloor(floors[i], "floors[" + std::to_string(i) + "]"));
    project.client = OptionalText(root, "client", "");
    project.siteAddress = OptionalText(root, "siteAddress", "");
    project.company = OptionalText(root, "company", "");
    project.surveyor = OptionalText(root, "surveyor", "");
    if (root.contains("logo"))
        project.logo = PathText(root["logo"], "logo", std::nullopt);
    // A null requirement reads as none; when present, both members are required, levelDbm from
    // kLowestRequirementDbm to kHighestRequirementDbm inclusive.
    if (root.contains("requirement") && !root["requirement"].is_null()) {
        const Json& r = Object(root["requirement"], "requirement");
        project.requirement =
            SiteRequirement{NumberIn(Member(r, "levelDbm", "requirement"), "requirement.levelDbm",
                                     kLowestRequirementDbm, kHighestRequirementDbm, true),
                            NumberIn(Member(r, "sharePercent", "requirement"),
                                     "requirement.sharePercent", 0, 100, false)};
    }
    project.notes = OptionalText(root, "notes", "");
    project.otherKeys = OtherKeys(root, {"version", "name", "floors", "client", "siteAddress",
                                         "company", "surveyor", "logo", "requirement", "notes"});
    return project;
}

// "line 3, column 7" for a byte offset (counted from 1, as the parser reports it).
std::string Position(std::string_view text, std::size_t byte) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

Result<SiteProject> ParseSiteProject(std::string_view text, const std::string& subject) {
    if (NestedTooDeeply(text))
        return Refusal("read", subject, "nested too deeply");
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // Only parse_error carries a byte offset; any other library exception gets no position.
        return Refusal("read", subject, "not valid JSON (" + Position(text, e.byte) + ")");
    } catch (const Json::exception& e) {
        return Refusal("read", subject, "not valid JSON");
    }
    try {
        // A library exception from a lookup or conversion the checks did not foresee becomes a
        // generic refusal rather than escaping.
        return ParseProject(root);
    } catch (const Refused& refused) {
        return Refusal("read", subject, refused.reason);
    } catch (const Json::exception&) {
        return Refusal("read", subject, "an unexpected value");
    }
}

Result<SiteProject> ReadSiteProject(const std::string& path) {
    // A FIFO or a device named like a project is refused, not waited on.
    const Result<std::string> text = ReadSmallFile(path, kMaxProjectBytes, "a site project");
    if (!text)
        return text.error();
    return ParseSiteProject(text.value(), path);
}

std::string SiteProjectText(const SiteProject& project) {
    // ordered_json keeps insertion order, so the order of the assignments below is the order of
    // keys in the file, with kept keys last.
    Json root = Json::object();
    root["version"] = project.version;
    root["name"] = project.name;
    // The details only when set: a project without them is written as before.
    const auto optional = [](Json& object, const char* key, const std::string& text) {
        if (!text.empty())
            object[key] = text;
    };
    optional(root, "client", project.client);
    optional(root, "siteAddress", project.siteAddress);
    optional(root, "company", project.company);
    optional(root, "surveyor", project.surveyor);
    optional(root, "logo", project.logo);
    if (project.requirement)
        root["requirement"] = {{"levelDbm", project.requirement->levelDbm},
                               {"sharePercent", project.requirement->sharePercent}};
    optional(root, "notes", project.notes);
    Json floors = Json::array();
    for (const SiteFloor& floor : project.floors) {
        Json f = Json::object();
        f["name"] = floor.name;
        f["projection"] = floor.projection;
        if (!floor.plan.empty())
            f["plan"] = floor.plan;
        if (floor.metresPerPixel)
            f["metresPerPixel"] = *floor.metresPerPixel;
        Json surveys = Json::array();
        for (const SiteSurvey& survey : floor.surveys) {
            Json s = Json::object();
            s["path"] = survey.path;
            // The label is written even when empty, while equipment and pointNotes appear only
            // when non-empty.
            s["label"] = survey.label;
            if (!survey.equipment.empty()) {
                Json boards = Json::array();
                for (const SiteEquipment& board : survey.equipment)
                    boards.push_back(
                        {{"firmware", board.firmware}, {"serialNumber", board.serialNumber}});
                s["equipment"] = std::move(boards);
            }
            if (!survey.pointNotes.empty()) {
                Json notes = Json::array();
                for (const SitePointNote& note : survey.pointNotes)
                    notes.push_back({{"point", note.point}, {"note", note.note}});
                s["pointNotes"] = std::move(notes);
            }
            AddOtherKeys(s, survey.otherKeys);
            surveys.push_back(std::move(s));
        }
        // A floor without surveys still gets an empty list.
        f["surveys"] = std::move(surveys);
        optional(f, "notes", floor.notes);
        AddOtherKeys(f, floor.otherKeys);
        floors.push_back(std::move(f));
    }
    root["floors"] = std::move(floors);
    AddOtherKeys(root, project.otherKeys);
    return Dump(root, 2) + "\n";
}

Status WriteSiteProject(const std::string& path, const SiteProject& project) {
    const std::string text = SiteProjectText(project);
    return ReplaceFileWith(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Compares the path as written, character for character; FloorOfSurvey is the one that resolves
// files.
SiteSurvey* SurveyByPath(SiteFloor& floor, const std::string& path) {
    for (SiteSurvey& survey : floor.surveys)
        if (survey.path == path)
            return &survey;
    return nullptr;
}

std::string PointNote(const SiteSurvey& survey, int point) {
    for (const SitePointNote& note : survey.pointNotes)
        if (note.point == point)
            return note.note;
    return {};
}

void SetPointNote(SiteSurvey& survey, int point, const std::string& note) {
    auto& notes = survey.pointNotes;
    // Relies on pointNotes being sorted by point, which parsing and this function keep. With notes
    // at 2 and 5, setting 3 inserts between them, setting 5 to "" erases it, and setting 4 to ""
    // changes nothing.
    const auto at = std::lower_bound(notes.begin(), notes.end(), point,
                                     [](const SitePointNote& n, int p) { return n.point < p; });
    const bool bThere = at != notes.end() && at->point == point;
    if (note.empty()) {
        if (bThere)
            notes.erase(at);
    } else if (bThere) {
        at->note = note;
    } else {
        notes.insert(at, {point, note});
    }
}

bool AddEquipment(SiteSurvey& survey, const SiteEquipment& board) {
    // Uses SiteEquipment's defaulted ==, so a board matches only when firmware and serial number
    // are both equal.
    if (std::find(survey.equipment.begin(), survey.equipment.end(), board) !=
        survey.equipment.end())
        return false;
    survey.equipment.push_back(board);
    return true;
}

const SiteSurvey* MappedSurvey(const SiteFloor& floor) {
    // The first survey labelled exactly "after" wins, in list order; otherwise the last in the
    // list.
    for (const SiteSurvey& s : floor.surveys)
        if (s.label == "after")
            return &s;
    return floor.surveys.empty() ? nullptr : &floor.surveys.back();
}

std::string ResolveSitePath(const std::string& projectPath, const std::string& path) {
    const fs::path p(path);
    // An empty path stays empty rather than becoming the project's folder. Project /site/a.wabrin
    // with plans/f1.png gives /site/plans/f1.png; lexically_normal folds "." and ".." without
    // touching the disk.
    if (p.is_absolute() || path.empty())
        return path;
    return (fs::path(projectPath).parent_path() / p).lexically_normal().string();
}

std::string RelativeSitePath(const std::string& projectPath, const std::string& target) {
    // Both sides are made absolute against the current directory first, so a relative project path
    // works. When lexically_relative finds no relative path it yields empty and target is kept;
    // /site/a.wabrin and /site/plans/f1.png give plans/f1.png.
    const fs::path base = fs::absolute(fs::path(projectPath)).parent_path();
    const fs::path relative = fs::absolute(fs::path(target)).lexically_relative(base);
    return relative.empty() ? target : relative.string();
}

bool SamePath(const std::string& a, const std::string& b) {
    std::error_code ec1, ec2;
    // weakly_canonical resolves links in the part that exists and normalises the rest, so a file
    // not yet created still compares; if either call fails, the raw strings are compared.
    const fs::path ca = fs::weakly_canonical(a, ec1);
    const fs::path cb = fs::weakly_canonical(b, ec2);
    return !ec1 && !ec2 ? ca == cb : a == b;
}

const SiteFloor* FloorOfSurvey(const std::string& projectPath, const SiteProject& project,
                               const std::string& surveyPath) {
    // Each survey path is resolved against the project file before comparing; the first matching
    // floor in order is returned.
    for (const SiteFloor& floor : project.floors)
        for (const SiteSurvey& survey : floor.surveys)
            if (SamePath(ResolveSitePath(projectPath, survey.path), surveyPath))
                return &floor;
    return nullptr;
}

} // namespace wabrin
