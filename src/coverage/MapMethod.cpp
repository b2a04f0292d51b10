/*
 * Gives each map method its short name and description, and parses a short name back to its
 * method.
 */
#include "coverage/MapMethod.h"

namespace wabrin {

// The return after the switch covers values outside the four enumerators.
const char* MethodName(MapMethod method) {
    switch (method) {
    case MapMethod::Shepard:
        return "shepard";
    case MapMethod::Quadratic:
        return "quadratic";
    case MapMethod::Kriging:
        return "kriging";
    case MapMethod::Model:
        return "model";
    }
    return "";
}

const char* MethodDescription(MapMethod method) {
    switch (method) {
    case MapMethod::Shepard:
        return "local Shepard";
    case MapMethod::Quadratic:
        return "modified Shepard (local quadratics)";
    case MapMethod::Kriging:
        return "ordinary kriging";
    case MapMethod::Model:
        return "fitted sources with kriged residuals";
    }
    return "";
}

// Matching is exact and case-sensitive against each method's short name; an unknown name gives
// nullopt.
std::optional<MapMethod> ParseMethod(const std::string& name) {
    for (MapMethod m : kMapMethods)
        if (name == MethodName(m))
            return m;
    return std::nullopt;
}

} // namespace wabrin
