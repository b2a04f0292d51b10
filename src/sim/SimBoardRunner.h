// CSimBoardRunner: serves the simulated board on a new pseudo-terminal from a
// thread of its own. The collector opens the returned device path as its port.
#pragma once

#include "sim/PseudoTerminal.h"
#include "sim/SimBoard.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wabrin {

class CSimBoardRunner {
public:
    // 115200 baud, 10 bits a byte on the wire.
    static constexpr int kBytesPerSecond = 11520;

    explicit CSimBoardRunner(std::uint64_t nSeed = 1, SimBoardQuirks quirks = {})
        : m_nSeed(nSeed), m_quirks(std::move(quirks)) {}
    ~CSimBoardRunner() { Stop(); }
    CSimBoardRunner(const CSimBoardRunner&) = delete;
    CSimBoardRunner& operator=(const CSimBoardRunner&) = delete;

    // The site the board simulates from the next Start on (nothing: readings drawn as
    // without a site), and where the surveyor stands, in plan pixels, which may change
    // at any time from any thread; each sweep takes the position current at its start.
    void SetSite(std::shared_ptr<const CSiteField> pSite) { m_pSite = std::move(pSite); }
    void SetPosition(double x, double y);

    // Open the pseudo-terminal and start serving; the device path. Paced: the board's bytes leave at line rate,
    // so a sweep takes as long as on the real board; unpaced: as fast as read.
    Result<std::string> Start(bool bPaced = true);
    // Stop serving and close the pseudo-terminal; the board starts afresh on Start.
    void Stop();

    std::string DevicePath() const;
    // Everything the collector has sent (the first MiB), for tests.
    std::vector<std::uint8_t> ReceivedBytes() const;
    std::uint64_t BytesSent() const { return m_nBytesSent.load(); }

private:
    void Serve(bool bPaced);

    std::uint64_t m_nSeed;
    SimBoardQuirks m_quirks;
    CPseudoTerminal m_pty;
    int m_hStopEvent = -1;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_received;
    std::atomic<std::uint64_t> m_nBytesSent{0};
    std::shared_ptr<const CSiteField> m_pSite;
    CSimBoard::PlanPosition m_position; // under m_mutex
};

} // namespace wabrin
