// The channel advice in words: what `survey channels`, the Channels window and the
// report say.
#include "coverage/ChannelAdvice.h"

#include <algorithm>
#include <charconv>

namespace wabrin {
namespace {

// To one decimal, without a trailing ".0".
std::string Number(double value) {
    char text[64];
    char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
    // to_chars with one fixed decimal prints 62.0 as "62.0", and the last two characters are
    // dropped to give "62". A value of -0.04 prints "-0.0", is trimmed to "-0" and is then
    // returned as "0".
    if (end - text >= 2 && end[-1] == '0' && end[-2] == '.')
        end -= 2;
    std::string s(text, end);
    return s == "-0" ? "0" : s;
}

// Joins with ", " and puts no separator before the first item, so {1, 11, 6} gives "1, 11, 6" and
// an empty list gives an empty string.
std::string Join(const std::vector<int>& channels) {
    std::string text;
    for (std::size_t i = 0; i < channels.size(); ++i)
        text += (i ? ", " : "") + std::to_string(channels[i]);
    return text;
}

// A block is named by its first and last channel, so {36, 40, 44, 48} becomes "36-48". The blocks
// passed in come from the advice's ranked lists, which hold only blocks of two or four channels.
std::string BlockName(const std::vector<int>& block) {
    return std::to_string(block.front()) + "-" + std::to_string(block.back());
}

const ChannelMeasure& MeasureOf(const ChannelAdvice& advice, int channel) {
    for (const ChannelMeasure& m : advice.measured)
        if (m.channel == channel)
            return m;
    // A channel missing from advice.measured gets a default measure: channel 0, 0 % occupancy and
    // the floor as its median peak. Every formatter can then look up any channel without checking
    // first.
    static const ChannelMeasure none;
    return none;
}

// "6: busy 62 % of the time at -85 dBm, median peak -50 dBm".
std::string Reason(const ChannelAdvice& advice, int channel) {
    // Occupancy is stated against the advice's threshold, because that threshold decides which
    // readings counted as busy.
    const ChannelMeasure& m = MeasureOf(advice, channel);
    return std::to_string(channel) + ": busy " + Number(m.occupancyPercent) + " % of the time at " +
           Number(advice.thresholdDbm) + " dBm, median peak " + Number(m.medianPeakDbm) + " dBm" +
           (IsDfsChannel(channel) ? " (DFS)" : "");
}

// The busiest measured channel that partly overlaps a 2.4 GHz plan channel and is busier
// than it; 0 for none. Partly overlapping: 1 to 4 steps apart for 22 MHz DSSS channels
// (the three-channel plan), 1 to 3 for 20 MHz OFDM alone (the four-channel plan).
int BusierNeighbour(const ChannelAdvice& advice, int channel) {
    // Only neighbours strictly busier than the channel itself qualify, since the search starts at
    // its own occupancy. The busiest of them wins, and on a tie the first found wins, which is the
    // lower number because measured is sorted by channel. Example: 6 at 40 %, 4 at 55 % and 8 at
    // 70 % gives 8.
    const int reach = advice.bFourChannelPlan ? 3 : 4;
    const ChannelMeasure& own = MeasureOf(advice, channel);
    int busiest = 0;
    double occupancy = own.occupancyPercent;
    for (const ChannelMeasure& k : advice.measured) {
        if (!Is24GHzChannel(k.channel))
            continue;
        // A distance of 0 steps is the channel itself, and the lower bound of 1 excludes it.
        const int steps = ChannelStepsApart(channel, k.channel);
        if (steps >= 1 && steps <= reach && k.occupancyPercent > occupancy) {
            busiest = k.channel;
            occupancy = k.occupancyPercent;
        }
    }
    return busiest;
}

std::string Neighbour(const ChannelAdvice& advice, int channel, int neighbour) {
    // Channel 14 against 13: the centres are 2484 and 2472 MHz, 12 MHz apart, so (12+2)/5 gives 2
    // steps, reported as "2 steps (10 MHz)".
    const int steps = ChannelStepsApart(channel, neighbour);
    return "channel " + std::to_string(neighbour) + ", " + std::to_string(steps) +
           (steps == 1 ? " step" : " steps") + " (" + std::to_string(5 * steps) +
           " MHz) away, is busier: " + Number(MeasureOf(advice, neighbour).occupancyPercent) + " %";
}

void Blocks(std::vector<std::string>& lines, const ChannelAdvice& advice,
            const std::vector<std::vector<int>>& blocks, const char* width) {
    if (blocks.empty()) {
        lines.push_back(std::string("5 GHz ") + width +
                        " MHz blocks: none with every channel measured");
        return;
    }
    std::string text = std::string("5 GHz ") + width + " MHz blocks, best first:";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The busiest channel of each block is found again here from occupancy alone. Because the
        // comparison is strict, a tie keeps the earlier channel.
        int busiest = blocks[i].front();
        for (const int c : blocks[i])
            if (MeasureOf(advice, c).occupancyPercent > MeasureOf(advice, busiest).occupancyPercent)
                busiest = c;
        text += (i ? ", " : " ") + BlockName(blocks[i]) + " (busiest " + std::to_string(busiest) +
                ": " + Number(MeasureOf(advice, busiest).occupancyPercent) + " %)";
    }
    lines.push_back(text);
}

} // namespace

std::vector<std::string> AdviceLines(const ChannelAdvice& advice) {
    std::vector<std::string> lines;
    lines.push_back(std::string("Country: ") + advice.domain.code + " (" +
                    advice.domain.description + ")");
    if (advice.bFourChannelRefused)
        lines.push_back(std::string("Four-channel plan 1, 5, 9, 13 not used: ") +
                        advice.domain.code + " does not allow channel 13");
    const std::string plan = "2.4 GHz plan " + Join(advice.plan24Channels);
    // Three cases: no plan channel was measured; every measured plan channel was held back (this
    // can happen only in the four-channel plan); or some plan channels remain, listed in ranked
    // order.
    if (advice.plan24.empty() && advice.heldBack24.empty())
        lines.push_back(plan + ": none of its channels measured");
    else if (advice.plan24.empty())
        lines.push_back(plan + ": every measured channel held back");
    else
        lines.push_back(plan + ", best first: " + Join(advice.plan24));
    for (const int c : advice.plan24) {
        std::string line = "  " + Reason(advice, c);
        // In the three-channel plan a busier neighbour up to 4 steps away is only noted here.
        // Nothing is held back, because AdviseChannels holds channels back only in the
        // four-channel plan.
        if (const int k = BusierNeighbour(advice, c); k != 0)
            line += "; " + Neighbour(advice, c, k);
        lines.push_back(line);
    }
    // AdviseChannels held this channel back because of a strictly busier 2.4 GHz channel 1 to 3
    // steps away. The four-channel reach here is also 3, so BusierNeighbour finds that channel or
    // a busier one and never returns 0.
    for (const int c : advice.heldBack24)
        lines.push_back("  " + std::to_string(c) + ": held back, " +
                        Neighbour(advice, c, BusierNeighbour(advice, c)) + " against " +
                        Number(MeasureOf(advice, c).occupancyPercent) + " %");
    // Collects the measured 2.4 GHz channels that are not in the plan, for example 3 and 8 beside
    // 1, 6, 11. They are listed with their occupancy so they can be compared.
    std::string outside;
    for (const ChannelMeasure& m : advice.measured)
        if (Is24GHzChannel(m.channel) &&
            std::find(advice.plan24Channels.begin(), advice.plan24Channels.end(), m.channel) ==
                advice.plan24Channels.end())
            outside += (outside.empty() ? "" : ", ") + std::to_string(m.channel) + " (busy " +
                       Number(m.occupancyPercent) + " %)";
    if (!outside.empty())
        lines.push_back("2.4 GHz channels measured outside the plan, never recommended (they "
                        "partly overlap its channels): " +
                        outside);
    if (advice.ranked5.empty()) {
        lines.push_back("5 GHz channels: none measured");
    } else {
        lines.push_back("5 GHz channels, least to most occupied: " + Join(advice.ranked5));
        for (const int c : advice.ranked5)
            lines.push_back("  " + Reason(advice, c));
        // The block lines appear only when some 5 GHz channel is ranked. Any ranked block needs
        // all its channels measured and allowed, and those channels would also appear in ranked5.
        Blocks(lines, advice, advice.ranked40, "40");
        Blocks(lines, advice, advice.ranked80, "80");
    }
    if (!advice.dfs.empty())
        lines.push_back("DFS channels measured (the access point must detect radar and leave "
                        "the channel when it hears one): " +
                        Join(advice.dfs));
    if (!advice.notAllowed.empty())
        lines.push_back(std::string("Measured but not allowed in ") + advice.domain.code + ": " +
                        Join(advice.notAllowed));
    if (!advice.notMeasured.empty())
        lines.push_back(std::string("Not measured (allowed in ") + advice.domain.code +
                        ", never recommended): " + Join(advice.notMeasured));
    return lines;
}

} // namespace wabrin
