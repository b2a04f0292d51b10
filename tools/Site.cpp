// wabrin-tool site: a site project's details for its report, set from a script: who the
// report is for, the coverage requirement, and notes on the project, a floor or a point.
// The project is written as the collector writes it (keys this version does not know are
// kept).
#include "ToolCommands.h"

#include "site/SiteProject.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wabrin::tool {
namespace {

// Printed for --help and with every usage error from RunSite, Details and Note. One text documents
// both commands.
constexpr const char* kSiteHelp =
    "usage: wabrin-tool site details SITE.wabrin [--name T] [--client T] [--site-address T]\n"
    "           [--company T] [--surveyor T] [--logo PATH] [--requirement DBM,PERCENT|none]\n"
    "           [--notes T] [--floor NAME --floor-notes T]\n"
    "       wabrin-tool site note SITE.wabrin SURVEY.wsd POINT TEXT\n"
    "\n"
    "details sets what the report's cover and summary say; an empty text clears a detail\n"
    "(\\n in a text starts a new line). --requirement -67,95 asks for -67 dBm over 95 % of\n"
    "the mapped area. note keeps TEXT on point POINT (its number in file order, as\n"
    "'wabrin-tool survey info' gives it) of the survey the project names SURVEY.wsd (as\n"
    "written in the project); an empty TEXT removes the note. The data file is never\n"
    "written.\n";

// Turns each two-character backslash-n into a newline and keeps every other character, including a
// lone backslash or any other backslash pair. The four characters a, backslash, n, b give a,
// newline, b.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    return out;
}

// "-67,95" or "none"; empty text when taken, otherwise what is wrong.
std::string ParseRequirement(const std::string& value, std::optional<SiteRequirement>& out) {
    // "none" clears any requirement the project had.
    if (value == "none") {
        out.reset();
        return {};
    }
    const std::size_t comma = value.find(',');
    char* pEnd = nullptr;
    // substr(0, npos) keeps the whole value when there is no comma. In that case share stays empty
    // and the value is refused.
    const std::string level = value.substr(0, comma);
    const double dbm = std::strtod(level.c_str(), &pEnd);
    // bLevel is taken now because the second strtod reuses pEnd. Empty text parses as 0 with pEnd
    // at the terminator, hence the empty checks here and on share below.
    const bool bLevel = !level.empty() && *pEnd == '\0';
    const std::string share = comma == std::string::npos ? std::string() : value.substr(comma + 1);
    const double percent = std::strtod(share.c_str(), &pEnd);
    // Written as !(x >= bound) so that a NaN fails every comparison and is refused. "-67,95" gives
    // dbm -67 and percent 95, both inside the bounds.
    if (!bLevel || share.empty() || *pEnd != '\0' || !(dbm >= kLowestRequirementDbm) ||
        !(dbm <= kHighestRequirementDbm) || !(percent > 0) || !(percent <= 100))
        return "--requirement needs DBM,PERCENT (-125 to 0 dBm, above 0 up to 100 %) or none";
    out = SiteRequirement{dbm, percent};
    return {};
}

// Collects every option with its raw value first, then reads the project and applies the options
// in command-line order, so a later option of the same name wins. The project is written back only
// if every option is accepted and the floor is found.
int Details(int argc, char** argv) {
    std::string path, floorName;
    std::optional<std::string> floorNotes;
    std::vector<std::pair<std::string, std::string>> options;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() < 2 || arg[0] != '-') {
            if (!path.empty())
                return UsageError("one site project only", kSiteHelp);
            path = arg;
            continue;
        }
        // Every option takes a value, so --floor-notes with an empty value still counts as given
        // and clears that floor's notes.
        if (++i == argc)
            return UsageError(arg + " needs a value", kSiteHelp);
        options.emplace_back(arg, argv[i]);
    }
    if (path.empty())
        return UsageError("no site project given", kSiteHelp);
    Result<SiteProject> read = ReadSiteProject(path);
    if (!read)
        return Fail(read.error());
    SiteProject& project = read.value();
    for (const auto& [option, raw] : options) {
        const std::string value = Unescaped(raw);
        // An empty --name is skipped and leaves the name as it was, while every other empty detail
        // clears its field.
        if (option == "--name" && !value.empty())
            project.name = value;
        else if (option == "--client")
            project.client = value;
        else if (option == "--site-address")
            project.siteAddress = value;
        else if (option == "--company")
            project.company = value;
        else if (option == "--surveyor")
            project.surveyor = value;
        else if (option == "--logo")
            project.logo = value;
        else if (option == "--notes")
            project.notes = value;
        else if (option == "--floor")
            floorName = value;
        else if (option == "--floor-notes")
            floorNotes = value;
        else if (option == "--requirement") {
            if (std::string problem = ParseRequirement(value, project.requirement);
                !problem.empty())
                return UsageError(problem, kSiteHelp);
        } else {
            return UsageError("unknown option '" + option + "'", kSiteHelp);
        }
    }
    // If --floor is absent, floorName is empty. Then the usage error is shown unless some floor
    // has an empty name.
    if (floorNotes) {
        SiteFloor* pFloor = nullptr;
        // There is no break, so when two floors share a name the last one gets the notes.
        for (SiteFloor& floor : project.floors)
            if (floor.name == floorName)
                pFloor = &floor;
        if (!pFloor)
            return floorName.empty() ? UsageError("--floor-notes needs --floor NAME", kSiteHelp)
                                     : Fail("'" + path + "' has no floor '" + floorName + "'.");
        pFloor->notes = *floorNotes;
    }
    const Status written = WriteSiteProject(path, project);
    return written ? 0 : Fail(written.error());
}

// Takes exactly four arguments: the project, the survey path as the project writes it, the point
// number and the text. The note goes to the first matching survey, and the project is written at
// once.
int Note(int argc, char** argv) {
    if (argc != 4)
        return UsageError("note needs SITE.wabrin SURVEY.wsd POINT TEXT", kSiteHelp);
    const std::string path = argv[0], survey = argv[1];
    char* pEnd = nullptr;
    const long point = std::strtol(argv[2], &pEnd, 10);
    // Refuses empty text, trailing characters and numbers outside 0 to the largest int, so the
    // cast to int below cannot overflow.
    if (*argv[2] == '\0' || *pEnd != '\0' || point < 0 || point > 0x7fffffff)
        return UsageError("POINT must be a point's number from 0", kSiteHelp);
    Result<SiteProject> read = ReadSiteProject(path);
    if (!read)
        return Fail(read.error());
    SiteProject& project = read.value();
    // The first floor that holds a matching survey wins. If no floor matches, the file is left
    // untouched and the command fails.
    for (SiteFloor& floor : project.floors)
        if (SiteSurvey* pSurvey = SurveyByPath(floor, survey)) {
            SetPointNote(*pSurvey, static_cast<int>(point), Unescaped(argv[3]));
            const Status written = WriteSiteProject(path, project);
            return written ? 0 : Fail(written.error());
        }
    return Fail("'" + path + "' names no survey '" + survey + "'.");
}

} // namespace

// Help is checked on the whole argument list before the command. Then details or note gets the
// arguments that follow the command name.
int RunSite(int argc, char** argv) {
    if (WantsHelp(argc, argv))
        return Help(kSiteHelp);
    if (argc < 1)
        return UsageError("no command given", kSiteHelp);
    const std::string command = argv[0];
    if (command == "details")
        return Details(argc - 1, argv + 1);
    if (command == "note")
        return Note(argc - 1, argv + 1);
    return UsageError("unknown command '" + command + "'", kSiteHelp);
}

} // namespace wabrin::tool
