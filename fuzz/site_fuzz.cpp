// Any bytes as a site project: reading must not crash (nesting included), a path that reads
// holds no control character, and a project that reads must write a text that reads back
// to the same project and rewrites to the same bytes.
#include "site/SiteProject.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

bool Printable(const std::string& path) {
    for (const char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wabrin;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Result<SiteProject> read = ParseSiteProject(text, "fuzz.wabrin");
    if (!read.ok()) {
        Check(!read.error().reason.empty());
        return 0;
    }
    const std::string written = SiteProjectText(read.value());
    const Result<SiteProject> again = ParseSiteProject(written, "fuzz.wabrin");
    Check(again.ok());
    Check(again->floors.size() == read->floors.size());
    for (const SiteFloor& floor : read->floors) {
        Check(Printable(floor.projection));
        for (const SiteSurvey& survey : floor.surveys)
            Check(Printable(survey.path));
    }
    for (std::size_t i = 0; i < read->floors.size(); ++i) {
        Check(again->floors[i].projection == read->floors[i].projection);
        Check(again->floors[i].metresPerPixel == read->floors[i].metresPerPixel);
        Check(again->floors[i].surveys.size() == read->floors[i].surveys.size());
    }
    Check(SiteProjectText(again.value()) == written);
    return 0;
}
