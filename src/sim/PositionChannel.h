// Where the surveyor stands, for a simulated board served by another process: a named
// pipe (FIFO) that takes lines "X,Y" in plan pixels, outside the board's protocol (a real
// board has no idea where it is). Anyone may write to it: `board record --control`, a
// script, or `echo 120,340 > FIFO`.
#pragma once

#include "platform/Result.h"

#include <functional>
#include <string>
#include <thread>

namespace wabrin {

class CPositionChannel {
public:
    using Receiver = std::function<void(double x, double y)>;

    CPositionChannel() = default;
    ~CPositionChannel() { Close(); }
    CPositionChannel(const CPositionChannel&) = delete;
    CPositionChannel& operator=(const CPositionChannel&) = delete;

    // Makes the FIFO at path (readable and writable by the user only) and hands each
    // well-formed line to receiver on a thread of its own; lines that are not two
    // numbers are skipped.
    Status Open(const std::string& path, Receiver receiver);
    // Stops reading and removes the FIFO.
    void Close();

    // Writes one position to the FIFO at path (made by another process's Open).
    static Status Send(const std::string& path, long x, long y);

private:
    void Serve();

    std::string m_strPath;
    Receiver m_receiver;
    int m_fd = -1;
    int m_hStop = -1;
    std::thread m_thread;
};

} // namespace wabrin
