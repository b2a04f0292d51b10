// The ways a map is interpolated from its samples, by name.
#pragma once

#include <optional>
#include <string>

namespace wabrin {

enum class MapMethod {
    Shepard,   // local Shepard: Franke-Little weighted average within the radius
    Quadratic, // modified Shepard: the same weights over a local quadratic fit at each sample
    Kriging,   // ordinary kriging with the survey's fitted variogram, nearest samples
    Model,     // the transmitters the readings imply (log-distance), their residuals kriged
};
inline constexpr MapMethod kMapMethods[] = {MapMethod::Shepard, MapMethod::Quadratic,
                                            MapMethod::Kriging, MapMethod::Model};

// "shepard", "quadratic", "kriging", "model".
const char* MethodName(MapMethod method);
// "local Shepard", "modified Shepard (local quadratics)", "ordinary kriging", "fitted
// sources with kriged residuals".
const char* MethodDescription(MapMethod method);
std::optional<MapMethod> ParseMethod(const std::string& name);

} // namespace wabrin
