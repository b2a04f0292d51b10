// The simulation's random numbers: one small generator with the same sequence on every
// platform, so that a seed gives the same site and the same walk everywhere.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

namespace wabrin {

class CSimRandom {
public:
    explicit CSimRandom(std::uint64_t seed) : m_state(seed) {}

    // splitmix64: every seed, 0 included, starts a good sequence.
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Standard normal (Box-Muller; the second value is dropped for a simple state).
    double Normal() {
        const double u = 1.0 - Uniform(); // (0, 1]
        const double v = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
    }

private:
    std::uint64_t m_state;
};

// A seed of its own for the stream'th part of a seeded whole (a transmitter's shadowing).
inline std::uint64_t SubSeed(std::uint64_t seed, std::uint64_t stream) {
    CSimRandom r(seed ^ (stream * 0xD1B54A32D192ED03ULL));
    return r.Next();
}

} // namespace wabrin
