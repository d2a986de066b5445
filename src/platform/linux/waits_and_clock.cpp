// Waiting and the clock. Nothing busy-waits: a wait draws the console and
// flushes the line's output first, then blocks in poll() on the console, the
// line and the signals' wake-up descriptor.
#include "platform/linux/linux_platform.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

#include "platform/linux/signals.h"

namespace gabby {

namespace {

std::tm LocalNow(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

// ----- waiting for input ------------------------------------------------------------------

void LinuxPlatform::BeforeBlocking() {
  if (line_) line_->Push();
  if (!hasConsole_) return;
  if (console.BellCount() != bellsShown_) {
    bellsShown_ = console.BellCount();
    terminal_.Bell();
  }
  terminal_.Draw(console);
}

void LinuxPlatform::BlockForInput(int timeoutMs) {
  pollfd fds[4];
  nfds_t n = 0;
  if (hasConsole_) fds[n++] = {terminal_.InputFd(), POLLIN, 0};
  AddLineToWait(fds, n);
  const int wake = SignalWakeFd();
  if (wake >= 0) fds[n++] = {wake, POLLIN, 0};
  poll(fds, n, timeoutMs);
}

void LinuxPlatform::WaitForInput(uint32_t timeoutMs) {
  Pump();
  if (!keys_.empty() || !input_.empty()) return;
  BeforeBlocking();
  BlockForInput(static_cast<int>(timeoutMs));
  Pump();
}

// ----- time -------------------------------------------------------------------------------

DosDate LinuxPlatform::Date() {
  const std::tm tm = LocalNow(std::time(nullptr));
  DosDate d;
  d.year = static_cast<uint16_t>(tm.tm_year + 1900);
  d.month = static_cast<uint8_t>(tm.tm_mon + 1);
  d.day = static_cast<uint8_t>(tm.tm_mday);
  d.dayOfWeek = static_cast<uint8_t>(tm.tm_wday);
  return d;
}

DosTime LinuxPlatform::Time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const std::tm tm = LocalNow(ts.tv_sec);
  DosTime t;
  t.hour = static_cast<uint8_t>(tm.tm_hour);
  t.minute = static_cast<uint8_t>(tm.tm_min);
  t.second = static_cast<uint8_t>(tm.tm_sec);
  t.hundredths = static_cast<uint8_t>(ts.tv_nsec / 10000000);
  return t;
}

void LinuxPlatform::PauseMs(uint32_t ms) {
  BeforeBlocking();
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

uint64_t LinuxPlatform::MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

}  // namespace gabby
