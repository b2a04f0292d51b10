// The live receiver state with its initial values, and the lock that the
// communication thread and the UI thread share it under.
#include "link/ReceiverState.h"

#include "link/Commands.h"

#include <algorithm>
#include <cstring>

namespace wabrin {
namespace {

void SetInitialValues(ReceiverState& s) {
    s.hNotifyWnd = nullptr;
    std::memset(s.serialNumber, 0, sizeof s.serialNumber);
    std::strcpy(s.serialNumber, "XXXXXX");
    std::memset(s.firmwareVersion, 0, sizeof s.firmwareVersion);
    std::strcpy(s.firmwareVersion, "0.00");
    s.recordCount = 0;
    s.lastPower = 0;
    s.sweepMaxPower = 0;
    s.lastRangePower = 0;
    std::fill(std::begin(s.channelTable), std::end(s.channelTable), 0u);
    for (std::size_t i = 0; i < ChannelTable.size(); ++i)
        s.channelTable[i] = ChannelTable[i].frequency;
    s.recordsPerChannel = 200;
    s.channelCount = 5;
    std::fill(std::begin(s.frequencyList), std::end(s.frequencyList), 0u);
    const std::uint32_t initialList[] = {48200, 48600, 49000, 49400, 49800};
    std::copy(std::begin(initialList), std::end(initialList), s.frequencyList);
    std::memset(s.recordTable, 0, sizeof s.recordTable);
    std::fill(std::begin(s.slotMaxPower), std::end(s.slotMaxPower), std::int16_t{0});
    std::fill(std::begin(s.slotMaxRangePower), std::end(s.slotMaxRangePower), std::int16_t{0});
    s.currentFrequency = 0;
    s.sweepRunning = false;
}

} // namespace

CReceiver g_receiver;

ReceiverState::ReceiverState() {
    SetInitialValues(*this);
}

CReceiver::CReceiver() : m_pState(new ReceiverState) {}

CReceiver::~CReceiver() {
    delete m_pState;
}

ReceiverReadout CReceiver::Readout() const {
    std::lock_guard lock(m_mutex);
    const ReceiverState& s = *m_pState;
    ReceiverReadout r{};
    std::memcpy(r.serialNumber, s.serialNumber, sizeof r.serialNumber);
    std::memcpy(r.firmwareVersion, s.firmwareVersion, sizeof r.firmwareVersion);
    r.recordCount = s.recordCount;
    r.lastPower = s.lastPower;
    r.sweepMaxPower = s.sweepMaxPower;
    r.lastRangePower = s.lastRangePower;
    r.recordsPerChannel = s.recordsPerChannel;
    r.channelCount = s.channelCount;
    std::copy(std::begin(s.frequencyList), std::end(s.frequencyList), r.frequencyList);
    std::copy(std::begin(s.slotMaxPower), std::end(s.slotMaxPower), r.slotMaxPower);
    std::copy(std::begin(s.slotMaxRangePower), std::end(s.slotMaxRangePower), r.slotMaxRangePower);
    r.currentFrequency = s.currentFrequency;
    r.sweepRunning = s.sweepRunning;
    return r;
}

CompletedSweep CReceiver::CopyCompletedSweep() const {
    std::lock_guard lock(m_mutex);
    const ReceiverState& s = *m_pState;
    CompletedSweep sweep;
    // The sweep's shape comes from the UI's own command 13, but never reaches past the
    // table: 32 slots of 1000 records.
    sweep.recordsPerChannel = std::min<std::uint16_t>(s.recordsPerChannel, kRecordsPerSlot);
    sweep.channelCount = std::min<std::uint8_t>(s.channelCount, kChannelSlots);
    std::copy(std::begin(s.frequencyList), std::end(s.frequencyList), sweep.frequencyList.begin());
    sweep.sweepMaxPower = s.sweepMaxPower;
    sweep.records.resize(std::size_t{sweep.channelCount} * sweep.recordsPerChannel);
    std::size_t n = 0;
    for (int slot = 0; slot < sweep.channelCount; ++slot)
        for (int k = 0; k < sweep.recordsPerChannel; ++k)
            std::memcpy(sweep.records[n++].data(), s.recordTable[slot][k], kBoardRecordSize);
    return sweep;
}

void CReceiver::SetNotifyTarget(CNotifyTarget* pTarget) {
    std::lock_guard lock(m_mutex);
    m_pState->hNotifyWnd = pTarget;
}

void CReceiver::Reset() {
    std::lock_guard lock(m_mutex);
    SetInitialValues(*m_pState);
}

} // namespace wabrin
