// Commands to the board: the single-frame transmit buffer with its event, the
// command sender, the channel table, the stored channel selection and StartSweep.
#include "link/Commands.h"

#include "link/Frame.h"
#include "link/ReceiverState.h"
#include "platform/Profile.h"
#include "platform/Prompts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace wabrin {

const std::array<ChannelEntry, 26> ChannelTable = {{
    {1, 48240},    {2, 48340},    {3, 48440},   {4, 48540},   {5, 48640},    {6, 48740},
    {7, 48840},    {8, 48940},    {9, 49040},   {10, 49140},  {11, 49240},   {12, 49340},
    {13, 49440},   {14, 49680},   {36, 103600}, {40, 104000}, {44, 104400},  {48, 104800},
    {52, 105200},  {56, 105600},  {60, 106000}, {64, 106400}, {149, 114900}, {153, 115300},
    {157, 115700}, {161, 116100},
}};

CTransmitBuffer g_transmit;

// The frame bytes start zeroed; the eventfd is non-blocking, so a Take with a zero counter cannot
// block, and if creation fails it stays -1, which Place and Take then skip.
CTransmitBuffer::CTransmitBuffer() : frameBytes{} {
    // Readable while its counter is non-zero, so the communication thread can poll()
    // the port and the buffer together.
    m_nEventFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

CTransmitBuffer::~CTransmitBuffer() {
    if (m_nEventFd >= 0)
        close(m_nEventFd);
}

// Frames longer than 128 bytes are cut to their first 128. The event is written only on the change
// from not signalled to signalled, so its counter stays at 1 however many frames are placed before
// a Take, and a second Place simply overwrites the first frame.
void CTransmitBuffer::Place(const std::uint8_t* frame, std::size_t n) {
    std::lock_guard lock(m_mutex);
    frameLength = static_cast<std::uint32_t>(std::min(n, kFrameCapacity));
    if (frameLength > 0)
        std::memcpy(frameBytes, frame, frameLength);
    if (!m_bSignalled && m_nEventFd >= 0) {
        const std::uint64_t one = 1;
        while (write(m_nEventFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    m_bSignalled = true;
}

// The single read drains the counter to zero, so poll() stops waking the communication thread
// until the next Place; with nothing waiting, frame is left as it was.
bool CTransmitBuffer::Take(std::vector<std::uint8_t>& frame) {
    std::lock_guard lock(m_mutex);
    if (!m_bSignalled)
        return false;
    frame.assign(frameBytes, frameBytes + frameLength);
    if (m_nEventFd >= 0) {
        std::uint64_t count = 0;
        while (read(m_nEventFd, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    m_bSignalled = false;
    return true;
}

bool CTransmitBuffer::IsSignalled() const {
    std::lock_guard lock(m_mutex);
    return m_bSignalled;
}

// An empty payload is framed with a null data pointer, and the frame is placed even when Place has
// to cut it.
bool SendCommand(std::uint32_t n, const std::uint8_t* data, std::uint8_t type,
                 CTransmitBuffer& buffer) {
    const std::vector<std::uint8_t> frame = BuildFrame(type, n > 0 ? data : nullptr, n);
    buffer.Place(frame.data(), frame.size());
    return true;
}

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

std::uint16_t ChannelNumberOf(std::uint32_t frequency) {
    for (const ChannelEntry& entry : ChannelTable)
        if (entry.frequency == frequency)
            return entry.channel;
    return 0;
}

namespace {
const char kSelectionSection[] = "QelWabrin";
std::string SelectionEntry(int index) {
    return "ScanList" + std::to_string(index);
}
} // namespace

int ReadChannelSelection(int index) {
    return Profile().GetProfileInt(kSelectionSection, SelectionEntry(index), 0);
}

void WriteChannelSelection(int index, int value) {
    Profile().WriteProfileInt(kSelectionSection, SelectionEntry(index), value);
}

void StartSweep(CReceiver& receiver, CTransmitBuffer& buffer) {
    // Read the stored selection before taking the lock: the profile may touch disk.
    std::array<bool, 26> selected{};
    // Entry i of the stored selection goes with table row i, and any non-zero value selects that
    // channel.
    for (std::size_t i = 0; i < ChannelTable.size(); ++i)
        selected[i] = ReadChannelSelection(static_cast<int>(i)) != 0;

    std::vector<std::uint8_t> data;
    // Command 13's payload is little-endian: records per channel in two bytes, the channel count
    // in one, then four bytes per frequency, taken from the state's channelTable. For example,
    // selecting channels 1, 6 and 11 gives a count of 3 and 500 records, so the payload is F4 01
    // 03 followed by 12 frequency bytes, 15 in all.
    receiver.WithLock([&](ReceiverState& s) {
        // With nothing selected, the state keeps 200 records per channel and a count of 0.
        s.recordsPerChannel = 200;
        s.channelCount = 0;
        // In table order; list entries past the last selected one keep their values.
        for (std::size_t i = 0; i < ChannelTable.size(); ++i)
            if (selected[i])
                s.frequencyList[s.channelCount++] = s.channelTable[i];
        if (s.channelCount == 0)
            return;
        s.recordsPerChannel = RecordsPerChannelFor(s.channelCount);
        data.push_back(static_cast<std::uint8_t>(s.recordsPerChannel));
        data.push_back(static_cast<std::uint8_t>(s.recordsPerChannel >> 8));
        data.push_back(s.channelCount);
        for (int i = 0; i < s.channelCount; ++i)
            for (int shift = 0; shift < 32; shift += 8)
                data.push_back(static_cast<std::uint8_t>(s.frequencyList[i] >> shift));
    });
    // The payload is empty only when no channel was selected, and then nothing is sent.
    if (data.empty()) {
        Prompts().MessageBox("No Channels Selected. Go to Scan List Dialog.", MsgButtons::Ok);
        return;
    }
    SendCommand(static_cast<std::uint32_t>(data.size()), data.data(), 13, buffer);
}

void StartSweep() {
    StartSweep(g_receiver, g_transmit);
}

} // namespace wabrin
