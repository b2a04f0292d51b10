// The link's globals in one place, so that their order is fixed: the thread is
// destroyed (stopped and joined) before the port it uses is closed.
#include "link/Com.h"
#include "link/CommThread.h"

namespace wabrin {

CCom g_com;
CCommThread g_commThread;

} // namespace wabrin
