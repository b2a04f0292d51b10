// The board link as the main frame starts and ends it: the simulated board when
// asked for, the port, the communication thread and the first handshake command.
#pragma once

#include <memory>
#include <string>

namespace wabrin {

class CSimBoardRunner;
class CSiteField;

class CBoardLink {
public:
    // strPort: the device to open, empty for the stored or default one; bSimulate: run
    // the simulated board on a pseudo-terminal and connect to it; bPaced: the
    // simulated board keeps the line rate of a real board.
    CBoardLink(std::string strPort, bool bSimulate, bool bPaced = true);
    ~CBoardLink(); // Stop
    CBoardLink(const CBoardLink&) = delete;
    CBoardLink& operator=(const CBoardLink&) = delete;

    // Open the port, pause, start the thread, send command 1 and wait for the board's
    // firmware and serial number. A port that cannot be opened has been reported;
    // the collector then runs without a board.
    void Start();
    // The thread is stopped and joined before the port is closed.
    void Stop();

    bool IsOpen() const;
    // The simulated site the simulated board measures (set before Start), and where the
    // surveyor stands on it, in plan pixels (any time).
    void SetSite(std::shared_ptr<const CSiteField> pSite);
    void SetSurveyorPosition(int nPlanX, int nPlanY);
    // The simulated board, when one runs (tests read what the collector sent it).
    const CSimBoardRunner* Simulator() const;
    const std::string& PortName() const { return m_strPort; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    std::string m_strPort;
    bool m_bSimulate;
    bool m_bPaced;
};

} // namespace wabrin
