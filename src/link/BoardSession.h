// CBoardSession: one use of the receiver board, the same for the collector and the
// tool: open the port and start the communication thread, run the handshake, start a
// sweep and wait for its end, notice a board that hung up and open it again.
#pragma once

#include "platform/Result.h"
#include "survey/CompletedSweep.h"

#include <chrono>
#include <string>

namespace wabrin {

class CCom;
class CCommThread;
class CReceiverState;
class CTransmitBuffer;

class CBoardSession {
public:
    static constexpr std::chrono::milliseconds kSweepStartTimeout{3000};
    static constexpr int kSweepAttempts = 3;

    // The session works on any link; the default is the collector's globals.
    CBoardSession(CCom& com, CReceiverState& receiverState, CTransmitBuffer& transmit,
                  CCommThread& thread);
    CBoardSession();
    ~CBoardSession(); // Close
    CBoardSession(const CBoardSession&) = delete;
    CBoardSession& operator=(const CBoardSession&) = delete;

    // Open strPort (empty: the stored or the default port) and start the
    // communication thread. The thread runs even when the port cannot be opened (it
    // then drops every command); the result is the port's.
    Status Open(const std::string& strPort);
    // Send command 1 and wait up to timeout for the board's firmware version and
    // serial number, then briefly for the handshake's last command to leave.
    Status Handshake(std::chrono::milliseconds timeout);
    // Start a sweep of the channels selected in the current profile and wait up to
    // timeout for its end; the sweep, taken from the receiver state. A sweep that does
    // not show within kSweepStartTimeout is asked for again (the single-frame mailbox
    // may have lost the command to an answer of the dispatcher).
    Result<CompletedSweep> Sweep(std::chrono::milliseconds timeout);
    // The board hung up since the link was started, or could not be opened again.
    bool Lost() const;
    // After a hang-up: stop the thread, open the same port again and run the
    // handshake (the board was plugged in again).
    Status Reopen(std::chrono::milliseconds handshakeTimeout);
    // The thread stops before the port closes.
    void Close();

    bool IsOpen() const;
    // The port asked for in Open (empty: the stored or the default one).
    const std::string& RequestedPort() const { return m_strPort; }

private:
    Failure HungUp(const char* action) const;

    CCom& m_com;
    CReceiverState& m_receiverState;
    CTransmitBuffer& m_transmit;
    CCommThread& m_thread;
    std::string m_strPort;
    bool m_bReopenFailed = false;
};

extern CBoardSession g_board;

} // namespace wabrin
