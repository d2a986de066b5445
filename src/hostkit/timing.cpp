// On the PC the delay was a busy loop counted against one timer tick at
// start-up. Any processor of today runs far more than 65535 passes within a
// tick, so a 16-bit count would overflow, and spinning would burn a core for
// nothing. The delay therefore rests on the platform's pause, which sleeps,
// and the calibration no longer measures anything: it only waits, sleeping,
// for the next tick edge the way the original did and then sets
// delayLoopCount to a fixed value, kept for whoever reads it but not used for
// timing.
#include "hostkit/timing.h"

#include "hostkit/hostkit_startup.h"
#include "hostkit/hostkit_state.h"
#include "platform/platform.h"

namespace gabby {

namespace {

// One pass of DelayUnit is now one platform pause of kDelayUnitMs.
constexpr uint16_t kNominalDelayLoopCount = 1;
constexpr uint32_t kDelayUnitMs = 1;

// A tick lasts about 54.9 ms; a clock that does not tick at all must not
// hold up the start, so the wait for the edge gives up after about one tick
// and a half of 1 ms steps.
constexpr int kMaxEdgeWaitSteps = 80;

}  // namespace

void InitHostKit() {
  CalibrateDelay();
  HostKitStartUp();
}

void CalibrateDelay() {
  hostKit.delayLoopCount = 55;
  const uint16_t start = Plat().TickCount();
  for (int step = 0; step < kMaxEdgeWaitSteps && Plat().TickCount() == start; ++step) {
    Plat().PauseMs(1);
  }
  hostKit.delayLoopCount = kNominalDelayLoopCount;
}

void DelayUnit() { Plat().PauseMs(kDelayUnitMs); }

void DelayMs(uint16_t n) {
  if (n == 0) return;
  // One pause rather than n units, so that a long delay is one sleep.
  Plat().PauseMs(n);
}

}  // namespace gabby
