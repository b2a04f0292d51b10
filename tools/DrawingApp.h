// The Qt application of the tool's drawing commands: text needs a GUI application's
// fonts although the tool never shows a window (offscreen unless a platform is set), and
// numbers and messages stay in the C locale whatever the user's session.
#pragma once

#include "platform/TextLocale.h"

#include <QGuiApplication>
#include <cstdlib>

namespace wabrin::tool {

class CDrawingApp {
public:
    CDrawingApp() : m_app(Arguments(), m_argv) { KeepNumbersAndMessagesInTheCLocale(); }
    CDrawingApp(const CDrawingApp&) = delete;
    CDrawingApp& operator=(const CDrawingApp&) = delete;

private:
    // Chooses the platform before the application exists; the count outlives it.
    static int& Arguments() {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        return argc;
    }

    char m_name[12] = "wabrin-tool";
    char* m_argv[2] = {m_name, nullptr};
    QGuiApplication m_app;
};

} // namespace wabrin::tool
