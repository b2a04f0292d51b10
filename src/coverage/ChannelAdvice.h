// Channel advice from a survey's measured occupancy: which 2.4 GHz channel plan suffers
// least from what is already on the air, and the 5 GHz channels from least to most
// occupied.
#pragma once

#include "coverage/Metrics.h"
#include "survey/SurveyFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace wabrin {

// One channel over a whole survey: how many live points measured it (had readings), the
// median of those points' peaks (for an even count the mean of the two middle ones) and
// their mean occupancy.
struct ChannelSummary {
    std::uint32_t frequency = 0; // 50 kHz units
    std::uint32_t points = 0;
    double medianPeakDbm = 0;
    double meanOccupancyPercent = 0;
};

// Gathers the channels of the live points one point at a time; keeps one peak per point
// and channel, never the readings.
class CChannelTally {
public:
    // The metrics of one point's swept channels (deleted points are the caller's to skip).
    void AddPoint(const std::vector<ChannelMetrics>& channels);
    // The channels measured by at least one point, by frequency.
    std::vector<ChannelSummary> Result() const;

private:
    struct Entry {
        std::uint32_t frequency = 0;
        std::vector<std::int16_t> peaks; // 1/16 dBm
        double occupancySum = 0;
    };
    std::vector<Entry> m_entries;
};

// One measured channel: its IEEE 802.11 number and its occupancy over the survey, in
// percent of readings at or above the threshold.
struct ChannelOccupancy {
    int channel = 0;
    double occupancyPercent = 0;
};

// The share of a 2.4 GHz channel's power that a receiver on a channel nApart 5 MHz steps
// away picks up: 1, 0.7272, 0.2714, 0.0375, 0.0054, 0.0008 for 0 to 5 steps, 0 from 6.
double OverlapWeight(int nApart);
// 5 MHz steps between the centres of two 2.4 GHz channels, rounded to the nearest step
// (|a-b| for channels 1-13; channel 14 lies 12 MHz above channel 13).
int ChannelStepsApart(int a, int b);

constexpr bool Is24GHzChannel(int channel) {
    return channel >= 1 && channel <= 14;
}
constexpr bool Is5GHzChannel(int channel) {
    return channel >= 36;
}

// A plan's score: the mean over its channels c of the sum over the measured 2.4 GHz
// channels k of OverlapWeight(steps between c and k) x occupancy(k). Lower is better.
double PlanScore(std::span<const int> plan, std::span<const ChannelOccupancy> measured);

struct PlanChoice {
    std::vector<int> channels;
    double score = 0;
};

struct ChannelAdvice {
    // The plan with the lower score ({1,6,11} on a tie); none when no 2.4 GHz channel
    // was measured.
    std::optional<PlanChoice> plan24;
    std::optional<PlanChoice> otherPlan24; // the plan not chosen, for comparison
    // The measured 5 GHz channels from least to most occupied, ties by channel number.
    std::vector<int> ranked5;
};

ChannelAdvice AdviseChannels(std::span<const ChannelOccupancy> measured);
// The advice for a survey's channels; channelOf gives the channel number of a frequency
// (the board's channel table; 0 for none).
ChannelAdvice AdviseChannels(const std::vector<ChannelSummary>& summary,
                             const std::function<int(std::uint32_t)>& channelOf);

// The advice in words, two lines: "2.4 GHz plan: 1, 6, 11 (score 3.21; 1, 5, 9, 13 scores
// 4.02)" and "5 GHz channels from least to most occupied: 36, 44, 40".
std::vector<std::string> AdviceLines(const ChannelAdvice& advice);

// The channels of the live points of an open, validated file, read a point at a time,
// up to a read error.
Status SummariseChannels(CSurveyFile& file, const SurveyLayout& layout, double thresholdDbm,
                         std::vector<ChannelSummary>& summary);

} // namespace wabrin
