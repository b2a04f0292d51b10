// CCom: the serial port to the receiver board. Finds the port's name, opens it with
// the board's line settings and closes it at exit once the communication thread
// no longer uses it.
#pragma once

#include "platform/Result.h"

#include <atomic>
#include <string>

namespace wabrin {

constexpr const char* kDefaultPortName = "/dev/ttyUSB0";
constexpr const char* kPortSection = "Settings";
constexpr const char* kPortEntry = "Port";

class CCom {
public:
    CCom();
    virtual ~CCom();
    CCom(const CCom&) = delete;
    CCom& operator=(const CCom&) = delete;

    // The --port option of the program; empty clears it.
    static void SetPortOverride(const std::string& strPort);
    static std::string PortOverride();

    // The --port option, else the stored setting Settings/Port, else /dev/ttyUSB0.
    std::string PortNameFromRegistry() const;
    // Open and set up the port. The Failure names the device and the system's reason;
    // PortVerdict gives the collector's own words for it.
    Status OpenPort();
    // Close the port now (the communication thread must not be using it).
    void ClosePort();

    const std::string& PortName() const { return m_strPortName; }

    // The communication thread announces itself while it uses the port; it signals
    // m_hDoneEvent when it has stopped.
    void ThreadStarted();
    void ThreadStopped();

    int m_hPort = -1;      // the open port, -1 when there is none
    int m_hDoneEvent = -1; // eventfd: readable once the communication thread has stopped

private:
    std::atomic<bool> m_bThreadUsesPort{false};
    std::string m_strPortName;
};

extern CCom g_com;

// The collector's words for a port that OpenPort could not use: "Cannot Open
// Connection To Board." when it could not be opened, "Could not SetCommState" when it
// refused the board's line settings. Any other failure is given back as it is.
Failure PortVerdict(const Failure& failure);

} // namespace wabrin
