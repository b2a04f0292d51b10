// ReceiverState: the live board state, written by the dispatcher on the
// communication thread and read by the UI thread. CReceiver guards it; readers take
// consistent copies.
#pragma once

#include "platform/Notify.h"
#include "survey/CompletedSweep.h"

#include <cstdint>
#include <mutex>

namespace wabrin {

struct ReceiverState {
    ReceiverState(); // the initial values

    CNotifyTarget* hNotifyWnd;
    char serialNumber[32];    // "XXXXXX" until message 2
    char firmwareVersion[32]; // "0.00" until message 1
    std::uint16_t recordCount;
    std::int16_t lastPower;
    std::int16_t sweepMaxPower;
    std::int16_t lastRangePower;
    std::uint32_t channelTable[kChannelSlots];
    std::uint16_t recordsPerChannel;
    std::uint8_t channelCount;
    std::uint32_t frequencyList[kChannelSlots];
    std::uint8_t recordTable[kChannelSlots][kRecordsPerSlot][kBoardRecordSize];
    std::int16_t slotMaxPower[kChannelSlots];
    std::int16_t slotMaxRangePower[kChannelSlots];
    std::uint32_t currentFrequency;
    bool sweepRunning;
};

// Everything the views show, without the record table.
struct ReceiverReadout {
    char serialNumber[32];
    char firmwareVersion[32];
    std::uint16_t recordCount;
    std::int16_t lastPower;
    std::int16_t sweepMaxPower;
    std::int16_t lastRangePower;
    std::uint16_t recordsPerChannel;
    std::uint8_t channelCount;
    std::uint32_t frequencyList[kChannelSlots];
    std::int16_t slotMaxPower[kChannelSlots];
    std::int16_t slotMaxRangePower[kChannelSlots];
    std::uint32_t currentFrequency;
    bool sweepRunning;

    bool operator==(const ReceiverReadout&) const = default;
};

// Guards one ReceiverState. The lock is recursive so that a notification target that
// reads the state from inside PostNotify (called with the lock held) cannot deadlock.
class CReceiver {
public:
    CReceiver();
    ~CReceiver();
    CReceiver(const CReceiver&) = delete;
    CReceiver& operator=(const CReceiver&) = delete;

    ReceiverReadout Readout() const;
    // The sweep as it stands now: shape, frequencies, the channelCount x
    // recordsPerChannel records of the table and sweepMaxPower.
    CompletedSweep CopyCompletedSweep() const;
    // The target's PostNotify runs on the dispatching thread with the lock held: it
    // must only queue the notification. nullptr drops notifications.
    void SetNotifyTarget(CNotifyTarget* pTarget);
    // Run f(ReceiverState&) under the lock (sweep start, dispatch, tests).
    template <class F> decltype(auto) WithLock(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(*m_pState);
    }
    template <class F> decltype(auto) WithLock(F&& f) const {
        std::lock_guard lock(m_mutex);
        return f(static_cast<const ReceiverState&>(*m_pState));
    }
    // Run f(ReceiverState&) under the lock unless a packet is already being
    // dispatched (the busy flag); false when refused.
    template <class F> bool Dispatching(F&& f) {
        std::lock_guard lock(m_mutex);
        if (m_bBusy)
            return false;
        m_bBusy = true;
        struct Clear {
            bool& bBusy;
            ~Clear() { bBusy = false; }
        } clear{m_bBusy};
        f(*m_pState);
        return true;
    }
    void Reset(); // back to the initial values (tests)

private:
    mutable std::recursive_mutex m_mutex;
    bool m_bBusy = false;    // set while one packet is being dispatched
    ReceiverState* m_pState; // about 1 MB: kept on the heap
};

extern CReceiver g_receiver;

} // namespace wabrin
