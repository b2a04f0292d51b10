/*
 * Works out what a receiver at a point of the simulated site hears on a channel. The constructor
 * merges the model's access points and interferers into one transmitter list, gives each
 * transmitter its own shadow field seeded from the model's seed, and precomputes each
 * transmitter's share of every ChannelTable frequency. ReceivedMw gives every transmitter's power
 * at a position from path loss, crossed walls and shadowing. Contributions scales those powers by
 * one channel's shares and drops silent transmitters. Read then draws which transmitters are on
 * and one fading factor, giving total and per-range dBm over the noise floor.
 */
#include "sim/SiteField.h"

#include "link/ChannelTable.h"
#include "sim/SpectralMask.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wabrin {
namespace {

// Searches ChannelTable for the channel number; a channel missing from the table gives 0 MHz.
double ChannelMHz(int channel) {
    for (const ChannelEntry& e : ChannelTable)
        if (e.channel == channel)
            return FrequencyMHz(e.frequency);
    return 0;
}

// The centre of the block a primary channel belongs to: 40 MHz pairs 36+40, 44+48, ...,
// 149+153, 157+161 (at 2.4 GHz the secondary lies above up to channel 7, else below);
// 80 MHz blocks 36-48, 52-64, 149-161.
double BlockCentreMHz(const SimAccessPoint& ap) {
    const double primary = ChannelMHz(ap.channel);
    if (ap.widthMHz == 20)
        return primary;
    const int base = ap.channel >= 149 ? 149 : 36;
    // Example: channel 44 gives step 2. At 40 MHz the centre is then 10 MHz above its primary; at
    // 80 MHz it is primary + 30 - 40, which is 10 MHz below.
    const int step = (ap.channel - base) / 4; // 20 MHz steps from the band's first channel
    if (ap.widthMHz == 40) {
        if (ap.channel <= 14)
            return ap.channel <= 7 ? primary + 10 : primary - 10;
        return step % 2 == 0 ? primary + 10 : primary - 10;
    }
    // Any width other than 20 or 40 falls through to this 80 MHz case.
    return primary + 30 - 20 * (step % 4);
}

double ToMw(double dbm) {
    return std::pow(10.0, dbm / 10);
}

// Whether segment p1-p2 crosses segment q1-q2 (touching counts).
bool Crosses(double p1x, double p1y, double p2x, double p2y, const SimWall& w) {
    auto cross = [](double ax, double ay, double bx, double by, double cx, double cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    };
    const double d1 = cross(w.x1, w.y1, w.x2, w.y2, p1x, p1y);
    const double d2 = cross(w.x1, w.y1, w.x2, w.y2, p2x, p2y);
    const double d3 = cross(p1x, p1y, p2x, p2y, w.x1, w.y1);
    const double d4 = cross(p1x, p1y, p2x, p2y, w.x2, w.y2);
    // Each segment's ends must lie on opposite sides of the other, or on it. The last clause
    // rejects a path lying on the wall's own line, so running along a wall adds no loss.
    return ((d1 > 0) != (d2 > 0) || d1 == 0 || d2 == 0) &&
           ((d3 > 0) != (d4 > 0) || d3 == 0 || d4 == 0) && !(d1 == 0 && d2 == 0);
}

} // namespace

CSiteField::CSiteField(SiteModel model)
    : m_model(std::move(model)), m_noiseMw(ToMw(m_model.noiseFloorDbm)) {
    for (const SimAccessPoint& ap : m_model.accessPoints)
        m_transmitters.push_back({ap.x, ap.y, ap.txPowerDbm, ap.duty, BlockCentreMHz(ap),
                                  static_cast<double>(ap.widthMHz), true});
    for (const SimInterferer& s : m_model.interferers)
        m_transmitters.push_back({s.x, s.y, s.powerDbm, s.duty, s.centreMHz, s.widthMHz, false});
    const SimPropagation& p = m_model.propagation;
    // Streams start at 1, so every transmitter's seed is derived through SubSeed.
    for (std::size_t k = 0; k < m_transmitters.size(); ++k)
        m_shadows.emplace_back(SubSeed(m_model.seed, k + 1), p.shadowSigmaDb, p.shadowCorrelationM);
    // Shares for every table frequency are computed once here, so Contributions can reuse them for
    // each sweep.
    for (const ChannelEntry& e : ChannelTable)
        m_shares.emplace(e.frequency, ComputeShares(e.frequency));
}

std::vector<CSiteField::Shares> CSiteField::ComputeShares(std::uint32_t frequency) const {
    const double centre = FrequencyMHz(frequency);
    const double lo = centre - kChannelWidthMHz / 2;
    // Each of the kRanges slices covers an equal part of the channel, and one share is computed
    // per slice.
    const double slice = kChannelWidthMHz / kRanges;
    std::vector<Shares> shares;
    for (const Transmitter& t : m_transmitters) {
        auto share = [&](double a, double b) {
            return t.bOfdm ? OfdmShareIn(t.centreMHz, static_cast<int>(t.widthMHz), a, b)
                           : FlatShareIn(t.centreMHz, t.widthMHz, a, b);
        };
        Shares s;
        s.channel = share(lo, lo + kChannelWidthMHz);
        for (int r = 0; r < kRanges; ++r)
            s.range[r] = share(lo + r * slice, lo + (r + 1) * slice);
        shares.push_back(s);
    }
    return shares;
}

double CSiteField::WallLossDb(double x1, double y1, double x2, double y2) const {
    double loss = 0;
    for (const SimWall& w : m_model.walls)
        if (Crosses(x1, y1, x2, y2, w))
            loss += w.attenuationDb;
    return loss;
}

double CSiteField::ReceivedDbm(std::size_t k, double x, double y) const {
    const Transmitter& t = m_transmitters[k];
    const SimPropagation& p = m_model.propagation;
    // The distance is floored at minDistanceM, which keeps log10 finite at the transmitter itself.
    const double d = std::max(std::hypot(x - t.x, y - t.y), p.minDistanceM);
    // Free-space loss at 1 m: 20 log10(f / MHz) - 27.55 dB.
    const double l0 = 20 * std::log10(t.centreMHz) - 27.55;
    const double loss = l0 + 10 * p.exponent * std::log10(d) + WallLossDb(t.x, t.y, x, y);
    // The shadowing is sampled at the receiver's position from this transmitter's own field.
    return t.powerDbm - loss + m_shadows[k].At(x, y);
}

std::vector<double> CSiteField::ReceivedMw(double x, double y) const {
    std::vector<double> mw(m_transmitters.size());
    for (std::size_t k = 0; k < mw.size(); ++k)
        mw[k] = ToMw(ReceivedDbm(k, x, y));
    return mw;
}

std::vector<CSiteField::Contribution>
CSiteField::Contributions(const std::vector<double>& receivedMw, std::uint32_t frequency) const {
    const auto it = m_shares.find(frequency);
    // A frequency that is not in the table is computed on the spot, and the reference below binds
    // to whichever list applies.
    const std::vector<Shares> computed =
        it == m_shares.end() ? ComputeShares(frequency) : std::vector<Shares>{};
    const std::vector<Shares>& shares = it == m_shares.end() ? computed : it->second;
    std::vector<Contribution> out;
    // Bounded by both sizes, so a short receivedMw only leaves out the later transmitters.
    for (std::size_t k = 0; k < m_transmitters.size() && k < receivedMw.size(); ++k) {
        if (shares[k].channel <= 0 || m_transmitters[k].duty <= 0)
            continue;
        Contribution c;
        c.mw = receivedMw[k] * shares[k].channel;
        c.duty = m_transmitters[k].duty;
        for (int r = 0; r < kRanges; ++r)
            c.rangeMw[r] = receivedMw[k] * shares[k].range[r];
        out.push_back(c);
    }
    return out;
}

// The fading is one log-normal draw per reading on the summed signal: the strongest
// transmitter dominates a reading, and its fading is what moves it.
CSiteField::Reading CSiteField::Read(const std::vector<Contribution>& contributions,
                                     CSimRandom& random) const {
    double signal = 0;
    std::array<double, kRanges> range{};
    for (const Contribution& c : contributions) {
        // Duty acts as the chance that the transmitter is on for this reading; a duty of 1 or more
        // is always on.
        if (random.Uniform() >= c.duty)
            continue;
        signal += c.mw;
        for (int r = 0; r < kRanges; ++r)
            range[r] += c.rangeMw[r];
    }
    // One factor scales the total and every range alike. Example: sigma 4 dB and a normal draw of
    // -0.5 give -2 dB, a factor of about 0.63.
    const double fading = ToMw(m_model.propagation.fadingSigmaDb * random.Normal());
    Reading reading;
    // The noise is added unfaded, so with no signal the total equals the noise floor.
    reading.totalDbm = 10 * std::log10(m_noiseMw + fading * signal);
    // A range holds a fifth of the channel's noise; it has a value when the signal in it
    // stands at least 3 dB above that.
    const double rangeNoise = m_noiseMw / kRanges;
    for (int r = 0; r < kRanges; ++r) {
        const double mw = rangeNoise + fading * range[r];
        reading.rangeDbm[r] =
            mw >= 2 * rangeNoise ? 10 * std::log10(mw) : std::numeric_limits<double>::quiet_NaN();
    }
    return reading;
}

} // namespace wabrin
