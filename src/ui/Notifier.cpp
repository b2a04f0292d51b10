/*
 * Hands each board notification to the target object as a queued Qt event.
 */
#include "ui/Notifier.h"

#include <QCoreApplication>

namespace wabrin {

void CViewNotifier::PostNotify(unsigned wParam) {
    QCoreApplication::postEvent(m_pTarget, new CBoardNotifyEvent(wParam));
}

} // namespace wabrin
