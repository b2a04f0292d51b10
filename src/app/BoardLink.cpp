#include "app/BoardLink.h"

#include "link/Com.h"
#include "link/CommThread.h"
#include "link/Commands.h"
#include "link/ReceiverState.h"
#include "platform/FileError.h"
#include "platform/Prompts.h"
#include "sim/SimBoardRunner.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace wabrin {
namespace {

constexpr int kBoardPauseMs = 2000;

// The board has told its firmware version and serial number: the start-up banner
// would show nothing newer after the rest of the pause.
bool HandshakeAnswered() {
    return g_receiver.WithLock([](const ReceiverState& state) {
        return std::strcmp(state.firmwareVersion, "0.00") != 0 &&
               std::strcmp(state.serialNumber, "XXXXXX") != 0;
    });
}

void PauseUntilAnswered(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!HandshakeAnswered() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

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
    if (m_bSimulate) {
        const std::optional<std::string> device = m_pImpl->simulator.Start(m_bPaced);
        if (device) {
            CCom::SetPortOverride(*device);
            bOpen = g_com.OpenPort() == 0;
        } else {
            // Then the collector runs without a board, as with a port that is missing.
            Prompts().MessageBox("The simulated board could not be started: " +
                                     m_pImpl->simulator.LastError(),
                                 MsgButtons::Ok);
        }
    } else {
        CCom::SetPortOverride(m_strPort);
        bOpen = g_com.OpenPort() == 0;
        // The dialog keeps the collector's own text; a terminal also gets the device
        // and the system's reason.
        if (!bOpen && g_com.LastError())
            std::fprintf(stderr, "wabrin: cannot use %s as the board's serial port: %s\n",
                         g_com.PortName().c_str(), SystemErrorText(g_com.LastError()).c_str());
    }
    m_strPort = g_com.PortName();
    // A real board gets its time after the port opens. The simulated board serves its
    // pseudo-terminal before the path is known, so it needs none.
    if (bOpen && !m_bSimulate)
        Pause(kBoardPauseMs);
    g_commThread.Start();
    SendCommand(0, nullptr, 1); // the first step of the handshake
    // Until the firmware version and serial number are in, at most the full pause;
    // without a port nothing can answer.
    if (bOpen)
        PauseUntilAnswered(kBoardPauseMs);
}

void CBoardLink::Stop() {
    // The thread goes before the port closes; the simulated board last.
    g_commThread.Stop();
    g_com.ClosePort();
    if (m_pImpl)
        m_pImpl->simulator.Stop();
}

bool CBoardLink::IsOpen() const {
    return g_com.m_hPort >= 0;
}

const CSimBoardRunner* CBoardLink::Simulator() const {
    return m_bSimulate ? &m_pImpl->simulator : nullptr;
}

} // namespace wabrin
