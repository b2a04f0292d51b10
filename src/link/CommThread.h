// The communication thread: the only code that reads and writes the board's port.
// It frames and dispatches every packet the board sends and writes the frame waiting
// in the transmit buffer when nothing waits to be read.
#pragma once

#include "link/Parser.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace wabrin {

class CCom;
class CReceiverState;
class CTransmitBuffer;

class CCommThread {
public:
    static constexpr int kStopWaitMs = 1000;

    // The thread works on any port, receiver state, transmit buffer and framer;
    // the defaults are the collector's globals (a null framer: one of its own).
    explicit CCommThread(CCom& com, CReceiverState& receiver, CTransmitBuffer& transmit,
                         CParser* pParser = nullptr);
    CCommThread();
    ~CCommThread(); // stops the thread
    CCommThread(const CCommThread&) = delete;
    CCommThread& operator=(const CCommThread&) = delete;

    // Start the thread on the port as it is now (open, or -1 for none); false when
    // the thread cannot be created or runs already.
    bool Start();
    // Ask the thread to stop and join it; it stops within one pass of its loop.
    void Stop();
    bool IsRunning() const;

    // Complete packets handed to the dispatcher since Start (benchmarks, the tool).
    std::uint64_t PacketsDispatched() const { return m_nPacketsDispatched.load(); }
    // Reads from the port that returned bytes since Start (tests of framing across reads).
    std::uint64_t ReadsDone() const { return m_nReadsDone.load(); }
    // The device hung up (POLLHUP, EIO or end of file) since Start. The thread goes on
    // without it, dropping commands, and has told the notification target
    // (kNotifyConnectionLost).
    bool PortLost() const { return m_bPortLost.load(); }

private:
    void CommThreadProc();
    bool ReadPort(int fd, short revents, std::uint8_t* buffer, std::size_t size);
    void WriteFrame(int fd);

    CCom& m_com;
    CReceiverState& m_receiverState;
    CTransmitBuffer& m_transmit;
    std::unique_ptr<CParser> m_pOwnParser;
    CParser& m_parser;
    int m_hStopEvent = -1;
    std::thread m_thread;
    mutable std::mutex m_mutex; // Start/Stop from any thread
    std::atomic<std::uint64_t> m_nPacketsDispatched{0};
    std::atomic<std::uint64_t> m_nReadsDone{0};
    std::atomic<bool> m_bPortLost{false};
};

extern CCommThread g_commThread;

// Block the calling thread (the main frame waits for the board at start-up).
void Pause(int ms = 2000);

} // namespace wabrin
