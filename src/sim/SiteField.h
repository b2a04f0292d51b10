// The field of a simulated site: the power each transmitter delivers to a position (the
// multi-wall model with spatially correlated shadowing), how much of it falls in each
// channel the board sweeps (through the transmit mask), and the board's readings there:
// each transmitter on air with the probability of its duty cycle, the sum faded per
// reading, over the noise floor.
#pragma once

#include "link/ChannelTable.h"
#include "sim/Shadowing.h"
#include "sim/SimRandom.h"
#include "sim/SiteModel.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace wabrin {

class CSiteField {
public:
    // The 20 MHz the board measures for a channel, and five equal slices of it: the
    // range powers.
    static constexpr int kRanges = 5;
    static constexpr double kChannelWidthMHz = 20;

    struct Transmitter {
        double x = 0, y = 0;
        double powerDbm = 0;
        double duty = 0;
        double centreMHz = 0;
        double widthMHz = 20;
        bool bOfdm = true; // a Wi-Fi block (the mask), else flat
    };
    // How much of a transmitter one band holds: the channel and its five ranges.
    struct Shares {
        double channel = 0;
        std::array<double, kRanges> range{};
    };
    // One transmitter's power in a channel at a position while it is on air.
    struct Contribution {
        double mw = 0;
        double duty = 0;
        std::array<double, kRanges> rangeMw{};
    };
    struct Reading {
        double totalDbm = 0;
        std::array<double, kRanges> rangeDbm{}; // NaN: nothing above the range's noise
    };

    explicit CSiteField(SiteModel model);

    const SiteModel& Model() const { return m_model; }
    const std::vector<Transmitter>& Transmitters() const { return m_transmitters; }
    double NoiseMw() const { return m_noiseMw; }

    // The local mean power (dBm) of transmitter k at a position in metres while it is on
    // air: path loss, the walls crossed on the straight line, and shadowing.
    double ReceivedDbm(std::size_t k, double x, double y) const;
    // The sum of the attenuation of the walls the straight line crosses.
    double WallLossDb(double x1, double y1, double x2, double y2) const;
    // ReceivedDbm of every transmitter, in milliwatts.
    std::vector<double> ReceivedMw(double x, double y) const;
    // What each transmitter puts in the channel at frequency (50 kHz units), given its
    // received milliwatts; transmitters that put nothing there are left out.
    std::vector<Contribution> Contributions(const std::vector<double>& receivedMw,
                                            std::uint32_t frequency) const;
    // One reading of the channel: who is on air, the fading, the noise.
    Reading Read(const std::vector<Contribution>& contributions, CSimRandom& random) const;

    // Plan pixels to metres.
    double Metres(double pixels) const { return pixels * m_model.metresPerPixel; }

private:
    std::vector<Shares> ComputeShares(std::uint32_t frequency) const;

    SiteModel m_model;
    std::vector<Transmitter> m_transmitters;
    std::vector<CShadowField> m_shadows;
    double m_noiseMw;
    // Per frequency of the board's table, one entry per transmitter; filled at start, so
    // reading it needs no lock. Other frequencies are worked out when asked.
    std::map<std::uint32_t, std::vector<Shares>> m_shares;
};

} // namespace wabrin
