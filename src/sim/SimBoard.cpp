#include "sim/SimBoard.h"

#include "link/Frame.h"
#include "link/Protocol.h"
#include "platform/ByteOrder.h"
#include "survey/BoardRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace wabrin {
namespace {

// Powers in 1/16 dBm: what a survey of a building sees, -95 dBm to -25 dBm.
constexpr int kPowerMin = -95 * 16;
constexpr int kPowerMax = -25 * 16;
constexpr int kNoiseFloor = -100 * 16;

// What the simulated board puts in the record's bytes the collector does not read.
constexpr int kSlotOffset = 2;
constexpr int kFrequencyOffset = 3;
constexpr int kNoiseFloorOffset = 7;
constexpr int kSweepNumberOffset = 9;
constexpr int SampleCountOffset(int range) {
    return RangePowerOffset(range) + 2;
}

std::vector<std::uint8_t> Frame(std::uint8_t type, const std::vector<std::uint8_t>& data) {
    return BuildBoardFrame(type, data.data(), data.size());
}

} // namespace

CSimBoard::CSimBoard(std::uint64_t nSeed, SimBoardQuirks quirks)
    : m_quirks(std::move(quirks)), m_nRandom(nSeed ? nSeed : 1), m_siteRandom(nSeed) {}

void CSimBoard::SetSite(std::shared_ptr<const CSiteField> pSite, PositionSource position) {
    m_pSite = std::move(pSite);
    m_position = std::move(position);
    m_nContributionsFrequency = 0;
}

void CSimBoard::Receive(const std::uint8_t* data, std::size_t n) {
    m_parser.Feed(data, n, [this](std::uint8_t type, const std::uint8_t* p, std::uint32_t length) {
        // The collector ends its data with a zero in place of a check byte.
        OnCommand(type, p, length ? length - 1 : 0);
    });
}

void CSimBoard::OnCommand(std::uint8_t type, const std::uint8_t* data, std::size_t n) {
    ++m_commandCounts[type];
    auto text = [](const std::string& quirk, const char* usual) {
        const std::string chosen = quirk.empty() ? usual : quirk;
        return std::vector<std::uint8_t>(chosen.c_str(), chosen.c_str() + chosen.size() + 1);
    };
    switch (type) {
    case kCmdHello:
        m_answers.push_back(Frame(kMsgFirmware, text(m_quirks.strFirmwareVersion, kFirmwareVersion)));
        break;
    case kCmdSerial:
        m_answers.push_back(Frame(kMsgSerial, text(m_quirks.strSerialNumber, kSerialNumber)));
        break;
    case kCmdStatus:
        m_answers.push_back(StatusMessage());
        break;
    case kCmdSweep:
        if (m_quirks.bHangUpOnSweep)
            m_bHungUp = true;
        else
            StartSweep(data, n);
        break;
    default: // the status reply and anything unknown: taken without an answer
        break;
    }
}

// A command 13 that arrives during a sweep abandons that sweep where it stands (no
// closing message 12 with 0) and starts the new one with message 13: the collector
// has already replaced its frequency list, so readings of the old sweep would be
// filed under the wrong channels. A malformed command 13 is ignored.
void CSimBoard::StartSweep(const std::uint8_t* data, std::size_t n) {
    if (n < 3)
        return;
    std::size_t count = data[2];
    if (count > std::size_t{kChannelSlots} || n < 3 + 4 * count)
        return;
    m_sweep = Sweep{};
    m_sweep.phase = Phase::Start;
    m_sweep.recordsPerChannel = le::U16(data);
    for (std::size_t i = 0; i < count; ++i)
        m_sweep.frequencies.push_back(le::U32(data + 3 + 4 * i));
    ++m_nSweeps;
    if (m_pSite) {
        const PlanPosition at = m_position ? m_position() : PlanPosition{};
        m_receivedMw = m_pSite->ReceivedMw(m_pSite->Metres(at.x), m_pSite->Metres(at.y));
        m_nContributionsFrequency = 0;
        return;
    }
    // The surveyor has walked on since the last sweep: every channel drifts a little.
    for (auto& [frequency, power] : m_channelPower)
        power = static_cast<std::int16_t>(
            std::clamp(power + RandomBetween(-64, 64), kPowerMin + 48, kPowerMax - 48));
}

bool CSimBoard::NextFrame(std::vector<std::uint8_t>& frame) {
    if (!m_answers.empty()) {
        frame = std::move(m_answers.front());
        m_answers.pop_front();
        return true;
    }
    if (m_sweep.phase == Phase::Idle)
        return false;
    frame = NextSweepFrame();
    return true;
}

// Message 13, then per channel message 12 with its frequency and its readings, then
// message 12 with frequency 0.
std::vector<std::uint8_t> CSimBoard::NextSweepFrame() {
    std::vector<std::uint8_t> frequency(4, 0);
    Sweep& s = m_sweep;
    switch (s.phase) {
    case Phase::Start:
        s.phase = s.frequencies.empty() ? Phase::End : Phase::Announce;
        return Frame(kMsgSweepStart, {});
    case Phase::Announce:
        le::PutU32(frequency.data(), s.frequencies[s.channel]);
        s.record = 0;
        s.phase = s.recordsPerChannel ? Phase::Records : Phase::Announce;
        if (!s.recordsPerChannel && ++s.channel == s.frequencies.size())
            s.phase = Phase::End;
        return Frame(kMsgFrequency, frequency);
    case Phase::Records: {
        std::vector<std::uint8_t> reading =
            Reading(s.channel, s.frequencies[s.channel], static_cast<std::uint16_t>(s.record));
        if (++s.record == s.recordsPerChannel)
            s.phase = ++s.channel == s.frequencies.size() ? Phase::End : Phase::Announce;
        return Frame(kMsgRecord, reading);
    }
    case Phase::End:
    case Phase::Idle:
        break;
    }
    s = Sweep{};
    for (int i = 0; i < m_quirks.nExtraSweepEnds; ++i)
        m_answers.push_back(Frame(kMsgFrequency, frequency));
    return Frame(kMsgFrequency, frequency);
}

// Count byte, then entries of 8 bytes: uint16 entry number, int16 value, uint32
// counter. Board temperature in 1/16 degC and the number of sweeps so far.
std::vector<std::uint8_t> CSimBoard::StatusMessage() {
    std::vector<std::uint8_t> data(1 + 8 * kStatusEntries, 0);
    data[0] = kStatusEntries;
    le::PutU16(&data[1], 1);
    le::PutI16(&data[3], static_cast<std::int16_t>(16 * 38 + RandomBetween(-8, 8)));
    le::PutU32(&data[5], m_nSweeps);
    le::PutU16(&data[9], 2);
    le::PutI16(&data[11], static_cast<std::int16_t>(kNoiseFloor));
    le::PutU32(&data[13], m_nSweeps);
    return Frame(kMsgStatus, data);
}

// One 33-byte board record. Bytes 2-12 carry the slot, the frequency, the noise floor
// and the sweep number; each range power is followed by its sample count.
std::vector<std::uint8_t> CSimBoard::Reading(std::size_t slot, std::uint32_t frequency,
                                             std::uint16_t index) {
    if (m_pSite)
        return SiteReading(slot, frequency, index);
    std::vector<std::uint8_t> r(kBoardRecordSize, 0);
    int power = std::clamp(ChannelPower(frequency) + RandomBetween(-40, 40), kPowerMin, kPowerMax);
    SetRecordIndex(r.data(), index);
    r[kSlotOffset] = static_cast<std::uint8_t>(slot);
    le::PutU32(&r[kFrequencyOffset], frequency);
    le::PutI16(&r[kNoiseFloorOffset],
               static_cast<std::int16_t>(kNoiseFloor + RandomBetween(-16, 16)));
    le::PutU32(&r[kSweepNumberOffset], m_nSweeps);
    for (int range = 0; range < kRangePowerCount; ++range) {
        // Nearer ranges see the signal more often; a missing value is 0.
        bool bSeen = static_cast<int>(Random(100)) < 80 - 15 * range;
        int value = bSeen ? std::max(power - RandomBetween(8, 160), kNoiseFloor) : 0;
        SetRangePower(r.data(), range, static_cast<std::int16_t>(value));
        le::PutU16(&r[SampleCountOffset(range)],
                   static_cast<std::uint16_t>(bSeen ? 1 + Random(40) : 0));
    }
    SetTotalPower(r.data(), static_cast<std::int16_t>(power));
    return r;
}

// A reading of the site at the sweep's position. Powers are rounded to 1/16 dBm; a range
// with nothing above its noise has the value 0, as on the board.
std::vector<std::uint8_t> CSimBoard::SiteReading(std::size_t slot, std::uint32_t frequency,
                                                 std::uint16_t index) {
    if (m_nContributionsFrequency != frequency || frequency == 0) {
        m_contributions = m_pSite->Contributions(m_receivedMw, frequency);
        m_nContributionsFrequency = frequency;
    }
    const CSiteField::Reading reading = m_pSite->Read(m_contributions, m_siteRandom);
    auto sixteenths = [](double dbm) {
        return static_cast<std::int16_t>(std::clamp<long>(std::lround(dbm * 16), -1999, 32767));
    };
    std::vector<std::uint8_t> r(kBoardRecordSize, 0);
    SetRecordIndex(r.data(), index);
    r[kSlotOffset] = static_cast<std::uint8_t>(slot);
    le::PutU32(&r[kFrequencyOffset], frequency);
    le::PutI16(&r[kNoiseFloorOffset], sixteenths(m_pSite->Model().noiseFloorDbm));
    le::PutU32(&r[kSweepNumberOffset], m_nSweeps);
    for (int range = 0; range < kRangePowerCount; ++range) {
        const double dbm = reading.rangeDbm[static_cast<std::size_t>(range)];
        const bool bSeen = dbm == dbm;
        std::int16_t value = bSeen ? sixteenths(dbm) : 0;
        if (bSeen && value == 0)
            value = -1; // 0 would read as no value
        SetRangePower(r.data(), range, value);
        le::PutU16(&r[SampleCountOffset(range)], static_cast<std::uint16_t>(bSeen ? 40 : 0));
    }
    SetTotalPower(r.data(), sixteenths(reading.totalDbm));
    return r;
}

// Where a channel stands now; a channel first heard gets a level of its own, the
// 2.4 GHz band louder than the 5 GHz band.
std::int16_t& CSimBoard::ChannelPower(std::uint32_t frequency) {
    auto it = m_channelPower.find(frequency);
    if (it == m_channelPower.end()) {
        int level = frequency < 60000 ? RandomBetween(-80 * 16, -40 * 16)
                                      : RandomBetween(-88 * 16, -55 * 16);
        it = m_channelPower.emplace(frequency, static_cast<std::int16_t>(level)).first;
    }
    return it->second;
}

std::uint32_t CSimBoard::Random(std::uint32_t range) {
    // xorshift64*: small, and the same sequence on every platform.
    m_nRandom ^= m_nRandom >> 12;
    m_nRandom ^= m_nRandom << 25;
    m_nRandom ^= m_nRandom >> 27;
    std::uint64_t value = m_nRandom * 2685821657736338717ULL;
    return static_cast<std::uint32_t>((value >> 32) % range);
}

int CSimBoard::RandomBetween(int lo, int hi) {
    return lo + static_cast<int>(Random(static_cast<std::uint32_t>(hi - lo + 1)));
}

} // namespace wabrin
