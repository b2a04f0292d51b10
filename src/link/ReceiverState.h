// ReceiverState: the live board state, written by the dispatcher on the
// communication thread and read by the UI thread. CReceiverState guards it; readers
// take consistent copies.
#pragma once

#include "platform/Notify.h"
#include "survey/CompletedSweep.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace wabrin {

// Everything the views show, without the tables: one definition, copied out whole.
struct ReceiverReadout {
    char serialNumber[32];    // "XXXXXX" until message 2
    char firmwareVersion[32]; // "0.00" until message 1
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

// The board has answered the handshake: both texts differ from their initial values.
bool HandshakeDone(const ReceiverReadout& readout);

// Where the sweep that this collector asked for stands. Only a sweep asked for, seen
// started by the board and ended, and not yet taken, is stored.
enum class OwnSweep : std::uint8_t {
    None,      // nothing asked for, or taken already
    Requested, // command 13 placed; the board's message 13 not yet seen
    Running,   // the board started it
    Ended,     // message 12 with frequency 0 ended it: waiting to be taken
};

struct ReceiverState : ReceiverReadout {
    ReceiverState(); // the initial values

    CNotifyTarget* hNotifyWnd;
    std::uint32_t channelTable[kChannelSlots];
    std::uint8_t recordTable[kChannelSlots][kRecordsPerSlot][kBoardRecordSize];
    OwnSweep ownSweep;
    // Entries of recordTable that received a reading since the own sweep started.
    std::bitset<kChannelSlots * kRecordsPerSlot> received;
};

// The board's texts back to their initial values: the board on the port is not known
// until it answers the handshake again.
void ForgetBoardIdentity(ReceiverState& s);

// Guards one ReceiverState. The lock is recursive so that a notification target that
// reads the state from inside PostNotify (called with the lock held) cannot deadlock.
class CReceiverState {
public:
    CReceiverState();
    ~CReceiverState();
    CReceiverState(const CReceiverState&) = delete;
    CReceiverState& operator=(const CReceiverState&) = delete;

    ReceiverReadout Readout() const;
    // The sweep as it stands now: shape, frequencies, the channelCount x
    // recordsPerChannel records of the table and sweepMaxPower.
    CompletedSweep CopyCompletedSweep() const;
    // The sweep this collector asked for, once it has ended, and only once; entries
    // that received no reading in it are filler records (no signal). Nothing while
    // no own sweep has ended, or after it has been taken.
    std::optional<CompletedSweep> TakeCompletedSweep();
    // The target's PostNotify runs on the dispatching thread with the lock held: it
    // must only queue the notification. nullptr drops notifications.
    void SetNotifyTarget(CNotifyTarget* pTarget);
    // Tell the notification target (with the lock held, as the dispatcher does).
    void Notify(unsigned wParam);
    // Run f(ReceiverState&) under the lock (sweep start, dispatch, tests).
    template <class F> decltype(auto) WithLock(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(State());
    }
    template <class F> decltype(auto) WithLock(F&& f) const {
        std::lock_guard lock(m_mutex);
        return f(static_cast<const ReceiverState&>(State()));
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
        f(State());
        return true;
    }
    void Reset(); // back to the initial values (tests)

private:
    // The state, made at its first use (with the lock held): about 1 MB, which a
    // program that never talks to a board need not fill.
    ReceiverState& State() const;

    mutable std::recursive_mutex m_mutex;
    bool m_bBusy = false; // set while one packet is being dispatched
    mutable std::unique_ptr<ReceiverState> m_pState;
};

extern CReceiverState g_receiverState;

} // namespace wabrin
