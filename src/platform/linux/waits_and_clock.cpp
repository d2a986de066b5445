// Waiting and the clock. Nothing busy-waits: a wait draws the console and
// flushes the line's output first, then blocks in poll() on the console, the
// line and the signals' wake-up descriptor. A wait for one side's input
// takes the other side's into its queue and sleeps on.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

#include "platform/linux/clock_reading.h"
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

uint64_t MonotonicUs() { return ReadClock(CLOCK_MONOTONIC, kUsPerSecond); }

// For the look at whether a redraw is due that every empty look at the
// input makes: the coarse clock costs the least.
uint64_t CoarseMonotonicMs() { return ReadClock(CLOCK_MONOTONIC_COARSE, kMsPerSecond); }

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

// The descriptors of one poll(), each found again by what it stands for.
struct LinuxPlatform::PollSet {
  enum Watched { kConsole, kLine, kOutput, kWake, kKinds };

  void Add(Watched what, int fd, short events) {
    at[what] = static_cast<int>(n);
    fds[n++] = {fd, events, 0};
  }
  bool Has(Watched what) const { return at[what] >= 0; }
  // What the poll found for it; nothing for a descriptor not watched.
  short Found(Watched what) const { return Has(what) ? fds[at[what]].revents : 0; }
  int Poll(int timeoutMs) { return poll(fds, n, timeoutMs); }

  pollfd fds[kKinds];
  nfds_t n = 0;
  int at[kKinds] = {-1, -1, -1, -1};
};

void LinuxPlatform::WatchForWait(PollSet& set, bool lineUp, short consoleEvents, short lineEvents) {
  if (hasConsole_) set.Add(PollSet::kConsole, terminal_.InputFd(), consoleEvents);
  if (lineUp && line_->InputFd() >= 0) set.Add(PollSet::kLine, line_->InputFd(), lineEvents);
  if (lineUp && line_->PendingOutputFd() >= 0) {
    set.Add(PollSet::kOutput, line_->PendingOutputFd(), POLLOUT);
  }
  const int wakeFd = SignalWakeFd();
  if (wakeFd >= 0) set.Add(PollSet::kWake, wakeFd, POLLIN);
}

void LinuxPlatform::CheckConsole() {
  if (!hasConsole_) return;
  PollSet set;
  set.Add(PollSet::kConsole, terminal_.InputFd(), POLLIN);
  if (set.Poll(0) > 0 && (set.Found(PollSet::kConsole) & kGone) != 0) LoseConsole();
}

bool LinuxPlatform::PollOnce(int timeoutMs, Wake wake) {
  // A line that dropped stays readable (end of file): it is not waited on.
  // One whose bytes would not be read, its queue still half full, is
  // watched only for the caller hanging up: the caller's bytes wait (TCP
  // pushes back). What is still queued for the caller goes out while the
  // program waits.
  const bool lineHangUpOnly = InputQueueHalfFull();
  PollSet set;
  WatchForWait(set, LineUp(), POLLIN, lineHangUpOnly ? POLLRDHUP : POLLIN);
  const int ready = set.Poll(timeoutMs);
  polledAtUs_ = MonotonicUs();
  InputMayHaveCome();
  if (ready < 0) return false;  // a signal came
  const short consoleEvents = set.Found(PollSet::kConsole);
  const short lineEvents = set.Found(PollSet::kLine);
  const short outputEvents = set.Found(PollSet::kOutput);
  // A side the poll found quiet has nothing to read yet: it is not asked
  // again before the next wait, whose poll sees what comes meanwhile.
  if (set.Has(PollSet::kConsole) && consoleEvents == 0) keysTaken_ = true;
  if (set.Has(PollSet::kLine) && !lineHangUpOnly && lineEvents == 0) lineTaken_ = true;
  if (ready == 0) return false;  // the time is up

  if ((consoleEvents & kGone) != 0) {
    LoseConsole();
    return false;
  }
  if (set.Found(PollSet::kWake) != 0) {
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
  PollSet set;
  if (hasConsole_ && keysTaken_) set.Add(PollSet::kConsole, terminal_.InputFd(), POLLIN);
  if (lineTaken_ && LineUp() && line_->InputFd() >= 0) {
    set.Add(PollSet::kLine, line_->InputFd(), POLLIN);
  }
  if (set.n == 0) return;
  if (set.Poll(0) < 0) {
    InputMayHaveCome();
    return;
  }
  if (set.Found(PollSet::kConsole) != 0) keysTaken_ = false;
  if (set.Found(PollSet::kLine) != 0) lineTaken_ = false;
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
  const bool lineUp = LineUp();
  PollSet set;
  WatchForWait(set, lineUp, 0, POLLRDHUP);
  const int ready = set.Poll(Sooner(timeoutMs, lineUp ? line_->CarrierCheckMs() : -1));
  if (ready <= 0) return ready < 0 && errno == EINTR;
  if (set.Found(PollSet::kWake) != 0) {
    DrainSignalWake();
    return false;
  }
  if ((set.Found(PollSet::kConsole) & kGone) != 0) {
    LoseConsole();
    return false;
  }
  if (set.Found(PollSet::kLine) != 0) {
    // The caller hung up: nobody is left to hear the rest of the pause.
    carrierLost_ = true;
    return false;
  }
  if ((set.Found(PollSet::kOutput) & kGone) != 0) return false;
  if (set.Has(PollSet::kOutput)) line_->Push();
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
  const uint64_t now = ReadClock(CLOCK_MONOTONIC, kMsPerSecond);
  if (clockOriginMs_ == 0) clockOriginMs_ = now;
  return now - clockOriginMs_ + kClockStartMs;
}

}  // namespace gabby
