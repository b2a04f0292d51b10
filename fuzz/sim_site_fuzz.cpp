// Any bytes as a simulated site: reading must not crash, and a site that reads must give
// finite readings, never below its noise floor, at any position.
#include "sim/SiteField.h"
#include "sim/SiteModel.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace wabrin;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Result<SiteModel> read = ParseSiteModel(text, "fuzz.json");
    if (!read.ok()) {
        Check(!read.error().reason.empty());
        return 0;
    }
    const CSiteField field(read.value());
    CSimRandom random(1);
    for (const double at : {0.0, 3.5, -20.0}) {
        const std::vector<double> received = field.ReceivedMw(at, at / 2);
        for (const std::uint32_t frequency : {48240u, 49240u, 103600u, 114900u}) {
            const CSiteField::Reading r =
                field.Read(field.Contributions(received, frequency), random);
            Check(std::isfinite(r.totalDbm));
            Check(r.totalDbm >= read->noiseFloorDbm - 1e-9);
        }
    }
    return 0;
}
