// The kernel's clocks read in whole milliseconds or microseconds.
#pragma once

#include <time.h>

#include <cstdint>

namespace gabby {

constexpr uint64_t kMsPerSecond = 1000;
constexpr uint64_t kUsPerSecond = 1000000;

// The clock in units of which perSecond make a second. CLOCK_MONOTONIC
// counts from an arbitrary start and never jumps; CLOCK_MONOTONIC_COARSE is
// the same as of the kernel's last tick, a few milliseconds behind but read
// without asking the hardware.
inline uint64_t ReadClock(clockid_t clock, uint64_t perSecond) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * perSecond +
         static_cast<uint64_t>(ts.tv_nsec) / (1000000000 / perSecond);
}

}  // namespace gabby
