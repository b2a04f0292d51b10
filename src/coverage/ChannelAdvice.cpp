#include "coverage/ChannelAdvice.h"

#include "coverage/SurveyPoints.h"
#include "survey/BoardRecord.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <tuple>

namespace wabrin {
namespace {

constexpr std::array<int, 3> kPlanThree = {1, 6, 11};
constexpr std::array<int, 4> kPlanFour = {1, 5, 9, 13};

// The 40 and 80 MHz blocks of the board's 5 GHz channels (802.11n/ac channelisation).
const std::vector<std::vector<int>> kBlocks40 = {{36, 40}, {44, 48},   {52, 56},
                                                 {60, 64}, {149, 153}, {157, 161}};
const std::vector<std::vector<int>> kBlocks80 = {
    {36, 40, 44, 48}, {52, 56, 60, 64}, {149, 153, 157, 161}};

// Centre frequency in MHz of a 2.4 GHz channel.
int CentreMHz(int channel) {
    return channel == 14 ? 2484 : 2407 + 5 * channel;
}

// Least occupied first, then the lower median peak, then the lower number.
bool Quieter(const ChannelMeasure& a, const ChannelMeasure& b) {
    return std::tie(a.occupancyPercent, a.medianPeakDbm, a.channel) <
           std::tie(b.occupancyPercent, b.medianPeakDbm, b.channel);
}

const ChannelMeasure* Find(const std::vector<ChannelMeasure>& measured, int channel) {
    for (const ChannelMeasure& m : measured)
        if (m.channel == channel)
            return &m;
    return nullptr;
}

// The measured blocks, best first; a block stands for its busiest channel.
std::vector<std::vector<int>> RankBlocks(const std::vector<std::vector<int>>& blocks,
                                         const std::vector<ChannelMeasure>& measured,
                                         const RegulatoryDomain& domain) {
    struct Ranked {
        ChannelMeasure worst;
        const std::vector<int>* pBlock;
    };
    std::vector<Ranked> ranked;
    for (const std::vector<int>& block : blocks) {
        ChannelMeasure worst{block.front(), -1, -1e9};
        bool bWhole = true;
        for (const int c : block) {
            const ChannelMeasure* m = Find(measured, c);
            if (!m || !Allows(domain, c)) {
                bWhole = false;
                break;
            }
            worst.occupancyPercent = std::max(worst.occupancyPercent, m->occupancyPercent);
            worst.medianPeakDbm = std::max(worst.medianPeakDbm, m->medianPeakDbm);
        }
        if (bWhole)
            ranked.push_back({worst, &block});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return Quieter(a.worst, b.worst); });
    std::vector<std::vector<int>> result;
    for (const Ranked& r : ranked)
        result.push_back(*r.pBlock);
    return result;
}

} // namespace

int ChannelStepsApart(int a, int b) {
    const int mhz = std::abs(CentreMHz(a) - CentreMHz(b));
    return (mhz + 2) / 5;
}

void CChannelTally::AddPoint(const std::vector<ChannelMetrics>& channels) {
    for (const ChannelMetrics& c : channels) {
        if (!c.metrics.Swept())
            continue;
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return e.frequency == c.frequency; });
        if (it == m_entries.end())
            it = m_entries.insert(m_entries.end(), Entry{c.frequency, {}, 0});
        // A point that swept the channel and received nothing heard it at the floor.
        it->peaks.push_back(c.metrics.HasValue() ? c.metrics.peak : std::int16_t{kPowerFloor});
        it->occupancySum += c.metrics.HasValue() ? c.metrics.occupancyPercent : 0.0;
    }
}

std::vector<ChannelSummary> CChannelTally::Result() const {
    std::vector<ChannelSummary> result;
    for (const Entry& e : m_entries) {
        std::vector<std::int16_t> peaks = e.peaks;
        const std::size_t n = peaks.size();
        // Nearest rank ceil(n/2), the median of a point's readings too.
        std::nth_element(peaks.begin(), peaks.begin() + static_cast<long>((n + 1) / 2 - 1),
                         peaks.end());
        result.push_back({e.frequency, static_cast<std::uint32_t>(n), PowerDbm(peaks[(n + 1) / 2 - 1]),
                          e.occupancySum / static_cast<double>(n)});
    }
    std::sort(result.begin(), result.end(), [](const ChannelSummary& a, const ChannelSummary& b) {
        return a.frequency < b.frequency;
    });
    return result;
}

ChannelAdvice AdviseChannels(std::span<const ChannelMeasure> input, const AdviceOptions& options) {
    ChannelAdvice advice;
    advice.domain = options.domain;
    advice.thresholdDbm = options.thresholdDbm;
    advice.measured.assign(input.begin(), input.end());
    std::sort(
        advice.measured.begin(), advice.measured.end(),
        [](const ChannelMeasure& a, const ChannelMeasure& b) { return a.channel < b.channel; });
    const std::vector<ChannelMeasure>& measured = advice.measured;

    // 2.4 GHz: the non-overlapping plan, its measured channels ranked by what the board
    // heard on each. The board's reading on a channel already holds what its neighbours
    // leak into it, so a channel is judged by its own reading alone.
    const bool bFour = options.bFourChannelPlan && Allows(options.domain, 13);
    advice.bFourChannelPlan = bFour;
    advice.bFourChannelRefused = options.bFourChannelPlan && !bFour;
    if (bFour)
        advice.plan24Channels.assign(kPlanFour.begin(), kPlanFour.end());
    else
        advice.plan24Channels.assign(kPlanThree.begin(), kPlanThree.end());
    std::vector<ChannelMeasure> plan;
    for (const int c : advice.plan24Channels) {
        const ChannelMeasure* m = Find(measured, c);
        if (!m)
            continue;
        // 20 MHz OFDM channels occupy 16.25 MHz: up to 3 steps (15 MHz) apart they share
        // spectrum without sharing a channel's carrier sense. A plan channel next to a
        // busier such neighbour would take its traffic as interference: held back.
        bool bHeldBack = false;
        if (bFour)
            for (const ChannelMeasure& k : measured) {
                const int steps = Is24GHzChannel(k.channel) ? ChannelStepsApart(c, k.channel) : 0;
                if (steps >= 1 && steps <= 3 && k.occupancyPercent > m->occupancyPercent)
                    bHeldBack = true;
            }
        if (bHeldBack)
            advice.heldBack24.push_back(c);
        else
            plan.push_back(*m);
    }
    std::sort(plan.begin(), plan.end(), Quieter);
    for (const ChannelMeasure& m : plan)
        advice.plan24.push_back(m.channel);

    // 5 GHz: 20 MHz channels, then 40 and 80 MHz blocks by their busiest channel, so a
    // block never hides a busy channel behind a quiet one.
    std::vector<ChannelMeasure> five;
    for (const ChannelMeasure& m : measured)
        if (Is5GHzChannel(m.channel) && Allows(options.domain, m.channel))
            five.push_back(m);
    std::sort(five.begin(), five.end(), Quieter);
    for (const ChannelMeasure& m : five)
        advice.ranked5.push_back(m.channel);
    advice.ranked40 = RankBlocks(kBlocks40, measured, options.domain);
    advice.ranked80 = RankBlocks(kBlocks80, measured, options.domain);

    for (const int c : AllowedChannels(options.domain)) {
        if (!Find(measured, c))
            advice.notMeasured.push_back(c);
        else if (IsDfsChannel(c))
            advice.dfs.push_back(c);
    }
    for (const ChannelMeasure& m : measured)
        if (m.channel != 0 && !Allows(options.domain, m.channel))
            advice.notAllowed.push_back(m.channel);
    return advice;
}

ChannelAdvice AdviseChannels(const std::vector<ChannelSummary>& summary,
                             const std::function<int(std::uint32_t)>& channelOf,
                             const AdviceOptions& options) {
    std::vector<ChannelMeasure> measured;
    for (const ChannelSummary& c : summary)
        if (const int channel = channelOf(c.frequency); channel != 0)
            measured.push_back({channel, c.meanOccupancyPercent, c.medianPeakDbm});
    return AdviseChannels(measured, options);
}

Status SummariseChannels(CSurveyFile& file, const SurveyLayout& layout, double thresholdDbm,
                         std::vector<ChannelSummary>& summary) {
    CChannelTally tally;
    CChannelMetricsPass metrics(thresholdDbm);
    Status read = ForEachSurveyPoint(file, layout, [&](const SurveyPoint& point) {
        if (!point.record.deleted)
            tally.AddPoint(metrics.Compute(point.scans));
    });
    summary = tally.Result();
    return read;
}

} // namespace wabrin
