/*
 * Maps 802.11 channel numbers to board frequencies in 50 kHz units and back, picks how many
 * records per channel a sweep asks for from its channel count, and reads and writes the per-row
 * channel selection kept in the profile.
 */
#include "link/ChannelTable.h"

#include "platform/Profile.h"

#include <string>

namespace wabrin {
namespace {

const char kSelectionSection[] = "QelWabrin";

std::string SelectionEntry(int index) {
    return "ScanList" + std::to_string(index);
}

} // namespace

// Rows run from the 2.4 GHz channels to the 5 GHz ones in channel order; row i is the one that
// StartSweep pairs with selection entry ScanList<i>.
const std::array<ChannelEntry, 26> ChannelTable = {{
    {1, 48240},    {2, 48340},    {3, 48440},   {4, 48540},   {5, 48640},    {6, 48740},
    {7, 48840},    {8, 48940},    {9, 49040},   {10, 49140},  {11, 49240},   {12, 49340},
    {13, 49440},   {14, 49680},   {36, 103600}, {40, 104000}, {44, 104400},  {48, 104800},
    {52, 105200},  {56, 105600},  {60, 106000}, {64, 106400}, {149, 114900}, {153, 115300},
    {157, 115700}, {161, 116100},
}};

// Fewer channels get more records each: 8 channels fall past the switch and get 200, 11 get 150,
// and any count from 13 up gets 100.
std::uint16_t RecordsPerChannelFor(int channelCount) {
    if (channelCount <= 1)
        return 1000;
    switch (channelCount) {
    case 2:
        return 750;
    case 3:
        return 500;
    case 4:
        return 400;
    case 5:
        return 300;
    case 6:
        return 250;
    }
    if (channelCount <= 10)
        return 200;
    if (channelCount <= 12)
        return 150;
    return 100;
}

// First match by a linear search over the 26 rows; 0 is safe as the miss value because no row has
// channel number 0.
std::uint16_t ChannelNumberOf(std::uint32_t frequency) {
    for (const ChannelEntry& entry : ChannelTable)
        if (entry.frequency == frequency)
            return entry.channel;
    return 0;
}

std::optional<std::uint32_t> FrequencyOfChannel(int channel) {
    for (const ChannelEntry& entry : ChannelTable)
        if (entry.channel == channel)
            return entry.frequency;
    return std::nullopt;
}

int ReadChannelSelection(int index) {
    return Profile().GetProfileInt(kSelectionSection, SelectionEntry(index), 0);
}

void WriteChannelSelection(int index, int value) {
    Profile().WriteProfileInt(kSelectionSection, SelectionEntry(index), value);
}

} // namespace wabrin
