// HostKit's own state, shared by GABBY and GabbyHelp: the pending file error
// and the delay count. Both programs link the same module, so the state lives
// here once rather than in either program's records.
#pragma once

#include <cstdint>

namespace gabby {

struct HostKitState {
  // 0, or the first file error noted since it was last taken.
  uint16_t hostIoError = 0;
  // Passes per delay unit. Kept for the programs that look at it; the delay
  // itself rests on the platform's pause (see timing.cpp).
  uint16_t delayLoopCount = 55;
};

extern HostKitState hostKit;

// Back to the state at program start (for tests).
void ResetHostKitState();

}  // namespace gabby
