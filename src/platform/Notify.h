// Where the board link tells the site view about new readings (wParam 0), the end
// of a sweep (wParam 1) and a board that hung up (wParam 2). PostNotify is called on
// the communication thread and must only queue the notification, never call into
// widgets.
#pragma once

namespace wabrin {

constexpr unsigned kNotifyBoardMessage = 1026; // the site view's board notification
constexpr unsigned kNotifyNewReadings = 0;
constexpr unsigned kNotifySweepDone = 1;
constexpr unsigned kNotifyConnectionLost = 2; // the board hung up; the link goes on without it

class CNotifyTarget {
public:
    virtual ~CNotifyTarget() = default;
    virtual void PostNotify(unsigned wParam) = 0;
};

} // namespace wabrin
