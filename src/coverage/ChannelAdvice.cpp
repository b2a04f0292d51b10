#include "coverage/ChannelAdvice.h"

#include "coverage/SurveyPoints.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace wabrin {
namespace {

// Overlap of two 2.4 GHz channels 0, 1, ... 5 steps of 5 MHz apart: the transmit
// spectral mask of a 22 MHz-wide DSSS channel (20 MHz OFDM occupies the same mask)
// integrated against the same mask shifted by the spacing, normalised to 1 for the same
// channel. These are the published spectral-overlap factors for 802.11b/g channels; at
// 30 MHz and beyond the masks no longer meet.
constexpr std::array<double, 6> kOverlap = {1.0, 0.7272, 0.2714, 0.0375, 0.0054, 0.0008};

constexpr std::array<int, 3> kPlanThree = {1, 6, 11};
constexpr std::array<int, 4> kPlanFour = {1, 5, 9, 13};

std::string JoinChannels(const std::vector<int>& channels) {
    std::string text;
    for (std::size_t i = 0; i < channels.size(); ++i)
        text += (i ? ", " : "") + std::to_string(channels[i]);
    return text;
}

std::string Score(double score) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", score);
    return text;
}

// Centre frequency in MHz of a 2.4 GHz channel.
int CentreMHz(int channel) {
    return channel == 14 ? 2484 : 2407 + 5 * channel;
}

} // namespace

double OverlapWeight(int nApart) {
    nApart = std::abs(nApart);
    return nApart < static_cast<int>(kOverlap.size()) ? kOverlap[nApart] : 0.0;
}

int ChannelStepsApart(int a, int b) {
    const int mhz = std::abs(CentreMHz(a) - CentreMHz(b));
    return (mhz + 2) / 5;
}

double PlanScore(std::span<const int> plan, std::span<const ChannelOccupancy> measured) {
    if (plan.empty())
        return 0;
    double total = 0;
    for (const int c : plan)
        for (const ChannelOccupancy& k : measured)
            if (Is24GHzChannel(k.channel))
                total += OverlapWeight(ChannelStepsApart(c, k.channel)) * k.occupancyPercent;
    return total / static_cast<double>(plan.size());
}

void CChannelTally::AddPoint(const std::vector<ChannelMetrics>& channels) {
    for (const ChannelMetrics& c : channels) {
        if (!c.metrics.HasValue())
            continue;
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return e.frequency == c.frequency; });
        if (it == m_entries.end())
            it = m_entries.insert(m_entries.end(), Entry{c.frequency, {}, 0});
        it->peaks.push_back(c.metrics.peak);
        it->occupancySum += c.metrics.occupancyPercent;
    }
}

std::vector<ChannelSummary> CChannelTally::Result() const {
    std::vector<ChannelSummary> result;
    for (const Entry& e : m_entries) {
        std::vector<std::int16_t> peaks = e.peaks;
        const std::size_t n = peaks.size();
        std::sort(peaks.begin(), peaks.end());
        const int middle = n % 2 ? 2 * peaks[n / 2] : peaks[n / 2 - 1] + peaks[n / 2];
        result.push_back({e.frequency, static_cast<std::uint32_t>(n), middle / 32.0,
                          e.occupancySum / static_cast<double>(n)});
    }
    std::sort(result.begin(), result.end(), [](const ChannelSummary& a, const ChannelSummary& b) {
        return a.frequency < b.frequency;
    });
    return result;
}

ChannelAdvice AdviseChannels(std::span<const ChannelOccupancy> measured) {
    ChannelAdvice advice;
    const bool bAny24 =
        std::any_of(measured.begin(), measured.end(),
                    [](const ChannelOccupancy& k) { return Is24GHzChannel(k.channel); });
    if (bAny24) {
        PlanChoice three{{kPlanThree.begin(), kPlanThree.end()}, PlanScore(kPlanThree, measured)};
        PlanChoice four{{kPlanFour.begin(), kPlanFour.end()}, PlanScore(kPlanFour, measured)};
        if (four.score < three.score)
            std::swap(three, four);
        advice.plan24 = std::move(three);
        advice.otherPlan24 = std::move(four);
    }
    std::vector<ChannelOccupancy> five;
    for (const ChannelOccupancy& k : measured)
        if (Is5GHzChannel(k.channel))
            five.push_back(k);
    std::sort(five.begin(), five.end(), [](const ChannelOccupancy& a, const ChannelOccupancy& b) {
        if (a.occupancyPercent != b.occupancyPercent)
            return a.occupancyPercent < b.occupancyPercent;
        return a.channel < b.channel;
    });
    for (const ChannelOccupancy& k : five)
        advice.ranked5.push_back(k.channel);
    return advice;
}

ChannelAdvice AdviseChannels(const std::vector<ChannelSummary>& summary,
                             const std::function<int(std::uint32_t)>& channelOf) {
    std::vector<ChannelOccupancy> measured;
    for (const ChannelSummary& c : summary)
        measured.push_back({channelOf(c.frequency), c.meanOccupancyPercent});
    return AdviseChannels(measured);
}

std::vector<std::string> AdviceLines(const ChannelAdvice& advice) {
    std::vector<std::string> lines;
    if (advice.plan24)
        lines.push_back("2.4 GHz plan: " + JoinChannels(advice.plan24->channels) + " (score " +
                        Score(advice.plan24->score) + "; " +
                        JoinChannels(advice.otherPlan24->channels) + " scores " +
                        Score(advice.otherPlan24->score) + ")");
    else
        lines.push_back("2.4 GHz plan: no 2.4 GHz channel measured");
    lines.push_back(
        "5 GHz channels from least to most occupied: " +
        (advice.ranked5.empty() ? std::string("none measured") : JoinChannels(advice.ranked5)));
    return lines;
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
