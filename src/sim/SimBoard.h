// CSimBoard: the receiver board's side of the link, without any I/O. It takes the
// collector's bytes and produces, frame by frame, what the board sends back: the
// handshake answers, the status message and whole sweeps of believable readings.
#pragma once

#include "link/Parser.h"

#include "sim/SiteField.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wabrin {

// How a board may misbehave, for tests of the collector's and the tool's defences.
struct SimBoardQuirks {
    std::string strFirmwareVersion; // sent in message 1 instead of the usual text
    std::string strSerialNumber;    // sent in message 2 instead of the usual text
    int nExtraSweepEnds = 0;        // message 12 with 0 repeated after each sweep
    bool bHangUpOnSweep = false;    // the board hangs up when asked for a sweep
};

class CSimBoard {
public:
    static constexpr const char* kFirmwareVersion = "2.41";
    static constexpr const char* kSerialNumber = "WB104729"; // at most 8 characters
    static constexpr int kStatusEntries = 2;                 // entries in message 8

    explicit CSimBoard(std::uint64_t nSeed = 1, SimBoardQuirks quirks = {});

    // Where the surveyor stands, in plan pixels: asked at the start of each sweep.
    struct PlanPosition {
        double x = 0, y = 0;
    };
    using PositionSource = std::function<PlanPosition()>;
    // From now on the readings are those of the site at the position the source gives
    // (a real board has no idea where it is: the position comes from outside the link).
    // Without a site the readings are drawn as before, whatever the position.
    void SetSite(std::shared_ptr<const CSiteField> pSite, PositionSource position);

    // The collector's bytes, in pieces of any size.
    void Receive(const std::uint8_t* data, std::size_t n);
    // The next frame the board sends; false when it has nothing to send. Answers
    // to commands go before the next frame of a running sweep.
    bool NextFrame(std::vector<std::uint8_t>& frame);

    bool SweepRunning() const { return m_sweep.phase != Phase::Idle; }
    // The board has hung up (a quirk): whoever serves it closes the line.
    bool HungUp() const { return m_bHungUp; }
    // Commands taken so far, by type (command 3 has no answer: tests count it).
    int CommandCount(std::uint8_t type) const { return m_commandCounts[type]; }
    std::uint32_t SweepsStarted() const { return m_nSweeps; }

private:
    enum class Phase { Idle, Start, Announce, Records, End };
    struct Sweep {
        Phase phase = Phase::Idle;
        std::uint16_t recordsPerChannel = 0;
        std::vector<std::uint32_t> frequencies;
        std::size_t channel = 0;
        std::uint32_t record = 0;
    };

    void OnCommand(std::uint8_t type, const std::uint8_t* data, std::size_t n);
    void StartSweep(const std::uint8_t* data, std::size_t n);
    std::vector<std::uint8_t> NextSweepFrame();
    std::vector<std::uint8_t> StatusMessage();
    std::vector<std::uint8_t> Reading(std::size_t slot, std::uint32_t frequency,
                                      std::uint16_t index);
    std::vector<std::uint8_t> SiteReading(std::size_t slot, std::uint32_t frequency,
                                          std::uint16_t index);
    std::int16_t& ChannelPower(std::uint32_t frequency);
    std::uint32_t Random(std::uint32_t range); // 0 .. range-1
    int RandomBetween(int lo, int hi);         // lo .. hi inclusive

    CParser m_parser;
    SimBoardQuirks m_quirks;
    bool m_bHungUp = false;
    std::deque<std::vector<std::uint8_t>> m_answers;
    Sweep m_sweep;
    std::uint32_t m_nSweeps = 0;
    std::uint64_t m_nRandom;
    std::map<std::uint32_t, std::int16_t> m_channelPower; // 1/16 dBm, per frequency
    std::array<int, 256> m_commandCounts{};
    // The simulated site, and what the current sweep's position receives.
    std::shared_ptr<const CSiteField> m_pSite;
    PositionSource m_position;
    CSimRandom m_siteRandom;
    std::vector<double> m_receivedMw;
    std::uint32_t m_nContributionsFrequency = 0;
    std::vector<CSiteField::Contribution> m_contributions;
};

} // namespace wabrin
