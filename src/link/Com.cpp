#include "link/Com.h"

#include "platform/Profile.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace wabrin {
namespace {

std::mutex g_overrideMutex;
std::string g_strPortOverride;

constexpr int kExitWaitMs = 1000;

constexpr const char* kOpenAction = "open";
constexpr const char* kSetUpAction = "set up";

// The board's line: 115200 baud, 8 data bits, no parity, one stop bit, raw bytes
// (zero bytes and 0x11/0x13 are frame bytes, not flow control), no flow control.
bool SetLine(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | IGNBRK | BRKINT | PARMRK | ISTRIP | INPCK);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, B115200) != 0 || cfsetospeed(&tio, B115200) != 0)
        return false;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// RTS on, DTR off. A device without modem lines (a pseudo-terminal) refuses: fine.
void SetModemLines(int fd) {
    int rts = TIOCM_RTS;
    int dtr = TIOCM_DTR;
    (void)ioctl(fd, TIOCMBIS, &rts);
    (void)ioctl(fd, TIOCMBIC, &dtr);
}

} // namespace

CCom::CCom() {
    m_hDoneEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CCom::~CCom() {
    // Never close the port under a running communication thread: wait for it to
    // say it has stopped, at most a second, and leave the port open if it has not.
    bool bFree = !m_bThreadUsesPort.load();
    if (!bFree && m_hDoneEvent >= 0) {
        pollfd pfd{m_hDoneEvent, POLLIN, 0};
        bFree = poll(&pfd, 1, kExitWaitMs) == 1;
    }
    if (bFree)
        ClosePort();
    if (m_hDoneEvent >= 0)
        close(m_hDoneEvent);
}

void CCom::SetPortOverride(const std::string& strPort) {
    std::lock_guard lock(g_overrideMutex);
    g_strPortOverride = strPort;
}

std::string CCom::PortOverride() {
    std::lock_guard lock(g_overrideMutex);
    return g_strPortOverride;
}

std::string CCom::PortNameFromRegistry() const {
    std::string strPort = PortOverride();
    if (!strPort.empty())
        return strPort;
    strPort = Profile().GetProfileString(kPortSection, kPortEntry, "");
    return strPort.empty() ? std::string(kDefaultPortName) : strPort;
}

Status CCom::OpenPort() {
    ClosePort();
    m_strPortName = PortNameFromRegistry();
    int fd = open(m_strPortName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // No sharing: a port that another program holds counts as one that cannot be opened.
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        fd = -1;
        errno = err;
    }
    if (fd < 0) {
        return SystemFailure(kOpenAction, m_strPortName, errno);
    }
    if (!SetLine(fd)) {
        Failure failure = SystemFailure(kSetUpAction, m_strPortName, errno);
        close(fd);
        return failure;
    }
    SetModemLines(fd);
    tcflush(fd, TCIOFLUSH);
    m_hPort = fd;
    return {};
}

void CCom::ClosePort() {
    if (m_hPort >= 0)
        close(m_hPort);
    m_hPort = -1;
}

void CCom::ThreadStarted() {
    eventfd_t value;
    (void)eventfd_read(m_hDoneEvent, &value); // clear a signal from an earlier run
    m_bThreadUsesPort = true;
}

void CCom::ThreadStopped() {
    m_bThreadUsesPort = false;
    (void)eventfd_write(m_hDoneEvent, 1);
}

Failure PortVerdict(const Failure& failure) {
    if (failure.action == kOpenAction)
        return Verdict(failure.subject, "Cannot Open Connection To Board.", 0);
    if (failure.action == kSetUpAction)
        return Verdict(failure.subject, "Could not SetCommState", 0);
    return failure;
}

} // namespace wabrin
