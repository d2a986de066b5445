#include "line/fossil.h"

#include "platform/platform.h"
#include "session/session_end.h"
#include "session/session_state.h"

namespace gabby {

namespace {
uint16_t Port() { return static_cast<uint16_t>(session.fossilPort); }
}  // namespace

void InitFossil() {
  if (Plat().FossilInit(Port()) != kFossilSignature) FatalError(1);
  Plat().FossilSetFlowControl(Port(), 0xF8);
}

bool CarrierPresent() {
  if (session.testMode) return true;
  // Only the status's low byte counts; a mask with higher bits never matches.
  const uint16_t mask = static_cast<uint16_t>(session.carrierMask);
  return (Plat().FossilStatus(Port()) & 0xFF & mask) == mask;
}

std::string ReadRemoteChar() {
  if (session.testMode) return {};
  if (Plat().FossilPeek(Port()) < 0) return {};
  return std::string(1, static_cast<char>(Plat().FossilReceive(Port())));
}

std::string DrainRemoteInput() {
  std::string all;
  for (std::string c = ReadRemoteChar(); !c.empty(); c = ReadRemoteChar()) {
    if (all.size() < 255) all += c;
  }
  return all;
}

void PurgeRemoteInput() { Plat().FossilPurgeInput(Port()); }

void FlushRemoteOutput() { Plat().FossilFlushOutput(Port()); }

void SetDtr(int level) { Plat().FossilSetDtr(Port(), level != 0); }

void WaitTransmitterEmpty() {
  const uint64_t start = Plat().MonotonicMs();
  while ((Plat().FossilStatus(Port()) & kFossilStatusOutputEmpty) == 0) {
    if (Plat().MonotonicMs() - start >= kTransmitterWaitLimitMs) return;
    Plat().PauseMs(10);
  }
}

void DeinitFossil() { Plat().FossilDeinit(Port()); }

}  // namespace gabby
