// The site project file: what a script writes is read as written, what the collector
// rewrites keeps what it does not know, and anything else is refused with a reason.
#include "site/SiteProject.h"
#include "survey/SurveyFixtures.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace wabrin {
namespace {

using test::CTempDir;

// Two floors: the first has a scale and two labelled surveys, and the second has only a projection
// path that climbs out of the project's folder, so it reads with no scale and no surveys.
const char* const kHeadOffice = R"({"version": 1, "name": "Head office",
 "floors": [{"name": "Ground floor", "projection": "ground.qpf", "metresPerPixel": 0.02,
             "surveys": [{"path": "ground-before.wsd", "label": "before"},
                         {"path": "ground-after.wsd", "label": "after"}]},
            {"name": "Roof", "projection": "../plans/roof.qpf"}]})";

// Writes in binary so no newline translation alters the text; used to place a file the write must
// leave untouched.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file byte for byte, so comparing two rewrites checks them exactly.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An absent metresPerPixel reads as an empty optional, not as zero, and an absent surveys list
// reads as empty.
TEST(SiteProject, ReadsTheDocumentedExample) {
    const Result<SiteProject> read = ParseSiteProject(kHeadOffice, "site.wabrin");
    ASSERT_TRUE(read.ok()) << read.error().Text();
    const SiteProject& p = read.value();
    EXPECT_EQ(p.version, 1);
    EXPECT_EQ(p.name, "Head office");
    ASSERT_EQ(p.floors.size(), 2u);
    EXPECT_EQ(p.floors[0].name, "Ground floor");
    EXPECT_EQ(p.floors[0].projection, "ground.qpf");
    EXPECT_EQ(p.floors[0].metresPerPixel, 0.02);
    ASSERT_EQ(p.floors[0].surveys.size(), 2u);
    EXPECT_EQ(p.floors[0].surveys[1].path, "ground-after.wsd");
    EXPECT_EQ(p.floors[0].surveys[1].label, "after");
    EXPECT_FALSE(p.floors[1].metresPerPixel.has_value());
    EXPECT_TRUE(p.floors[1].surveys.empty());
}

// Writing, reading back and writing again must give identical bytes, so the written form depends
// only on the project's fields, including their order.
TEST(SiteProject, WrittenProjectReadsBackEqualAndRewritesToTheSameBytes) {
    CTempDir dir;
    const std::string path = dir.File("site.wabrin");
    const SiteProject original = ParseSiteProject(kHeadOffice, "x").value();
    ASSERT_TRUE(WriteSiteProject(path, original).ok());
    const std::string first = ReadText(path);

    const Result<SiteProject> back = ReadSiteProject(path);
    ASSERT_TRUE(back.ok()) << back.error().Text();
    EXPECT_EQ(back->name, original.name);
    ASSERT_EQ(back->floors.size(), original.floors.size());
    for (std::size_t i = 0; i < original.floors.size(); ++i) {
        EXPECT_EQ(back->floors[i].name, original.floors[i].name);
        EXPECT_EQ(back->floors[i].projection, original.floors[i].projection);
        EXPECT_EQ(back->floors[i].metresPerPixel, original.floors[i].metresPerPixel);
        EXPECT_EQ(back->floors[i].surveys.size(), original.floors[i].surveys.size());
    }
    // The directory count afterwards must be 1, which shows that every write, the second included,
    // leaves no temporary file beside the project.
    ASSERT_TRUE(WriteSiteProject(path, back.value()).ok());
    EXPECT_EQ(ReadText(path), first);
    // Nothing but the project is left in the folder: the temporary file was renamed.
    EXPECT_EQ(
        std::distance(
            std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()), {}),
        1);
}

// Unknown keys at the top (owner, holding a nested object and list), on a floor (colour) and in a
// survey (operator) must come through a rewrite unchanged, while the known fields edited here take
// their new values.
TEST(SiteProject, KeysItDoesNotKnowSurviveARewriteAtEveryLevel) {
    const char* text = R"({"version": 1, "name": "S", "owner": {"team": "RF", "ids": [1, 2]},
        "floors": [{"name": "F", "projection": "f.qpf", "colour": "blue",
                    "surveys": [{"path": "a.wsd", "label": "before", "operator": "jo"}]}]})";
    SiteProject project = ParseSiteProject(text, "x").value();
    project.name = "Renamed";
    project.floors[0].metresPerPixel = 0.05;

    // SiteProjectText gives the text that would be written, so the check needs no file.
    const auto json = nlohmann::json::parse(SiteProjectText(project));
    EXPECT_EQ(json["name"], "Renamed");
    EXPECT_EQ(json["owner"], nlohmann::json::parse(R"({"team": "RF", "ids": [1, 2]})"));
    EXPECT_EQ(json["floors"][0]["colour"], "blue");
    EXPECT_EQ(json["floors"][0]["metresPerPixel"], 0.05);
    EXPECT_EQ(json["floors"][0]["surveys"][0]["operator"], "jo");
}

// The details a report names: read as written, written back only where set, so that a
// project without them rewrites to the bytes it had.
TEST(SiteProject, DetailsRequirementNotesAndEquipmentReadBackAsWritten) {
    // Every detail field a report uses is given once here: client, address, company, surveyor,
    // logo, requirement, notes at project and floor level, and a survey's equipment and point
    // notes, the latter out of point order.
    const char* text = R"({"version": 1, "name": "Head office", "client": "Acme Ltd",
        "siteAddress": "1 High Street\nLeeds", "company": "Survey Co", "surveyor": "J. Doe",
        "logo": "art/logo.png", "requirement": {"levelDbm": -67, "sharePercent": 95},
        "notes": "Walked after hours.",
        "floors": [{"name": "F", "projection": "f.qpf", "notes": "Lift shaft closed.",
                    "surveys": [{"path": "a.wsd", "label": "after",
                                 "equipment": [{"firmware": "2.41", "serialNumber": "WB104729"}],
                                 "pointNotes": [{"point": 12, "note": "Server room"},
                                                {"point": 3, "note": "Door shut"}]}]}]})";
    const Result<SiteProject> read = ParseSiteProject(text, "x");
    ASSERT_TRUE(read.ok()) << read.error().Text();
    const SiteProject& p = read.value();
    EXPECT_EQ(p.client, "Acme Ltd");
    EXPECT_EQ(p.siteAddress, "1 High Street\nLeeds");
    EXPECT_EQ(p.company, "Survey Co");
    EXPECT_EQ(p.surveyor, "J. Doe");
    EXPECT_EQ(p.logo, "art/logo.png");
    ASSERT_TRUE(p.requirement);
    EXPECT_EQ(*p.requirement, (SiteRequirement{-67, 95}));
    EXPECT_EQ(p.notes, "Walked after hours.");
    EXPECT_EQ(p.floors[0].notes, "Lift shaft closed.");
    const SiteSurvey& survey = p.floors[0].surveys[0];
    ASSERT_EQ(survey.equipment.size(), 1u);
    EXPECT_EQ(survey.equipment[0], (SiteEquipment{"2.41", "WB104729"}));
    // Kept in point order whatever order the file gave.
    ASSERT_EQ(survey.pointNotes.size(), 2u);
    EXPECT_EQ(survey.pointNotes[0].point, 3);
    EXPECT_EQ(PointNote(survey, 12), "Server room");
    EXPECT_EQ(PointNote(survey, 4), "");
    // Empty otherKeys shows that each of these details is read into its own field and not carried
    // as an unknown key.
    EXPECT_TRUE(survey.otherKeys.empty()) << survey.otherKeys;
    EXPECT_TRUE(p.otherKeys.empty()) << p.otherKeys;

    // A project holding details must also rewrite to stable text after a parse round trip.
    const Result<SiteProject> again = ParseSiteProject(SiteProjectText(p), "x");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(SiteProjectText(again.value()), SiteProjectText(p));

    // Without the details the text is what it was before they existed.
    const SiteProject plain = ParseSiteProject(kHeadOffice, "x").value();
    // ordered_json keeps the keys in the order written, so this checks both which top-level keys a
    // project without details writes and their order; empty detail fields must not be written at
    // all.
    const auto json = nlohmann::ordered_json::parse(SiteProjectText(plain));
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "name", "floors"}));
    for (const auto& floor : json["floors"]) {
        EXPECT_FALSE(floor.contains("notes"));
        for (const auto& s : floor["surveys"]) {
            EXPECT_FALSE(s.contains("equipment"));
            EXPECT_FALSE(s.contains("pointNotes"));
        }
    }
}

// SetPointNote keeps notes sorted by point, replaces the text of a point already present, and
// removes the note when given empty text. PointNote returns empty text for a point with no note.
TEST(SiteProject, APointNoteIsSetReplacedAndRemovedAndABoardIsAddedOnce) {
    SiteSurvey survey;
    SetPointNote(survey, 7, "seven");
    SetPointNote(survey, 2, "two");
    SetPointNote(survey, 7, "seven again");
    ASSERT_EQ(survey.pointNotes.size(), 2u);
    EXPECT_EQ(survey.pointNotes[0].point, 2);
    EXPECT_EQ(PointNote(survey, 7), "seven again");
    SetPointNote(survey, 2, "");
    ASSERT_EQ(survey.pointNotes.size(), 1u);
    SetPointNote(survey, 5, ""); // removing what is not there changes nothing
    EXPECT_EQ(survey.pointNotes.size(), 1u);

    // AddEquipment returns true only when the firmware and serial pair is new; the same serial
    // with other firmware counts as a new entry.
    EXPECT_TRUE(AddEquipment(survey, {"2.41", "WB1"}));
    EXPECT_FALSE(AddEquipment(survey, {"2.41", "WB1"}));
    EXPECT_TRUE(AddEquipment(survey, {"2.42", "WB1"})); // new firmware on the same board
    EXPECT_EQ(survey.equipment.size(), 2u);
}

// The optional plan path reads as empty when absent and is written only when set. A floor's
// unknown keys, such as colour here, survive beside it.
TEST(SiteProject, AFloorMayNameThePlanItsProjectionWasMadeFrom) {
    const char* text = R"({"version": 1, "name": "S", "floors": [
        {"name": "F", "projection": "f.qpf", "plan": "plans/f.pdf", "colour": "blue"},
        {"name": "G", "projection": "g.qpf"}]})";
    const SiteProject project = ParseSiteProject(text, "x").value();
    EXPECT_EQ(project.floors[0].plan, "plans/f.pdf");
    EXPECT_EQ(project.floors[1].plan, "");
    const auto json = nlohmann::json::parse(SiteProjectText(project));
    EXPECT_EQ(json["floors"][0]["plan"], "plans/f.pdf");
    EXPECT_EQ(json["floors"][0]["colour"], "blue");
    EXPECT_FALSE(json["floors"][1].contains("plan")); // a floor without one stays as it was
}

// The version a file declares is checked before anything else. A version above 1 is refused with a
// message naming both the version found and the one read.
TEST(SiteProject, NewerVersionIsRefusedWithAMessage) {
    const Result<SiteProject> read =
        ParseSiteProject(R"({"version": 2, "name": "S", "floors": []})", "site.wabrin");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().Text(),
              "Cannot read 'site.wabrin': it is a site project of version 2, written by a newer "
              "Wabrin; this one reads version 1.");
}

// One refused text: a name for the listing, the text to parse and the reason expected, which is
// compared alone without the surrounding message.
struct BadCase {
    const char* name;
    const char* text;
    const char* reason;
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class SiteProjectRefuses : public ::testing::TestWithParam<BadCase> {};

// Each refusal must carry the subject name passed to the parser, so the caller can say which file
// failed.
TEST_P(SiteProjectRefuses, WithAReasonThatSaysWhere) {
    const Result<SiteProject> read = ParseSiteProject(GetParam().text, "s.wabrin");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().reason, GetParam().reason);
    EXPECT_EQ(read.error().subject, "s.wabrin");
}

// JSON positions are one-based. In CutShort the second line is 17 characters long, so column 18 is
// where the text stops. Control characters refused in paths and the logo include NUL, line feed
// and DEL (0x7f); inside a floor the reason also names the floor.
INSTANTIATE_TEST_SUITE_P(
    Cases, SiteProjectRefuses,
    ::testing::Values(
        BadCase{"Empty", "", "not valid JSON (line 1, column 1)"},
        BadCase{"CutShort", "{\"version\": 1,\n \"name\": \"S\", \"fl",
                "not valid JSON (line 2, column 18)"},
        BadCase{"NotAnObject", "[1, 2]", "the file must be a JSON object"},
        BadCase{"NoVersion", R"({"name": "S", "floors": []})", "version is missing"},
        BadCase{"VersionAsText", R"({"version": "1", "name": "S", "floors": []})",
                "version must be a whole number from 1"},
        BadCase{"VersionZero", R"({"version": 0, "name": "S", "floors": []})",
                "version must be a whole number from 1"},
        BadCase{"NameNumber", R"({"version": 1, "name": 5, "floors": []})",
                "name must be a string"},
        BadCase{"FloorsObject", R"({"version": 1, "name": "S", "floors": {}})",
                "floors must be a list"},
        BadCase{"FloorNotObject", R"({"version": 1, "name": "S", "floors": [3]})",
                "floors[0] must be a JSON object"},
        BadCase{"NoProjection", R"({"version": 1, "name": "S", "floors": [{"name": "F"}]})",
                "floors[0].projection is missing"},
        BadCase{"ScaleAsText",
                R"({"version": 1, "name": "S",
                    "floors": [{"name": "F", "projection": "f.qpf", "metresPerPixel": "0.02"}]})",
                "floors[0].metresPerPixel must be a number above 0"},
        BadCase{"ScaleZero",
                R"({"version": 1, "name": "S",
                    "floors": [{"name": "F", "projection": "f.qpf", "metresPerPixel": 0}]})",
                "floors[0].metresPerPixel must be a number above 0"},
        BadCase{"SurveyWithoutPath",
                R"({"version": 1, "name": "S", "floors": [{"name": "F", "projection": "f.qpf",
                    "surveys": [{"path": "a.wsd"}, {"label": "after"}]}]})",
                "floors[0].surveys[1].path is missing"},
        BadCase{"PlanNumber",
                R"({"version": 1, "name": "S",
                    "floors": [{"name": "F", "projection": "f.qpf", "plan": 7}]})",
                "floors[0].plan must be a string"},
        BadCase{"LabelNumber",
                R"({"version": 1, "name": "S", "floors": [{"name": "F", "projection": "f.qpf",
                    "surveys": [{"path": "a.wsd", "label": 2}]}]})",
                "floors[0].surveys[0].label must be a string"},
        // A path is cut at a NUL by the system: it would open another file than written.
        BadCase{"NulInASurveyPath",
                R"({"version": 1, "name": "S", "floors": [{"name": "Hall", "projection": "f.qpf",
                    "surveys": [{"path": "elsewhere/victim.wsd\u0000-notes.txt"}]}]})",
                "floors[0].surveys[0].path of floor 'Hall' holds a control character"},
        BadCase{"NulInAProjection",
                R"({"version": 1, "name": "S",
                    "floors": [{"name": "Hall", "projection": "f.qpf\u0000.png"}]})",
                "floors[0].projection of floor 'Hall' holds a control character"},
        BadCase{
            "LineBreakInAProjection",
            R"({"version": 1, "name": "S", "floors": [{"name": "Hall", "projection": "f\n.qpf"}]})",
            "floors[0].projection of floor 'Hall' holds a control character"},
        BadCase{"LogoWithANul",
                R"({"version": 1, "name": "S", "logo": "logo.png\u0000.txt", "floors": []})",
                "logo holds a control character"},
        BadCase{"RequirementAboveZero",
                R"({"version": 1, "name": "S", "floors": [],
                    "requirement": {"levelDbm": 3, "sharePercent": 95}})",
                "requirement.levelDbm must be a number from -125 to 0"},
        BadCase{"RequirementShareOfNothing",
                R"({"version": 1, "name": "S", "floors": [],
                    "requirement": {"levelDbm": -67, "sharePercent": 0}})",
                "requirement.sharePercent must be a number from 0 (not included) to 100"},
        BadCase{"RequirementWithoutShare",
                R"({"version": 1, "name": "S", "floors": [], "requirement": {"levelDbm": -67}})",
                "requirement.sharePercent is missing"},
        BadCase{"ClientNumber", R"({"version": 1, "name": "S", "client": 1, "floors": []})",
                "client must be a string"},
        BadCase{"FloorNotesList",
                R"({"version": 1, "name": "S",
                    "floors": [{"name": "F", "projection": "f.qpf", "notes": ["a"]}]})",
                "floors[0].notes must be a string"},
        BadCase{"PointNoteNegative",
                R"({"version": 1, "name": "S", "floors": [{"name": "F", "projection": "f.qpf",
                    "surveys": [{"path": "a.wsd", "pointNotes": [{"point": -1, "note": "x"}]}]}]})",
                "floors[0].surveys[0].pointNotes[0].point must be a whole number from 0"},
        BadCase{"EquipmentNotAList",
                R"({"version": 1, "name": "S", "floors": [{"name": "F", "projection": "f.qpf",
                    "surveys": [{"path": "a.wsd", "equipment": {"firmware": "1"}}]}]})",
                "floors[0].surveys[0].equipment must be a list"},
        BadCase{"DeleteInASurveyPath",
                R"({"version": 1, "name": "S", "floors": [{"name": "Hall", "projection": "f.qpf",
                    "surveys": [{"path": "a\u007f.wsd"}]}]})",
                "floors[0].surveys[0].path of floor 'Hall' holds a control character"}),
    [](const auto& info) { return std::string(info.param.name); });

// {"version": 1, "name": "S", "floors": [], "x": VALUE} with VALUE nested so that the
// whole text nests depth levels deep (arrays, objects, or both in turn).
std::string NestedProject(int depth, bool bObjects) {
    // The outer project object is level 1, so levels 2 to depth each add one bracket. With
    // bObjects the even levels are {"k": ...} objects and the odd ones arrays. For example, depth
    // 3 with arrays gives "x": [[1]].
    std::string open, close;
    for (int level = 2; level <= depth; ++level) {
        const bool bObject = bObjects && level % 2 == 0;
        open += bObject ? "{\"k\": " : "[";
        close.insert(0, bObject ? "}" : "]");
    }
    return R"({"version": 1, "name": "S", "floors": [], "x": )" + open + "1" + close + "}";
}

// Exactly 64 levels must parse, survive in otherKeys and re-parse equal after a rewrite. Depth 65
// and depth 100000 must both fail with the same message.
TEST(SiteProject, NestingUpTo64LevelsIsKeptAndDeeperRefused) {
    for (const bool bObjects : {false, true}) {
        SCOPED_TRACE(bObjects ? "arrays and objects" : "arrays");
        const Result<SiteProject> kept = ParseSiteProject(NestedProject(64, bObjects), "s.wabrin");
        ASSERT_TRUE(kept.ok()) << kept.error().Text();
        const Result<SiteProject> again =
            ParseSiteProject(SiteProjectText(kept.value()), "s.wabrin");
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again->otherKeys, kept->otherKeys);
        EXPECT_EQ(nlohmann::json::parse(kept->otherKeys)["x"],
                  nlohmann::json::parse(NestedProject(64, bObjects))["x"]);
        for (const int depth : {65, 100000}) {
            const Result<SiteProject> refused =
                ParseSiteProject(NestedProject(depth, bObjects), "s.wabrin");
            ASSERT_FALSE(refused.ok()) << depth;
            EXPECT_EQ(refused.error().Text(), "Cannot read 's.wabrin': nested too deeply.");
        }
    }
    // Brackets inside strings are text, not nesting.
    const std::string brackets = std::string(200, '[') + "\\\"" + std::string(200, '{');
    // 200 opening square brackets, an escaped quote and 200 opening braces all inside one string:
    // counting nesting inside strings, or letting the escaped quote end the string, would refuse
    // this valid project.
    EXPECT_TRUE(ParseSiteProject(R"({"version": 1, "name": ")" + brackets + R"(", "floors": []})",
                                 "s.wabrin")
                    .ok());
}

// A FIFO with no writer would block an ordinary open, so the test passes only if the reader
// refuses anything that is not a regular file without waiting on it.
TEST(SiteProject, AFifoIsRefusedAtOnceNotWaitedOn) {
    CTempDir dir;
    const std::string fifo = dir.File("fifo.wabrin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Result<SiteProject> read = ReadSiteProject(fifo); // no writer: a blocking open hangs
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().Text(), "Cannot open '" + fifo + "': not a regular file.");
}

// The error keeps the system's errno and the failed action as fields, not only as text.
TEST(SiteProject, MissingFileGivesTheSystemsReason) {
    CTempDir dir;
    const Result<SiteProject> read = ReadSiteProject(dir.File("none.wabrin"));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().sysErr, ENOENT);
    EXPECT_EQ(read.error().action, "open");
}

// The missing folder surfaces as ENOENT from the system.
TEST(SiteProject, WriteIntoAMissingFolderFailsAndLeavesNothing) {
    CTempDir dir;
    const Status status =
        WriteSiteProject(dir.File("gone/site.wabrin"), ParseSiteProject(kHeadOffice, "x").value());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().sysErr, ENOENT);
}

// A directory with a file inside sits where the project should go. The write must fail, report the
// action "create", leave the directory's content alone and leave no other entry in the parent
// folder.
TEST(SiteProject, AFailedRenameLeavesWhatWasThereAndNoTemporaryFile) {
    CTempDir dir;
    // A folder in the project's place: the new file cannot be renamed over it.
    const std::filesystem::path path = dir.File("site.wabrin");
    std::filesystem::create_directory(path);
    WriteText((path / "keep").string(), "kept");
    const Status status =
        WriteSiteProject(path.string(), ParseSiteProject(kHeadOffice, "x").value());
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().action, "create");
    EXPECT_EQ(ReadText((path / "keep").string()), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

// A project file path, a path written in it and the path it must resolve to.
struct PathCase {
    const char* project;
    const char* path;
    const char* resolved;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.project << " + " << c.path;
}

class SitePaths : public ::testing::TestWithParam<PathCase> {};

// Relative paths are taken from the project file's folder and normalised, so ".." and "." are
// removed. Absolute paths stay as they are, and a project given without a folder leaves a relative
// path relative.
TEST_P(SitePaths, ResolveFromTheProjectsFolder) {
    EXPECT_EQ(ResolveSitePath(GetParam().project, GetParam().path), GetParam().resolved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SitePaths,
    ::testing::Values(PathCase{"/srv/site/site.wabrin", "ground.qpf", "/srv/site/ground.qpf"},
                      PathCase{"/srv/site/site.wabrin", "../plans/roof.qpf", "/srv/plans/roof.qpf"},
                      PathCase{"/srv/site/site.wabrin", "surveys/./a.wsd",
                               "/srv/site/surveys/a.wsd"},
                      PathCase{"/srv/site/site.wabrin", "/data/a.wsd", "/data/a.wsd"},
                      PathCase{"site.wabrin", "ground.qpf", "ground.qpf"},
                      PathCase{"work/site.wabrin", "ground.qpf", "work/ground.qpf"}));

// RelativeSitePath must give a non-absolute path even for a target outside the project's folder,
// such as /elsewhere/x.wsd, which then has to climb out with ".."; resolving it must give the
// target back exactly.
TEST(SitePaths, RelativeThenResolvedGivesTheSameFile) {
    const std::string project = "/srv/site/site.wabrin";
    for (const char* target :
         {"/srv/site/ground.qpf", "/srv/plans/roof.qpf", "/srv/site/a/b.wsd", "/elsewhere/x.wsd"}) {
        const std::string relative = RelativeSitePath(project, target);
        EXPECT_FALSE(std::filesystem::path(relative).is_absolute()) << target;
        EXPECT_EQ(ResolveSitePath(project, relative), target);
    }
}

} // namespace
} // namespace wabrin
