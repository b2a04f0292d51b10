/*
 * Turns the text of a site file into a SiteModel. The text is parsed once without exceptions, then
 * Parse walks the root object and reads each member through Number, Text and List, which check
 * type and range and leave the defaults in place for optional members that are absent. The first
 * wrong value throws a Refused carrying a dotted path such as "accessPoints[1].x", and
 * ParseSiteModel turns it into a refusal naming the subject. ReadSiteModel reads the file under a
 * size cap and then parses it.
 */
#include "sim/SiteModel.h"

#include "link/ChannelTable.h"
#include "platform/PosixFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <functional>

namespace wabrin {
namespace {

using Json = nlohmann::json;

// The size cap handed to ReadSmallFile: 16 MiB.
constexpr std::size_t kMaxSiteBytes = 16 * 1024 * 1024;

// Thrown by the helpers below and caught only in ParseSiteModel, so the first wrong value ends the
// whole parse.
struct Refused {
    std::string reason;
};

// With where empty (the root) the path is just the key; otherwise "walls[2]" and "attenuationDb"
// give "walls[2].attenuationDb".
std::string At(const std::string& where, const char* key) {
    return where.empty() ? key : where + "." + key;
}

// %g keeps bounds short in messages: 100000 prints as "100000", while 4294967295 prints as
// "4.29497e+09".
std::string Shown(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// A finite number within [lo, hi]; a missing member keeps the default.
void Number(const Json& object, const char* key, const std::string& where, double lo, double hi,
            double& value, bool bRequired = false) {
    const auto it = object.find(key);
    if (it == object.end()) {
        if (bRequired)
            throw Refused{At(where, key) + " is missing"};
        return;
    }
    // A non-number, a non-finite value or one outside the range refuses; the bounds are inclusive,
    // so lo and hi themselves pass.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo ||
        it->get<double>() > hi)
        throw Refused{At(where, key) + " must be a number from " + Shown(lo) + " to " + Shown(hi)};
    value = it->get<double>();
}

void Text(const Json& object, const char* key, const std::string& where, std::string& value) {
    // A missing key keeps the value as it was; a present value that is not a string refuses.
    const auto it = object.find(key);
    if (it == object.end())
        return;
    if (!it->is_string())
        throw Refused{At(where, key) + " must be a string"};
    value = it->get<std::string>();
}

// Each element of the list under key, an object, handed to f with its place.
void List(const Json& root, const char* key,
          const std::function<void(const Json&, const std::string&)>& f) {
    const auto it = root.find(key);
    if (it == root.end())
        return;
    if (!it->is_array())
        throw Refused{std::string(key) + " must be a list"};
    // Elements are numbered from zero in the path, so the third wall is reported as "walls[2]".
    for (std::size_t i = 0; i < it->size(); ++i) {
        const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
        if (!(*it)[i].is_object())
            throw Refused{where + " must be an object"};
        f((*it)[i], where);
    }
}

// The bound on every coordinate, on either side of the plan's origin.
constexpr double kMaxMetres = 100000;

SimAccessPoint AccessPoint(const Json& o, const std::string& where) {
    SimAccessPoint ap;
    Text(o, "name", where, ap.name);
    Number(o, "x", where, -kMaxMetres, kMaxMetres, ap.x, true);
    Number(o, "y", where, -kMaxMetres, kMaxMetres, ap.y, true);
    // Channel and width are read as doubles so that fractions can be caught: 36.5 passes Number,
    // truncates to 36, and then differs from ap.channel. A missing width stays at 20.
    double channel = 0, width = 20;
    Number(o, "channel", where, 1, 200, channel, true);
    Number(o, "widthMHz", where, 20, 80, width);
    ap.channel = static_cast<int>(channel);
    ap.widthMHz = static_cast<int>(width);
    if (channel != ap.channel)
        throw Refused{At(where, "channel") + " must be a whole channel number"};
    bool bKnown = false;
    // A channel must equal the number of some entry of the board's table.
    for (const ChannelEntry& e : ChannelTable)
        bKnown = bKnown || e.channel == ap.channel;
    if (!bKnown)
        throw Refused{At(where, "channel") + " must be a channel of the board's table"};
    // The check runs on the double, so 30 (inside Number's 20..80) and 40.5 both refuse.
    if (width != 20 && width != 40 && width != 80)
        throw Refused{At(where, "widthMHz") + " must be 20, 40 or 80"};
    // Channels 14 and below count as 2.4 GHz, where an 80 MHz block refuses and 40 is allowed.
    if (ap.channel <= 14 && ap.widthMHz == 80)
        throw Refused{At(where, "widthMHz") + " of 80 exists only at 5 GHz"};
    Number(o, "txPowerDbm", where, -30, 40, ap.txPowerDbm);
    Number(o, "duty", where, 0, 1, ap.duty);
    return ap;
}

SimWall Wall(const Json& o, const std::string& where) {
    SimWall w;
    for (const char* key : {"from", "to"}) {
        const auto it = o.find(key);
        // Each end must be a two-element numeric array; the shape check and the range check share
        // one message.
        if (it == o.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() ||
            !(*it)[1].is_number())
            throw Refused{At(where, key) + " must be a point [x, y] in metres"};
        // The key's first letter picks the end: "from" fills x1 and y1, "to" fills x2 and y2.
        double& x = *key == 'f' ? w.x1 : w.x2;
        double& y = *key == 'f' ? w.y1 : w.y2;
        x = (*it)[0].get<double>();
        y = (*it)[1].get<double>();
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kMaxMetres ||
            std::abs(y) > kMaxMetres)
            throw Refused{At(where, key) + " must be a point [x, y] in metres"};
    }
    // Unlike the struct's default of 3 dB, a wall must state its attenuation.
    Number(o, "attenuationDb", where, 0, 100, w.attenuationDb, true);
    return w;
}

SimInterferer Interferer(const Json& o, const std::string& where) {
    SimInterferer s;
    Text(o, "name", where, s.name);
    Number(o, "x", where, -kMaxMetres, kMaxMetres, s.x, true);
    Number(o, "y", where, -kMaxMetres, kMaxMetres, s.y, true);
    // An interferer must give its centre; its width may be as narrow as 0.1 MHz.
    Number(o, "centreMHz", where, 2000, 7000, s.centreMHz, true);
    Number(o, "widthMHz", where, 0.1, 500, s.widthMHz);
    Number(o, "powerDbm", where, -30, 40, s.powerDbm);
    Number(o, "duty", where, 0, 1, s.duty);
    return s;
}

SiteModel Parse(const Json& root) {
    if (!root.is_object())
        throw Refused{"the file must be a JSON object"};
    SiteModel m;
    // metresPerPixel is the only required member at the top level.
    Number(root, "metresPerPixel", "", 1e-6, 1000, m.metresPerPixel, true);
    double seed = 1;
    // The seed is read as a double up to 2^32 - 1, where every integer is exact, and must be
    // whole: 7.5 refuses, 7 becomes seed 7.
    Number(root, "seed", "", 0, 4294967295.0, seed);
    if (seed != std::floor(seed))
        throw Refused{"seed must be a whole number"};
    m.seed = static_cast<std::uint64_t>(seed);
    Number(root, "noiseFloorDbm", "", -130, -40, m.noiseFloorDbm);
    // Propagation is optional; members it omits keep the SimPropagation defaults.
    if (const auto it = root.find("propagation"); it != root.end()) {
        if (!it->is_object())
            throw Refused{"propagation must be an object"};
        SimPropagation& p = m.propagation;
        Number(*it, "exponent", "propagation", 1, 6, p.exponent);
        Number(*it, "minDistanceM", "propagation", 0.01, 100, p.minDistanceM);
        Number(*it, "shadowSigmaDb", "propagation", 0, 20, p.shadowSigmaDb);
        Number(*it, "shadowCorrelationM", "propagation", 0.01, 1000, p.shadowCorrelationM);
        Number(*it, "fadingSigmaDb", "propagation", 0, 20, p.fadingSigmaDb);
    }
    // The lists are read in this order and appended in file order; a refusal in an earlier list
    // stops the later ones.
    List(root, "accessPoints",
         [&](const Json& o, const std::string& w) { m.accessPoints.push_back(AccessPoint(o, w)); });
    List(root, "walls",
         [&](const Json& o, const std::string& w) { m.walls.push_back(Wall(o, w)); });
    List(root, "interferers",
         [&](const Json& o, const std::string& w) { m.interferers.push_back(Interferer(o, w)); });
    return m;
}

} // namespace

Result<SiteModel> ParseSiteModel(const std::string& text, const std::string& subject) {
    // With exceptions off, malformed text yields a discarded value rather than throwing.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded())
        return Refusal("read", subject, "not a JSON text");
    try {
        return Parse(root);
    } catch (const Refused& refused) {
        return Refusal("read", subject, refused.reason);
    } catch (const Json::exception&) {
        return Refusal("read", subject, "an unexpected value");
    }
}

Result<SiteModel> ReadSiteModel(const std::string& path) {
    // A read failure is passed on unchanged; the path becomes the subject of any parse refusal.
    const Result<std::string> text = ReadSmallFile(path, kMaxSiteBytes, "a site model");
    if (!text)
        return text.error();
    return ParseSiteModel(text.value(), path);
}

} // namespace wabrin
