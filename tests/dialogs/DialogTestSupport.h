// Helpers for driving modal dialogs in tests: run exec() while a scripted action
// works the dialog from inside its event loop.
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

namespace wabrin::test {

constexpr int kNeverClosed = -99;

// Runs dlg.exec(); action runs once the dialog is up. Should the action leave the
// dialog open, a generous safety net ends it with kNeverClosed.
inline int ExecWith(QDialog& dlg, const std::function<void()>& action) {
    QTimer::singleShot(0, &dlg, action);
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, &dlg, [&dlg] { dlg.done(kNeverClosed); });
    safety.start(30000);
    return dlg.exec();
}

} // namespace wabrin::test
