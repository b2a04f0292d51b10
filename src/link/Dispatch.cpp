// The message dispatcher: verifies a packet's check byte, keeps ReceiverState up to
// date from board messages, answers the handshake and notifies the site view.
#include "link/Dispatch.h"

#include "link/Protocol.h"
#include "link/ReceiverState.h"
#include "link/TransmitBuffer.h"

#include <algorithm>
#include <cstring>

namespace wabrin {
namespace {

// The payload without its check byte; a field it is too short to hold reads as zeros.
struct Payload {
    const std::uint8_t* p;
    std::uint32_t n;

    std::uint8_t Byte(std::uint32_t i) const { return i < n ? p[i] : 0; }
    std::uint16_t U16(std::uint32_t i) const {
        return static_cast<std::uint16_t>(Byte(i) | Byte(i + 1) << 8);
    }
    std::uint32_t U32(std::uint32_t i) const {
        return static_cast<std::uint32_t>(U16(i)) | static_cast<std::uint32_t>(U16(i + 2)) << 16;
    }
    // Copy text up to its first zero byte, at most max bytes; the rest of out is zero.
    void Text(char* out, std::size_t size, std::uint32_t max) const {
        std::memset(out, 0, size);
        for (std::uint32_t i = 0; i < max && i < n && p[i] != 0; ++i)
            out[i] = static_cast<char>(p[i]);
    }
};

// XOR of the type and every payload byte, eight bytes at a time.
std::uint8_t Check(std::uint8_t type, const std::uint8_t* p, std::uint32_t n) {
    std::uint64_t wide = 0;
    std::uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        wide ^= word;
    }
    wide ^= wide >> 32;
    wide ^= wide >> 16;
    wide ^= wide >> 8;
    std::uint8_t check = static_cast<std::uint8_t>(type ^ wide);
    for (; i < n; ++i)
        check ^= p[i];
    return check;
}

void Notify(const ReceiverState& s, unsigned wParam) {
    if (s.hNotifyWnd)
        s.hNotifyWnd->PostNotify(wParam);
}

void StoreRecord(ReceiverState& s, const Payload& data) {
    // The record's 33 bytes, padded with zeros when the payload is short, so the
    // fields read directly.
    std::uint8_t padded[kBoardRecordSize] = {};
    const std::uint8_t* record = data.p;
    if (data.n < kBoardRecordSize) {
        if (data.n > 0)
            std::memcpy(padded, data.p, data.n);
        record = padded;
    }

    int slot = kChannelSlots - 1; // frequencies not in the list land in the last slot
    for (int i = 0; i < kChannelSlots; ++i) {
        if (s.frequencyList[i] == s.currentFrequency) {
            slot = i;
            break;
        }
    }
    // An index past the table has no entry of its own: the record is not stored, but
    // it is still a reading of this channel and counts like any other.
    const std::uint16_t index = RecordIndex(record);
    if (index < kRecordsPerSlot) {
        std::memcpy(s.recordTable[slot][index], record, kBoardRecordSize);
        s.received.set(static_cast<std::size_t>(slot) * kRecordsPerSlot + index);
    }

    s.lastPower = TotalPower(record);
    if (s.lastPower > s.slotMaxPower[slot])
        s.slotMaxPower[slot] = s.lastPower;

    std::int16_t range = kPowerFloor;
    for (int i = 0; i < kRangePowerCount; ++i) {
        // 0 means no value; written without branches, as range values are noisy.
        const std::int16_t value = RangePower(record, i);
        range = std::max(range, value != 0 ? value : kPowerFloor);
    }
    s.lastRangePower = range;
    if (range > s.slotMaxRangePower[slot])
        s.slotMaxRangePower[slot] = range;

    if (s.lastPower > s.sweepMaxPower)
        s.sweepMaxPower = s.lastPower;
}

void Act(ReceiverState& s, CTransmitBuffer& buffer, std::uint8_t type, const Payload& data) {
    switch (type) {
    case kMsgFirmware:
        data.Text(s.firmwareVersion, sizeof s.firmwareVersion, sizeof s.firmwareVersion - 1);
        SendCommand(0, nullptr, kCmdSerial, buffer);
        break;
    case kMsgSerial:
        data.Text(s.serialNumber, sizeof s.serialNumber, 8);
        SendCommand(0, nullptr, kCmdStatus, buffer);
        break;
    case kMsgStatus: {
        const std::uint8_t reply = kStatusReplyByte;
        SendCommand(1, &reply, kCmdStatusReply, buffer);
        break;
    }
    case kMsgRecord:
        StoreRecord(s, data);
        ++s.recordCount; // wraps at 65536; 0 counts as a multiple of ten
        if (s.recordCount % 10 == 0)
            Notify(s, kNotifyNewReadings);
        break;
    case kMsgFrequency:
        s.currentFrequency = data.U32(0);
        if (s.currentFrequency == 0) {
            // Posted under the lock before the flag clears: whoever sees the sweep
            // stopped knows its store is already queued.
            if (s.ownSweep == OwnSweep::Running)
                s.ownSweep = OwnSweep::Ended;
            Notify(s, kNotifySweepDone);
            s.sweepRunning = false;
        }
        break;
    case kMsgSweepStart:
        if (s.ownSweep == OwnSweep::Requested) {
            // The board starts the sweep asked for: from now on its readings count.
            s.ownSweep = OwnSweep::Running;
            s.received.reset();
        }
        s.sweepRunning = true;
        s.recordCount = 0;
        s.sweepMaxPower = kPowerFloor;
        for (int i = 0; i < kChannelSlots; ++i) {
            s.slotMaxPower[i] = kPowerFloor;
            s.slotMaxRangePower[i] = kPowerFloor;
        }
        break;
    default:
        break; // unknown messages are ignored
    }
}

} // namespace

void DispatchPacket(CReceiverState& receiverState, CTransmitBuffer& buffer, std::uint8_t type,
                    const std::uint8_t* payload, std::uint32_t length) {
    if (Check(type, payload, length) != 0)
        return; // a broken packet has no effect at all
    const Payload data{payload, length > 0 ? length - 1 : 0};
    receiverState.Dispatching([&](ReceiverState& s) { Act(s, buffer, type, data); });
}

void DispatchPacket(std::uint8_t type, const std::uint8_t* payload, std::uint32_t length) {
    DispatchPacket(g_receiverState, g_transmit, type, payload, length);
}

} // namespace wabrin
