// A simulated site: where the access points, the walls and the other transmitters are,
// and the parameters of the propagation that carries their power to a position. Read
// from a JSON file; positions are in metres from the plan's top-left pixel, x to the
// right and y downwards, and metresPerPixel maps plan pixels to them.
#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wabrin {

struct SimAccessPoint {
    std::string name;
    double x = 0, y = 0;    // metres
    int channel = 1;        // primary channel of the board's table
    int widthMHz = 20;      // 20, 40 or 80: the block the channel belongs to
    double txPowerDbm = 17; // radiated power (EIRP)
    double duty = 0.3;      // share of time on air, 0..1
};

struct SimWall {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // metres
    double attenuationDb = 3;
};

// A transmitter that is not Wi-Fi, such as a microwave oven: flat over its width.
struct SimInterferer {
    std::string name;
    double x = 0, y = 0;
    double centreMHz = 2450;
    double widthMHz = 20;
    double powerDbm = 0;
    double duty = 0.5;
};

// The multi-wall model: L(d) = L0(f) + 10 n log10(d / 1 m) + sum of the crossed walls'
// attenuation, with L0 the free-space loss at 1 m (20 log10(f/MHz) - 27.55 dB).
struct SimPropagation {
    double exponent = 2.0;           // n: 2 is free space, the model's distance term
    double minDistanceM = 1.0;       // nearer positions count as this far
    double shadowSigmaDb = 4.0;      // log-normal shadowing, per transmitter
    double shadowCorrelationM = 3.0; // distance where its correlation falls to 1/e
    double fadingSigmaDb = 2.0;      // per reading, log-normal, on the received signal
};

struct SiteModel {
    double metresPerPixel = 0.02;
    std::uint64_t seed = 1;
    double noiseFloorDbm = -95; // in one 20 MHz channel: kTB -101 dBm plus 6 dB noise figure
    SimPropagation propagation;
    std::vector<SimAccessPoint> accessPoints;
    std::vector<SimWall> walls;
    std::vector<SimInterferer> interferers;
};

// The model in the text; a refusal names the value that is wrong ("walls[2].x1 ...").
Result<SiteModel> ParseSiteModel(const std::string& text, const std::string& subject);
Result<SiteModel> ReadSiteModel(const std::string& path);

} // namespace wabrin
