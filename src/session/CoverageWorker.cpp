/*
 * Runs ComputeMap on a newest-only worker; one gate, shared by every coverage worker, can hold
 * each job back.
 */
#include "session/CoverageWorker.h"

namespace wabrin {
namespace {

CWorkGate g_gate;

} // namespace

CCoverageWorker::CCoverageWorker() : CLatestWorker(ComputeMap, g_gate) {}

void CCoverageWorker::SetJobGate(std::function<void()> gate) {
    g_gate.Set(std::move(gate));
}

} // namespace wabrin
