#include "link/BoardSession.h"

#include "link/Com.h"
#include "link/CommThread.h"
#include "link/Protocol.h"
#include "link/ReceiverState.h"
#include "link/Sweep.h"
#include "link/TransmitBuffer.h"

#include <thread>

namespace wabrin {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The link's state changes on the communication thread; the session looks every few
// milliseconds instead of being notified, so it holds no lock of its own that a
// notification could meet while the receiver state's lock is held.
template <class F> bool PollUntil(F condition, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

} // namespace

CBoardSession::CBoardSession(CCom& com, CReceiverState& receiverState, CTransmitBuffer& transmit,
                             CCommThread& thread)
    : m_com(com), m_receiverState(receiverState), m_transmit(transmit), m_thread(thread) {}

CBoardSession::CBoardSession() : CBoardSession(g_com, g_receiverState, g_transmit, g_commThread) {}

CBoardSession::~CBoardSession() {
    Close();
}

Status CBoardSession::Open(const std::string& strPort) {
    m_strPort = strPort;
    CCom::SetPortOverride(strPort);
    Status opened = m_com.OpenPort();
    if (!m_thread.Start())
        return Refusal("start", "the link", "the communication thread cannot be created");
    return opened;
}

Status CBoardSession::Handshake(std::chrono::milliseconds timeout) {
    SendCommand(0, nullptr, kCmdHello, m_transmit);
    if (!IsOpen())
        return Refusal("reach the board on", m_com.PortName(), "the port is not open");
    const bool bAnswered =
        PollUntil([this] { return Lost() || HandshakeDone(m_receiverState.Readout()); }, timeout);
    if (Lost())
        return HungUp("reach the board on");
    if (!bAnswered)
        return Refusal("reach the board on", m_com.PortName(),
                       "no answer within " + std::to_string(timeout.count() / 1000) + " s");
    // Messages 1 and 2 are in; wait for message 8 and the final command 3 to leave, so
    // that a command placed next does not replace one of the handshake's.
    PollUntil([this] { return m_thread.PacketsDispatched() >= 3 && !m_transmit.IsSignalled(); },
              1000ms);
    return {};
}

Result<CompletedSweep> CBoardSession::Sweep(std::chrono::milliseconds timeout) {
    auto own = [this] {
        return m_receiverState.WithLock([](const ReceiverState& s) { return s.ownSweep; });
    };
    bool bStarted = false;
    for (int attempt = 0; attempt < kSweepAttempts && !bStarted && !Lost(); ++attempt) {
        if (!StartSweep(m_receiverState, m_transmit))
            return Refusal("start", "a sweep", "no channel is selected");
        bStarted =
            PollUntil([&] { return Lost() || own() != OwnSweep::Requested; }, kSweepStartTimeout) &&
            !Lost();
    }
    if (Lost())
        return HungUp("sweep on");
    if (!bStarted)
        return Refusal("sweep on", m_com.PortName(), "the sweep did not start");
    const bool bEnded = PollUntil([&] { return Lost() || own() == OwnSweep::Ended; }, timeout);
    // A sweep that ended just as the board hung up is still whole.
    if (std::optional<CompletedSweep> sweep = m_receiverState.TakeCompletedSweep())
        return std::move(*sweep);
    if (Lost())
        return HungUp("sweep on");
    return Refusal("sweep on", m_com.PortName(),
                   bEnded ? "the sweep was taken by another reader"
                          : "the sweep did not end within " +
                                std::to_string(timeout.count() / 1000) + " s");
}

bool CBoardSession::Lost() const {
    return m_bReopenFailed || m_thread.PortLost();
}

Failure CBoardSession::HungUp(const char* action) const {
    return Refusal(action, m_com.PortName(), "the board hung up");
}

Status CBoardSession::Reopen(std::chrono::milliseconds handshakeTimeout) {
    Close();
    // What was meant for the board that went is not for the one on the port now: a
    // command left waiting is dropped, and its texts are forgotten, so that the
    // handshake waits for this board's own answers.
    std::vector<std::uint8_t> stale;
    (void)m_transmit.Take(stale);
    m_receiverState.WithLock([](ReceiverState& s) {
        s.ownSweep = OwnSweep::None;
        ForgetBoardIdentity(s);
    });
    m_bReopenFailed = false; // the last attempt's failure is not this one's hang-up
    Status reopened = Open(m_strPort);
    if (reopened)
        reopened = Handshake(handshakeTimeout);
    // Still gone: the next attempt tries again.
    m_bReopenFailed = !reopened.ok();
    return reopened;
}

void CBoardSession::Close() {
    m_thread.Stop();
    m_com.ClosePort();
}

bool CBoardSession::IsOpen() const {
    return m_com.m_hPort >= 0;
}

} // namespace wabrin
