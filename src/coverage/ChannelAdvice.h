// Channel advice from what a survey measured on each channel: which 2.4 GHz channels of
// a non-overlapping plan and which 5 GHz channels and 40/80 MHz blocks are least busy,
// within what the country allows, recommending only channels the board measured.
#pragma once

#include "coverage/Metrics.h"
#include "coverage/Regulatory.h"
#include "survey/BoardRecord.h"
#include "survey/SurveyFile.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace wabrin {

// One channel over a whole survey: how many live points swept it, the median of those
// points' peaks (nearest rank: the point at rank ceil(n/2) of the sorted peaks; a point
// that received nothing counts at the floor, -125 dBm) and their mean occupancy (0 % for
// a point that received nothing).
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
    // The channels swept by at least one point, by frequency.
    std::vector<ChannelSummary> Result() const;

private:
    struct Entry {
        std::uint32_t frequency = 0;
        std::vector<std::int16_t> peaks; // 1/16 dBm
        double occupancySum = 0;
    };
    std::vector<Entry> m_entries;
};

// What the survey measured on one channel: its IEEE 802.11 number, the share of readings
// at or above the threshold (mean over the points) and the median of the points' peaks.
struct ChannelMeasure {
    int channel = 0;
    double occupancyPercent = 0;
    double medianPeakDbm = PowerDbm(kPowerFloor);
};

// 5 MHz steps between the centres of two 2.4 GHz channels, rounded to the nearest step
// (|a-b| for channels 1-13; channel 14 lies 12 MHz above channel 13).
int ChannelStepsApart(int a, int b);

constexpr bool Is24GHzChannel(int channel) {
    return channel >= 1 && channel <= 14;
}
constexpr bool Is5GHzChannel(int channel) {
    return channel >= 36;
}

struct AdviceOptions {
    RegulatoryDomain domain = RegulatoryDomains().front();
    // 1, 5, 9, 13 in place of 1, 6, 11: only where the domain allows 13 and no 802.11b
    // device needs serving (20 MHz OFDM channels 20 MHz apart do not overlap; 22 MHz
    // DSSS channels do).
    bool bFourChannelPlan = false;
    double thresholdDbm = kDefaultThresholdDbm;
};

struct ChannelAdvice {
    RegulatoryDomain domain = RegulatoryDomains().front();
    double thresholdDbm = kDefaultThresholdDbm;
    bool bFourChannelPlan = false;    // the plan used
    bool bFourChannelRefused = false; // asked for, but the domain does not allow 13
    std::vector<int> plan24Channels;  // the non-overlapping plan: 1, 6, 11 or 1, 5, 9, 13
    // The plan's measured channels, best first: least occupied, then the lower median
    // peak, then the lower number. A four-channel plan leaves out (heldBack24) a channel
    // next to a busier measured channel that partly overlaps it.
    std::vector<int> plan24;
    std::vector<int> heldBack24;
    // Measured 5 GHz channels the domain allows, least to most occupied (ties as above).
    std::vector<int> ranked5;
    // Blocks of 40 and 80 MHz whose every channel was measured and is allowed, best
    // first: by the occupancy of their busiest channel, then the highest median peak
    // among them, then the lower first channel.
    std::vector<std::vector<int>> ranked40;
    std::vector<std::vector<int>> ranked80;
    std::vector<int> notMeasured;         // allowed in the domain, not measured by the survey
    std::vector<int> dfs;                 // measured, allowed and needing radar detection
    std::vector<int> notAllowed;          // measured, but not allowed in the domain
    std::vector<ChannelMeasure> measured; // by channel number
};

ChannelAdvice AdviseChannels(std::span<const ChannelMeasure> measured,
                             const AdviceOptions& options);
// The advice for a survey's channels; channelOf gives the channel number of a frequency
// (the board's channel table; 0 for none).
ChannelAdvice AdviseChannels(const std::vector<ChannelSummary>& summary,
                             const std::function<int(std::uint32_t)>& channelOf,
                             const AdviceOptions& options);

// The advice in words, a line per statement, each pick with its reason:
// "Country: US (2.4 GHz 1-11; 5 GHz 36-64, 149-161)", "2.4 GHz channels 1, 6, 11, best
// first: 1, 11, 6", "  6: busy 62 % of the time at -85 dBm, median peak -50 dBm", ...
std::vector<std::string> AdviceLines(const ChannelAdvice& advice);

// The channels of the live points of an open, validated file, read a point at a time,
// up to a read error.
Status SummariseChannels(CSurveyFile& file, const SurveyLayout& layout, double thresholdDbm,
                         std::vector<ChannelSummary>& summary);

} // namespace wabrin
