// The link's globals, all in this one file so that their order is fixed: each is
// built after what it uses and destroyed before it. The session goes first (it stops
// the thread and closes the port), then the thread (stopped and joined), then the
// port, and the transmit buffer and the receiver state the thread used go last.
#include "link/BoardSession.h"
#include "link/Com.h"
#include "link/CommThread.h"
#include "link/ReceiverState.h"
#include "link/TransmitBuffer.h"

namespace wabrin {

CReceiverState g_receiverState;
CTransmitBuffer g_transmit;
CCom g_com;
CCommThread g_commThread;
CBoardSession g_board;

} // namespace wabrin
