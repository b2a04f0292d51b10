#include "BoardSession.h"

#include "link/Com.h"
#include "link/CommThread.h"
#include "link/Commands.h"
#include "link/ReceiverState.h"
#include "platform/FileError.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace wabrin::tool {
namespace {

using namespace std::chrono_literals;
constexpr auto kHandshakeTimeout = 5s;
constexpr auto kSweepTimeout = 60s;
constexpr auto kSweepStartTimeout = 3s;
constexpr int kSweepAttempts = 3;

template <class F> bool PollUntil(F condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

} // namespace

CBoardSession::CBoardSession() = default;

CBoardSession::~CBoardSession() {
    g_receiver.SetNotifyTarget(nullptr);
    g_commThread.Stop();
    g_com.ClosePort();
    CCom::SetPortOverride("");
}

bool CBoardSession::Open(const std::string& strPort) {
    m_strPort = strPort;
    CCom::SetPortOverride(strPort);
    if (g_com.OpenPort() != 0) {
        // The collector's dialog texts name Windows calls; on the command line the
        // device and the system's reason say more.
        const bool bOpened = std::find(m_prompts.m_messages.begin(), m_prompts.m_messages.end(),
                                       "Could not SetCommState") != m_prompts.m_messages.end();
        m_prompts.m_messages.clear();
        const std::string reason =
            g_com.LastError() ? ": " + SystemErrorText(g_com.LastError()) : std::string();
        Fail((bOpened ? "cannot configure " + strPort + " as a serial port"
                      : "cannot open " + strPort) +
             reason);
        return false;
    }
    g_receiver.SetNotifyTarget(this);
    if (!g_commThread.Start()) {
        Fail("cannot start the link on " + strPort);
        return false;
    }
    return true;
}

bool CBoardSession::Handshake() {
    SendCommand(0, nullptr, 1);
    bool bAnswered = PollUntil(
        [] {
            ReceiverReadout r = g_receiver.Readout();
            return std::strcmp(r.firmwareVersion, "0.00") && std::strcmp(r.serialNumber, "XXXXXX");
        },
        kHandshakeTimeout);
    if (!bAnswered) {
        Fail("no answer from the board on " + m_strPort + " within 5 s");
        return false;
    }
    // Messages 1 and 2 are in; wait for message 8 and the final command 3 to leave, so
    // that a command placed next does not replace one of the handshake's.
    PollUntil([] { return g_commThread.PacketsDispatched() >= 3 && !g_transmit.IsSignalled(); },
              1000ms);
    return true;
}

std::optional<CompletedSweep> CBoardSession::Sweep() {
    std::unique_lock lock(m_mutex);
    const int nDoneBefore = m_nSweepsDone;
    bool bStarted = false;
    // A command can be replaced in the single-frame mailbox by an answer of the
    // dispatcher placed in the same pass: when no sweep shows within 3 s, ask again.
    for (int attempt = 0; attempt < kSweepAttempts && !bStarted; ++attempt) {
        m_nReadings = 0;
        lock.unlock();
        StartSweep();
        if (!m_prompts.m_messages.empty()) {
            Fail("cannot start a sweep");
            return std::nullopt;
        }
        lock.lock();
        // Only counters here: the dispatcher notifies with the receiver's lock held.
        bStarted = m_changed.wait_for(lock, kSweepStartTimeout, [&] {
            return m_nReadings > 0 || m_nSweepsDone > nDoneBefore;
        });
    }
    if (!bStarted ||
        !m_changed.wait_for(lock, kSweepTimeout, [&] { return m_nSweepsDone > nDoneBefore; })) {
        lock.unlock();
        Fail("the sweep did not " + std::string(bStarted ? "end within 60 s" : "start"));
        return std::nullopt;
    }
    return g_receiver.CopyCompletedSweep();
}

int CBoardSession::Fail(const std::string& strWhat) {
    std::string shown;
    for (const std::string& message : m_prompts.m_messages)
        shown += " [" + message + "]";
    std::fprintf(stderr, "wabrin-tool: %s%s\n", strWhat.c_str(), shown.c_str());
    m_prompts.m_messages.clear();
    return 1;
}

void CBoardSession::PostNotify(unsigned wParam) {
    {
        std::lock_guard lock(m_mutex);
        ++(wParam == kNotifySweepDone ? m_nSweepsDone : m_nReadings);
    }
    m_changed.notify_all();
}

} // namespace wabrin::tool
