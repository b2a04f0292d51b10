/*
 * Gives a spatially correlated shadowing value as a sum of kFeatures cosines with random wave
 * vectors and phases. Each cosine with a uniform phase has variance 1/2, so N of them sum to N/2,
 * and the amplitude sqrt(2/N)·sigma brings that to sigma squared. With sigmaDb at or below 0 no
 * features are made, and At returns 0.
 */
#include "sim/Shadowing.h"

#include "sim/SimRandom.h"

#include <cmath>
#include <numbers>

namespace wabrin {

CShadowField::CShadowField(std::uint64_t seed, double sigmaDb, double correlationM)
    : m_amplitude(sigmaDb * std::sqrt(2.0 / kFeatures)) {
    if (sigmaDb <= 0)
        return;
    CSimRandom random(seed);
    m_features.reserve(kFeatures);
    for (int i = 0; i < kFeatures; ++i) {
        // Bivariate t with one degree of freedom: a normal pair over |normal|, scaled.
        const double gx = random.Normal(), gy = random.Normal();
        double c = std::abs(random.Normal());
        // The floor keeps the division on the next line finite.
        if (c < 1e-9)
            c = 1e-9;
        const double scale = 1.0 / (correlationM * c);
        m_features.push_back({gx * scale, gy * scale, 2 * std::numbers::pi * random.Uniform()});
    }
}

double CShadowField::At(double x, double y) const {
    double sum = 0;
    for (const Feature& f : m_features)
        sum += std::cos(f.kx * x + f.ky * y + f.phase);
    return m_amplitude * sum;
}

} // namespace wabrin
