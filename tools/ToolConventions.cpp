/*
 * Shared conventions of the command families: help detection, stdout and stderr messages prefixed
 * "wabrin-tool: " that give exit statuses 0, 1 or 2, and parsers for the survey file, plan scale
 * and reference arguments.
 */
#include "ToolCommands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wabrin::tool {

// Every argument is scanned, so a --help after other options, or even as an option's value, still
// counts.
bool WantsHelp(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
            return true;
    return false;
}

int Help(const char* usage) {
    std::fputs(usage, stdout);
    return 0;
}

int UsageError(const std::string& problem, const char* usage) {
    std::fprintf(stderr, "wabrin-tool: %s\n\n%s", problem.c_str(), usage);
    return 2;
}

void Warn(const std::string& text) {
    std::fprintf(stderr, "wabrin-tool: %s\n", text.c_str());
}

int Fail(const std::string& text) {
    Warn(text);
    return 1;
}

int Fail(const Failure& failure) {
    return Fail(failure.Text());
}

std::string TakeSurveyFile(const std::string& arg, std::string& file,
                           const std::string& optionSuffix) {
    // A lone "-" is not an option and is taken as the file name.
    if (arg.size() > 1 && arg[0] == '-')
        return "unknown option '" + arg + "'" + optionSuffix;
    if (!file.empty())
        return "one survey data file only";
    file = arg;
    return {};
}

std::string ParsePlanScale(const std::string& value, MapSettings& settings) {
    const std::optional<double> scale = ParseNumber(value);
    // The negated comparison also rejects NaN.
    if (!scale || !(*scale > 0))
        return "--metres-per-pixel needs a positive number of metres";
    settings.metresPerPixel = *scale;
    return {};
}

bool ParseReference(const char* pText, std::array<double, 6>& values) {
    const char* p = pText;
    for (int i = 0; i < 6; ++i) {
        char* end = nullptr;
        values[i] = std::strtod(p, &end);
        // For "1,2,3,4,5,6" each number ends at a comma and the sixth at the end; "1,2,3,4,5"
        // fails at the fifth, whose end is not a comma.
        if (end == p || (i < 5 && *end != ',') || (i == 5 && *end != '\0'))
            return false;
        p = end + 1;
    }
    return true;
}

} // namespace wabrin::tool
