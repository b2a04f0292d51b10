/*
 * Creates a raw pseudo-terminal pair and tears it down. Open takes a master with posix_openpt,
 * unlocks it, finds the slave's name, opens the slave and makes it raw. Every failure closes what
 * was opened so far. Close hangs up both ends and forgets the path, while HangUp alone keeps the
 * path.
 */
#include "sim/PseudoTerminal.h"

#include "platform/FileError.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace wabrin {
namespace {

Failure NoPseudoTerminal(int err) {
    return Refusal("open a pseudo-terminal", "", SystemErrorText(err));
}

} // namespace

Status CPseudoTerminal::Open() {
    Close();
    m_nMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_nMaster < 0)
        return NoPseudoTerminal(errno);
    char name[256];
    // The slave cannot be opened until grantpt and unlockpt succeed. ptsname_r writes the name
    // into the local buffer.
    if (grantpt(m_nMaster) != 0 || unlockpt(m_nMaster) != 0 ||
        ptsname_r(m_nMaster, name, sizeof name) != 0) {
        const int err = errno;
        Close();
        return NoPseudoTerminal(err);
    }
    m_strSlavePath = name;
    m_nSlave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (m_nSlave < 0 || tcgetattr(m_nSlave, &tio) != 0) {
        const int err = errno;
        Close();
        return SystemFailure("open", name, err);
    }
    // Raw from the start: no echo of the board's bytes back to it, no line editing.
    cfmakeraw(&tio);
    tcsetattr(m_nSlave, TCSANOW, &tio);
    // Only the master turns non-blocking, and the slave keeps blocking reads.
    fcntl(m_nMaster, F_SETFL, fcntl(m_nMaster, F_GETFL) | O_NONBLOCK);
    return {};
}

void CPseudoTerminal::Close() {
    HangUp();
    m_strSlavePath.clear();
}

void CPseudoTerminal::HangUp() {
    if (m_nSlave >= 0)
        close(m_nSlave);
    if (m_nMaster >= 0)
        close(m_nMaster);
    // Setting -1 makes a second HangUp or Close skip the descriptors already closed.
    m_nSlave = m_nMaster = -1;
}

} // namespace wabrin
