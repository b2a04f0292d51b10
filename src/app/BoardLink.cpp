#include "app/BoardLink.h"

#include "link/BoardSession.h"
#include "link/Com.h"
#include "link/CommThread.h"
#include "platform/Prompts.h"
#include "sim/SimBoardRunner.h"

#include <cstdio>

namespace wabrin {
namespace {

constexpr int kBoardPauseMs = 2000;

} // namespace

struct CBoardLink::Impl {
    CSimBoardRunner simulator;
};

CBoardLink::CBoardLink(std::string strPort, bool bSimulate, bool bPaced)
    : m_pImpl(std::make_unique<Impl>()), m_strPort(std::move(strPort)), m_bSimulate(bSimulate),
      m_bPaced(bPaced) {}

CBoardLink::~CBoardLink() {
    Stop();
}

void CBoardLink::Start() {
    bool bOpen = false;
    if (!m_bSimulate) {
        // A port that cannot be opened gets its message; the collector then runs
        // without a board.
        const Status opened = g_board.Open(m_strPort);
        bOpen = opened.ok();
        // The dialog keeps the collector's own text; a terminal also gets the device
        // and the system's reason.
        if (!bOpen) {
            ShowFailure(PortVerdict(opened.error()));
            std::fprintf(stderr, "wabrin: %s\n", opened.error().Text().c_str());
        }
    } else if (const Result<std::string> device = m_pImpl->simulator.Start(m_bPaced); device) {
        const Status opened = g_board.Open(device.value());
        bOpen = opened.ok();
        if (!bOpen)
            ShowFailure(PortVerdict(opened.error()));
    } else {
        // Then the collector runs without a board, as with a port that is missing.
        ShowFailure(device.error());
        g_commThread.Start();
    }
    m_strPort = g_com.PortName();
    // A real board gets its time after the port opens. The simulated board serves its
    // pseudo-terminal before the path is known, so it needs none.
    if (bOpen && !m_bSimulate)
        Pause(kBoardPauseMs);
    // Command 1, then until the firmware version and serial number are in, at most the
    // full pause; without a port nothing can answer.
    (void)g_board.Handshake(std::chrono::milliseconds(kBoardPauseMs));
}

void CBoardLink::Stop() {
    // The thread goes before the port closes; the simulated board last.
    g_board.Close();
    if (m_pImpl)
        m_pImpl->simulator.Stop();
}

bool CBoardLink::IsOpen() const {
    return g_board.IsOpen();
}

void CBoardLink::SetSite(std::shared_ptr<const CSiteField> pSite) {
    m_pImpl->simulator.SetSite(std::move(pSite));
}

void CBoardLink::SetSurveyorPosition(int nPlanX, int nPlanY) {
    m_pImpl->simulator.SetPosition(nPlanX, nPlanY);
}

const CSimBoardRunner* CBoardLink::Simulator() const {
    return m_bSimulate ? &m_pImpl->simulator : nullptr;
}

} // namespace wabrin
