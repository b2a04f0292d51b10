// Log-normal shadowing that is spatially correlated: a Gaussian random field in dB with
// standard deviation sigma and the exponential correlation exp(-d / dc) of Gudmundson's
// model, drawn from a seed so that the same seed gives the same field. Made as a sum of
// random Fourier features (Rahimi and Recht): wave vectors drawn from the field's
// spectral density, which for the exponential correlation in the plane is a bivariate
// Cauchy law of scale 1/dc.
#pragma once

#include <cstdint>
#include <vector>

namespace wabrin {

class CShadowField {
public:
    static constexpr int kFeatures = 192;

    CShadowField(std::uint64_t seed, double sigmaDb, double correlationM);
    // dB at a position in metres; 0 everywhere when sigma is 0.
    double At(double x, double y) const;

private:
    struct Feature {
        double kx, ky, phase;
    };
    std::vector<Feature> m_features;
    double m_amplitude;
};

} // namespace wabrin
