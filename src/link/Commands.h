// Commands to the board: the single-frame TransmitBuffer, SendCommand, the channel
// table, the stored channel selection and StartSweep.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace wabrin {

class CReceiver;

// One waiting frame at most; the latest placed frame wins.
class CTransmitBuffer {
public:
    static constexpr std::size_t kFrameCapacity = 128;
    CTransmitBuffer();
    ~CTransmitBuffer();
    CTransmitBuffer(const CTransmitBuffer&) = delete;
    CTransmitBuffer& operator=(const CTransmitBuffer&) = delete;

    // Keep the first 128 bytes of the frame and signal the event.
    void Place(const std::uint8_t* frame, std::size_t n);
    // Take the waiting frame and clear the event; false when nothing waits.
    bool Take(std::vector<std::uint8_t>& frame);
    bool IsSignalled() const;
    // A descriptor that polls readable while a frame waits (for the link's poll()).
    int EventFd() const { return m_nEventFd; }

private:
    mutable std::mutex m_mutex;
    std::uint8_t frameBytes[kFrameCapacity];
    std::uint32_t frameLength = 0;
    bool m_bSignalled = false; // hSendEvent
    int m_nEventFd = -1;
};

extern CTransmitBuffer g_transmit;

// Frame the command and place it in the buffer; always true.
bool SendCommand(std::uint32_t n, const std::uint8_t* data, std::uint8_t type,
                 CTransmitBuffer& buffer = g_transmit);

struct ChannelEntry {
    std::uint16_t channel;   // IEEE 802.11 channel number
    std::uint32_t frequency; // 50 kHz units
};
extern const std::array<ChannelEntry, 26> ChannelTable;

// Records per channel sent in command 13 for 1 to 26 channels (fewer than 1 give
// 1000, more than 26 give 100).
std::uint16_t RecordsPerChannelFor(int channelCount);
// The channel number of the table entry with exactly this frequency, else 0.
std::uint16_t ChannelNumberOf(std::uint32_t frequency);

// Stored selection: section "QelWabrin", entries "ScanList0".."ScanList25", default 0.
int ReadChannelSelection(int index);
void WriteChannelSelection(int index, int value);

// Build frequencyList/channelCount/recordsPerChannel from the stored selection and
// send command 13, or show "No Channels Selected. Go to Scan List Dialog.".
void StartSweep(CReceiver& receiver, CTransmitBuffer& buffer);
void StartSweep(); // on g_receiver and g_transmit

} // namespace wabrin
