// Waiting and the clock. Nothing busy-waits: a wait draws the console and
// flushes the line's output first, then blocks in poll() on the console, the
// line and the signals' wake-up descriptor. A wait for one side's input
// takes the other side's into its queue and sleeps on.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

#include "platform/linux/linux_platform.h"
#include "platform/linux/signals.h"

namespace gabby {

namespace {

// A wait's timeout as poll() takes it.
int PollTimeout(uint32_t timeoutMs) {
  if (timeoutMs == kWaitWithoutLimit) return -1;
  return timeoutMs > INT_MAX ? INT_MAX : static_cast<int>(timeoutMs);
}

// The shorter of two poll() timeouts (-1: none).
int Sooner(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
}

// The clock the kernel last ticked: a few milliseconds behind, but read
// without asking the hardware, for the look at whether a redraw is due that
// every empty look at the input makes.
uint64_t CoarseMonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

uint64_t RawMonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

std::tm LocalNow(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

// ----- waiting for input ------------------------------------------------------------------

void LinuxPlatform::BeforeBlocking() {
  RunBeforeBlocking();
  if (line_) line_->Push();
  DrawConsole();
}

void LinuxPlatform::DrawConsole() {
  if (!hasConsole_) return;
  lastDrawMs_ = MonotonicMs();
  lastDrawCoarseMs_ = CoarseMonotonicMs();
  inputSinceDraw_ = false;
  if (console.BellCount() != bellsShown_) {
    bellsShown_ = console.BellCount();
    terminal_.Bell();
  }
  terminal_.Draw(console);
}

void LinuxPlatform::RedrawIfDue() {
  if (!hasConsole_ || CoarseMonotonicMs() - lastDrawCoarseMs_ < kRedrawMs) return;
  CheckConsole();
  DrawConsole();
}

namespace {

constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

void LinuxPlatform::CheckConsole() {
  if (!hasConsole_) return;
  pollfd fd{terminal_.InputFd(), POLLIN, 0};
  if (poll(&fd, 1, 0) > 0 && (fd.revents & kGone) != 0) LoseConsole();
}

bool LinuxPlatform::PollOnce(int timeoutMs, Wake wake) {
  pollfd fds[4];
  nfds_t n = 0;
  int consoleAt = -1, lineAt = -1, outputAt = -1;
  if (hasConsole_) {
    consoleAt = static_cast<int>(n);
    fds[n++] = {terminal_.InputFd(), POLLIN, 0};
  }
  // A line that dropped stays readable (end of file): it is not waited on.
  // One whose bytes would not be read, its queue still half full, is
  // watched only for the caller hanging up: the caller's bytes wait (TCP
  // pushes back).
  const bool lineUp = line_ && !carrierLost_ && line_->Carrier();
  const bool lineHangUpOnly = InputQueueHalfFull();
  if (lineUp && line_->InputFd() >= 0) {
    lineAt = static_cast<int>(n);
    fds[n++] = {line_->InputFd(), static_cast<short>(lineHangUpOnly ? POLLRDHUP : POLLIN), 0};
  }
  // What is still queued for the caller goes out while the program waits.
  if (lineUp && line_->PendingOutputFd() >= 0) {
    outputAt = static_cast<int>(n);
    fds[n++] = {line_->PendingOutputFd(), POLLOUT, 0};
  }
  const int wakeFd = SignalWakeFd();
  if (wakeFd >= 0) fds[n++] = {wakeFd, POLLIN, 0};
  const int ready = poll(fds, n, timeoutMs);
  polledAtUs_ = MonotonicUs();
  InputMayHaveCome();
  if (ready < 0) return false;  // a signal came
  // A side the poll found quiet has nothing to read yet: it is not asked
  // again before the next wait, whose poll sees what comes meanwhile.
  if (consoleAt >= 0 && fds[consoleAt].revents == 0) keysTaken_ = true;
  if (lineAt >= 0 && !lineHangUpOnly && fds[lineAt].revents == 0) lineTaken_ = true;
  if (ready == 0) return false;  // the time is up

  const short consoleEvents = consoleAt >= 0 ? fds[consoleAt].revents : 0;
  const short lineEvents = lineAt >= 0 ? fds[lineAt].revents : 0;
  const short outputEvents = outputAt >= 0 ? fds[outputAt].revents : 0;
  if ((consoleEvents & kGone) != 0) {
    LoseConsole();
    return false;
  }
  if (wakeFd >= 0 && fds[n - 1].revents != 0) {
    DrainSignalWake();
    return false;
  }
  if (lineHangUpOnly && lineEvents != 0) {
    // The caller hung up; the line is not polled again, so the hang-up
    // that stays reported cannot wake the next wait at once.
    carrierLost_ = true;
    return false;
  }
  // A line that cannot take output any more is for the carrier check to see.
  if ((outputEvents & kGone) != 0) return false;
  if (outputEvents != 0) line_->Push();
  if (consoleEvents != 0 && wake != Wake::kCallerByte) return false;
  if (lineEvents != 0 && wake != Wake::kKey) return false;
  // Only the other side's input came: it is taken into its queue, so that
  // it no longer wakes the poll, and waited past.
  if (consoleEvents != 0) TakeKeys();
  if (lineEvents != 0) {
    TakeCallerBytes();
    if (!line_ || !line_->Carrier()) return false;  // the caller hung up
  }
  return true;
}

void LinuxPlatform::BlockForInput(int timeoutMs, Wake wake) {
  const uint64_t start = MonotonicMs();
  for (;;) {
    int left = -1;
    if (timeoutMs >= 0) {
      const uint64_t passed = MonotonicMs() - start;
      if (passed >= static_cast<uint64_t>(timeoutMs)) return;
      left = timeoutMs - static_cast<int>(passed);
    }
    // A line whose carrier nothing wakes us for is looked at in time.
    const int check = LineUp() ? line_->CarrierCheckMs() : -1;
    if (!PollOnce(Sooner(left, check), wake)) return;
  }
}

bool LinuxPlatform::LineUp() { return line_ && !carrierLost_ && line_->Carrier(); }

void LinuxPlatform::NoteInputMeanwhile() {
  // So soon after the wait's own poll a look would almost never find
  // anything: what comes in between wakes the next wait at once.
  if (MonotonicUs() - polledAtUs_ < kMeanwhileLookAfterUs) return;
  // One look at both sides for the price of one call; a side that had
  // nothing the last time and has nothing now is not read.
  pollfd fds[2];
  nfds_t n = 0;
  int consoleAt = -1, lineAt = -1;
  if (hasConsole_ && keysTaken_) {
    consoleAt = static_cast<int>(n);
    fds[n++] = {terminal_.InputFd(), POLLIN, 0};
  }
  if (lineTaken_ && LineUp() && line_->InputFd() >= 0) {
    lineAt = static_cast<int>(n);
    fds[n++] = {line_->InputFd(), POLLIN, 0};
  }
  if (n == 0) return;
  if (poll(fds, n, 0) < 0) {
    InputMayHaveCome();
    return;
  }
  if (consoleAt >= 0 && fds[consoleAt].revents != 0) keysTaken_ = false;
  if (lineAt >= 0 && fds[lineAt].revents != 0) lineTaken_ = false;
}

void LinuxPlatform::InputMayHaveCome() {
  keysTaken_ = false;
  lineTaken_ = false;
}

void LinuxPlatform::WaitForInput(uint32_t timeoutMs) {
  // What has come meanwhile is taken first: its echo then leaves in the
  // same block as what is queued now.
  NoteInputMeanwhile();
  Pump();
  if (!keys_.empty() || !input_.empty()) return;
  const bool lineWasUp = LineUp();
  RunBeforeBlocking();
  if (line_) line_->Push();
  // The push found the caller gone (a stalled line): the wait is over.
  if (lineWasUp && !LineUp()) return;
  if (!DrawOnceInputPauses(timeoutMs)) return;
  BlockForInput(PollTimeout(timeoutMs));
  Pump();
}

bool LinuxPlatform::DrawOnceInputPauses(uint32_t& timeoutMs) {
  if (!hasConsole_) return true;
  // Only typing is worth waiting for: a screen changed by the program alone
  // (the start, the page), or not drawn for a while, is drawn at once.
  if (!inputSinceDraw_ || MonotonicMs() - lastDrawMs_ >= kRedrawMs) {
    DrawConsole();
    return true;
  }
  // Otherwise the echo has left and the screen is drawn once the typing
  // pauses, so a fast typist's next key does not wait for a draw; while keys
  // keep coming, RedrawIfDue keeps the screen at most kRedrawMs old.
  const uint32_t first = std::min(kDrawAfterQuietMs, timeoutMs);
  const uint64_t start = MonotonicMs();
  BlockForInput(static_cast<int>(first));
  const uint64_t waited = MonotonicMs() - start;
  // Whatever woke the wait early (input, a signal, a hang-up) is for the
  // caller of the wait to see.
  if (waited < first) {
    Pump();
    return false;
  }
  DrawConsole();
  if (timeoutMs != kWaitWithoutLimit) timeoutMs -= first;
  return timeoutMs > 0;
}

bool LinuxPlatform::WaitForKeyUnlessEnded(uint32_t) {
  // Every end of the session wakes the wait (see BlockForInput): it needs
  // no steps.
  return WaitForKey(kWaitWithoutLimit);
}

bool LinuxPlatform::WaitForKey(uint32_t timeoutMs) {
  TakeKeys();
  if (!hasConsole_) return false;
  if (!keys_.empty() || endRequested_) return true;
  BeforeBlocking();
  BlockForInput(PollTimeout(timeoutMs), Wake::kKey);
  TakeKeys();
  return hasConsole_;
}

void LinuxPlatform::WaitForCallerByte(uint32_t timeoutMs) {
  TakeCallerBytes();
  if (!input_.empty() || endRequested_) return;
  const bool lineWasUp = LineUp();
  BeforeBlocking();
  if (lineWasUp && !LineUp()) return;
  BlockForInput(PollTimeout(timeoutMs), Wake::kCallerByte);
  TakeCallerBytes();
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
  InputMayHaveCome();
}

// One poll() on what may end a pause: a signal, the console or the line
// going away (the line is watched only for its hang-up, not its input),
// and room for output still queued. False once the pause is over.
bool LinuxPlatform::PauseOnce(int timeoutMs) {
  pollfd fds[4];
  nfds_t n = 0;
  const int wakeFd = SignalWakeFd();
  if (wakeFd >= 0) fds[n++] = {wakeFd, POLLIN, 0};
  int consoleAt = -1, lineAt = -1, outputAt = -1;
  if (hasConsole_) {
    consoleAt = static_cast<int>(n);
    fds[n++] = {terminal_.InputFd(), 0, 0};
  }
  const bool lineUp = LineUp();
  if (lineUp && line_->InputFd() >= 0) {
    lineAt = static_cast<int>(n);
    fds[n++] = {line_->InputFd(), POLLRDHUP, 0};
  }
  if (lineUp && line_->PendingOutputFd() >= 0) {
    outputAt = static_cast<int>(n);
    fds[n++] = {line_->PendingOutputFd(), POLLOUT, 0};
  }
  const int ready = poll(fds, n, Sooner(timeoutMs, lineUp ? line_->CarrierCheckMs() : -1));
  if (ready <= 0) return ready < 0 && errno == EINTR;
  if (wakeFd >= 0 && fds[0].revents != 0) {
    DrainSignalWake();
    return false;
  }
  if (consoleAt >= 0 && (fds[consoleAt].revents & kGone) != 0) {
    LoseConsole();
    return false;
  }
  if (lineAt >= 0 && fds[lineAt].revents != 0) {
    // The caller hung up: nobody is left to hear the rest of the pause.
    carrierLost_ = true;
    return false;
  }
  if (outputAt >= 0 && (fds[outputAt].revents & kGone) != 0) return false;
  if (outputAt >= 0) line_->Push();
  return true;
}

uint32_t LinuxPlatform::PauseUnlessEnded(uint32_t ms, uint32_t) {
  BeforeBlocking();
  const uint64_t start = MonotonicMs();
  for (;;) {
    const uint64_t passed = MonotonicMs() - start;
    if (passed >= ms || !PauseOnce(static_cast<int>(ms - passed))) break;
  }
  InputMayHaveCome();
  // Never 0: the caller's loop always moves on.
  const uint64_t paused = MonotonicMs() - start;
  return paused == 0 ? 1 : static_cast<uint32_t>(paused < ms ? paused : ms);
}

uint64_t LinuxPlatform::MonotonicMs() {
  const uint64_t now = RawMonotonicMs();
  if (clockOriginMs_ == 0) clockOriginMs_ = now;
  return now - clockOriginMs_ + kClockStartMs;
}

}  // namespace gabby
