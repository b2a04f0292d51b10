// One use of the board from the command line: the collector's own link (port,
// communication thread, dispatcher) opened on a device, the handshake, one sweep.
#pragma once

#include "platform/Notify.h"
#include "platform/Prompts.h"
#include "survey/CompletedSweep.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace wabrin::tool {

class CBoardSession : public CNotifyTarget {
public:
    CBoardSession();
    ~CBoardSession() override; // stops the thread, then closes the port

    // Open the device and start the link; false (after a message) when it fails.
    bool Open(const std::string& strPort);
    // Send command 1 and wait up to 5 s for the board's texts and the end of the
    // handshake; false (after a message) when the board does not answer.
    bool Handshake();
    // Start a sweep of the channels selected in the current profile and wait up to
    // 60 s for its end; the sweep, or nothing (after a message).
    std::optional<CompletedSweep> Sweep();
    // Print the message with what the collector would have shown; returns 1.
    int Fail(const std::string& strWhat);

    void PostNotify(unsigned wParam) override;

private:
    CScriptedPrompts m_prompts;
    CPromptsScope m_promptsScope{m_prompts};
    std::string m_strPort;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nReadings = 0;
    int m_nSweepsDone = 0;
};

} // namespace wabrin::tool
