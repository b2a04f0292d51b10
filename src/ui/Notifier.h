// The board link's notification target for the site view: on the communication
// thread it only queues an event; the view handles it on the UI thread.
#pragma once

#include "platform/Notify.h"

#include <QEvent>

class QObject;

namespace wabrin {

class CBoardNotifyEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 2);
    explicit CBoardNotifyEvent(unsigned wParam) : QEvent(kType), m_wParam(wParam) {}
    unsigned m_wParam;
};

class CViewNotifier : public CNotifyTarget {
public:
    explicit CViewNotifier(QObject* pTarget) : m_pTarget(pTarget) {}
    void PostNotify(unsigned wParam) override; // thread-safe: QCoreApplication::postEvent

private:
    QObject* m_pTarget;
};

} // namespace wabrin
