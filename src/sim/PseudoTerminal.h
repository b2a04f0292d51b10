// A pseudo-terminal pair in raw mode: the master end plays the board, the slave's
// path is what the collector opens as its serial port.
#pragma once

#include "platform/Result.h"

#include <string>

namespace wabrin {

class CPseudoTerminal {
public:
    CPseudoTerminal() = default;
    ~CPseudoTerminal() { Close(); }
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    // Open a new pair.
    Status Open();
    void Close();
    // Close both ends but keep the path: the collector's end reads as hung up.
    void HangUp();

    int MasterFd() const { return m_nMaster; }
    const std::string& SlavePath() const { return m_strSlavePath; }

private:
    int m_nMaster = -1;
    // Held open so that the pair lives on while the collector closes and reopens
    // the device, and so that the master never reads as hung up.
    int m_nSlave = -1;
    std::string m_strSlavePath;
};

} // namespace wabrin
