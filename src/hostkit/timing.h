// HostKit's millisecond delay and the module's start-up.
#pragma once

#include <cstdint>

namespace gabby {

// The module's start-up, run once by each program before anything else:
// CalibrateDelay, then HostKitStartUp.
void InitHostKit();

// Lines the delay up with the timer tick and sets delayLoopCount. Returns
// within two ticks.
void CalibrateDelay();

// One delay unit: about 1 ms.
void DelayUnit();

// Pauses about n ms; 0 returns at once.
void DelayMs(uint16_t n);

}  // namespace gabby
