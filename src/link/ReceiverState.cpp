// The live receiver state with its initial values, the lock that the communication
// thread and the UI thread share it under, and the copies they take of it.
#include "link/ReceiverState.h"

#include "link/ChannelTable.h"

#include <algorithm>
#include <cstring>

namespace wabrin {
namespace {

constexpr char kInitialSerialNumber[] = "XXXXXX";
constexpr char kInitialFirmwareVersion[] = "0.00";

void SetInitialValues(ReceiverState& s) {
    s.hNotifyWnd = nullptr;
    // Both identity texts are rewritten, so HandshakeDone is false until the board answers the
    // handshake again.
    ForgetBoardIdentity(s);
    s.recordCount = 0;
    s.lastPower = 0;
    s.sweepMaxPower = 0;
    s.lastRangePower = 0;
    // Slots past ChannelTable.size() stay zero; the rest take the table's frequencies in table
    // order.
    std::fill(std::begin(s.channelTable), std::end(s.channelTable), 0u);
    for (std::size_t i = 0; i < ChannelTable.size(); ++i)
        s.channelTable[i] = ChannelTable[i].frequency;
    // Start with a sweep shape of 5 channels × 200 records, matching the five preset frequencies
    // below.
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
    s.ownSweep = OwnSweep::None;
    // No entry has a reading yet, so a later filler copy would fill every entry.
    s.received.reset();
}

// The sweep's shape comes from the UI's own command 13, but never reaches past the
// table: 32 slots of 1000 records. With bFiller, entries without a reading in the
// own sweep read as no signal: all zero but the total power at the floor.
CompletedSweep CopySweep(const ReceiverState& s, bool bFiller) {
    CompletedSweep sweep;
    sweep.recordsPerChannel = std::min<std::uint16_t>(s.recordsPerChannel, kRecordsPerSlot);
    sweep.channelCount = std::min<std::uint8_t>(s.channelCount, kChannelSlots);
    std::copy(std::begin(s.frequencyList), std::end(s.frequencyList), sweep.frequencyList.begin());
    sweep.sweepMaxPower = s.sweepMaxPower;
    // One record per slot and step in slot order, for example 5 × 200 = 1000 records.
    sweep.records.resize(std::size_t{sweep.channelCount} * sweep.recordsPerChannel);
    std::size_t n = 0;
    for (int slot = 0; slot < sweep.channelCount; ++slot) {
        for (int k = 0; k < sweep.recordsPerChannel; ++k) {
            std::uint8_t* record = sweep.records[n++].data();
            // The bitset uses a full kRecordsPerSlot stride per slot even when the sweep uses
            // fewer records per channel. Record k of slot 1 is therefore bit 1000 + k.
            if (!bFiller || s.received[static_cast<std::size_t>(slot) * kRecordsPerSlot + k])
                std::memcpy(record, s.recordTable[slot][k], kBoardRecordSize);
            else
                SetTotalPower(record, kPowerFloor); // the rest is zero already
        }
    }
    return sweep;
}

} // namespace

// Zeroing first leaves every byte past the text at zero. ReceiverReadout's defaulted == compares
// the whole arrays, so leftover bytes from a longer earlier text would make two equal texts
// compare unequal.
void ForgetBoardIdentity(ReceiverState& s) {
    std::memset(s.serialNumber, 0, sizeof s.serialNumber);
    std::strcpy(s.serialNumber, kInitialSerialNumber);
    std::memset(s.firmwareVersion, 0, sizeof s.firmwareVersion);
    std::strcpy(s.firmwareVersion, kInitialFirmwareVersion);
}

// Both texts must have changed; a board that has sent only its firmware version is not yet
// handshaken.
bool HandshakeDone(const ReceiverReadout& readout) {
    return std::strcmp(readout.firmwareVersion, kInitialFirmwareVersion) != 0 &&
           std::strcmp(readout.serialNumber, kInitialSerialNumber) != 0;
}

ReceiverState::ReceiverState() {
    SetInitialValues(*this);
}

CReceiverState::CReceiverState() = default;
CReceiverState::~CReceiverState() = default;

// Created on first use by whichever locked caller comes first; every caller in this file holds
// m_mutex here.
ReceiverState& CReceiverState::State() const {
    if (!m_pState)
        m_pState = std::make_unique<ReceiverState>();
    return *m_pState;
}

ReceiverReadout CReceiverState::Readout() const {
    std::lock_guard lock(m_mutex);
    // Slices off the base part, copying the texts and figures but not the tables or the
    // notification target.
    return static_cast<const ReceiverReadout&>(State());
}

CompletedSweep CReceiverState::CopyCompletedSweep() const {
    std::lock_guard lock(m_mutex);
    return CopySweep(State(), false);
}

std::optional<CompletedSweep> CReceiverState::TakeCompletedSweep() {
    std::lock_guard lock(m_mutex);
    // Only an own sweep that has ended is handed out.
    if (State().ownSweep != OwnSweep::Ended)
        return std::nullopt;
    // Cleared before copying, so a second call returns nothing until another own sweep ends.
    State().ownSweep = OwnSweep::None;
    return CopySweep(State(), true);
}

void CReceiverState::SetNotifyTarget(CNotifyTarget* pTarget) {
    std::lock_guard lock(m_mutex);
    State().hNotifyWnd = pTarget;
}

void CReceiverState::Notify(unsigned wParam) {
    std::lock_guard lock(m_mutex);
    // Runs PostNotify under the lock; the recursive mutex lets the target read the state from
    // there.
    if (State().hNotifyWnd)
        State().hNotifyWnd->PostNotify(wParam);
}

void CReceiverState::Reset() {
    std::lock_guard lock(m_mutex);
    // SetInitialValues also sets hNotifyWnd to nullptr, so a Reset drops the notification target
    // as well.
    SetInitialValues(State());
}

} // namespace wabrin
