#include "sim/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace wabrin {
namespace {

std::string Failure(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

std::optional<std::string> CPseudoTerminal::Open() {
    Close();
    m_nMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_nMaster < 0)
        return Failure("posix_openpt");
    char name[256];
    if (grantpt(m_nMaster) != 0 || unlockpt(m_nMaster) != 0 ||
        ptsname_r(m_nMaster, name, sizeof name) != 0) {
        std::string error = Failure("pseudo-terminal set-up");
        Close();
        return error;
    }
    m_strSlavePath = name;
    m_nSlave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (m_nSlave < 0 || tcgetattr(m_nSlave, &tio) != 0) {
        std::string error = Failure(name);
        Close();
        return error;
    }
    // Raw from the start: no echo of the board's bytes back to it, no line editing.
    cfmakeraw(&tio);
    tcsetattr(m_nSlave, TCSANOW, &tio);
    fcntl(m_nMaster, F_SETFL, fcntl(m_nMaster, F_GETFL) | O_NONBLOCK);
    return std::nullopt;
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
    m_nSlave = m_nMaster = -1;
}

} // namespace wabrin
