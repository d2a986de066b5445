#include "platform/linux/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "platform/linux/line.h"
#include "platform/linux/terminal_console.h"

namespace gabby {

namespace {

volatile sig_atomic_t terminateRequested = 0;
volatile sig_atomic_t hangUpArrived = 0;
volatile sig_atomic_t endAtOnce = 0;
volatile sig_atomic_t endAtOnceCode = 1;
TerminalConsole* emergencyConsole = nullptr;
int wakePipe[2] = {-1, -1};

void Wake() {
  if (wakePipe[1] >= 0) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
    errno = saved;
  }
}

// During a wait that knows nothing of signals, nobody is left to wait for:
// the program ends here, terminal restored.
void EndNowIfWaiting() {
  if (!endAtOnce) return;
  if (emergencyConsole) emergencyConsole->EmergencyRestore();
  _exit(endAtOnceCode);
}

void OnTerminate(int) {
  EndNowIfWaiting();
  terminateRequested = 1;
  Wake();
}

void OnHangUp(int) {
  EndNowIfWaiting();
  hangUpArrived = 1;
  NoteLineHangUp();
  Wake();
}

// The console asks the terminal its size at every draw: the signal only
// has to wake the wait, so that the draw comes.
void OnWindowChange(int) { Wake(); }

void OnCrash(int sig) {
  if (emergencyConsole) emergencyConsole->EmergencyRestore();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Every signal the door takes over, and how. A program the door starts gets
// each of them back at its default.
const struct {
  int sig;
  void (*handler)(int);
  unsigned flags;
} kDispositions[] = {
    {SIGTERM, OnTerminate, SA_RESTART},
    {SIGINT, OnTerminate, SA_RESTART},
    {SIGHUP, OnHangUp, SA_RESTART},
    {SIGPIPE, SIG_IGN, 0},
    // The console is drawn again at the size the window has now.
    {SIGWINCH, OnWindowChange, SA_RESTART},
    {SIGXFSZ, SIG_IGN, 0},  // a file-size limit fails the write instead
    {SIGSEGV, OnCrash, SA_RESETHAND},
    {SIGBUS, OnCrash, SA_RESETHAND},
    {SIGFPE, OnCrash, SA_RESETHAND},
    {SIGILL, OnCrash, SA_RESETHAND},
    {SIGABRT, OnCrash, SA_RESETHAND},
};

// What the terminal's keyboard sends: the program's while one runs there.
constexpr int kKeyboardSignals[] = {SIGINT, SIGQUIT};
static_assert(std::size(kKeyboardSignals) == KeyboardSignalsIgnored::kCount);

void Ignore(int sig, struct sigaction* previous) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(sig, &ignore, previous);
}

}  // namespace

void InstallSignalHandlers(TerminalConsole* console) {
  emergencyConsole = console;
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  for (const auto& disposition : kDispositions) {
    struct sigaction action {};
    action.sa_handler = disposition.handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(disposition.flags);
    sigaction(disposition.sig, &action, nullptr);
  }
}

void TerminateEndsAtOnce(bool atOnce, int exitCode) {
  endAtOnceCode = exitCode;
  endAtOnce = atOnce ? 1 : 0;
}

bool TakeTerminateRequest() {
  if (!terminateRequested) return false;
  terminateRequested = 0;
  return true;
}

bool TakeHangUp() {
  if (!hangUpArrived) return false;
  hangUpArrived = 0;
  return true;
}

bool EndSignalPending() { return terminateRequested != 0 || hangUpArrived != 0; }

void RestoreDefaultSignals() {
  for (const auto& disposition : kDispositions) signal(disposition.sig, SIG_DFL);
  for (int sig : kKeyboardSignals) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

KeyboardSignalsIgnored::KeyboardSignalsIgnored() {
  for (std::size_t i = 0; i < kCount; ++i) Ignore(kKeyboardSignals[i], &saved_[i]);
}

KeyboardSignalsIgnored::~KeyboardSignalsIgnored() {
  for (std::size_t i = 0; i < kCount; ++i) sigaction(kKeyboardSignals[i], &saved_[i], nullptr);
}

int SignalWakeFd() { return wakePipe[0]; }

void DrainSignalWake() {
  // The flags say what happened.
  char drain[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], drain, sizeof drain) > 0) {
  }
}

}  // namespace gabby
