// The signals a door must live with. SIGTERM (how a BBS asks a door to go)
// and SIGINT ask for the orderly end of the session; SIGHUP is a hang-up of
// the line; SIGPIPE is ignored; a crash restores the terminal before the
// program dies.
#pragma once

#include <signal.h>

#include <cstddef>

namespace gabby {

class TerminalConsole;

// console may be null (no local console).
void InstallSignalHandlers(TerminalConsole* console);
// True once after a termination request arrived.
bool TakeTerminateRequest();
// True once after a hang-up arrived.
bool TakeHangUp();
// A termination request or a hang-up arrived that is not taken yet.
bool EndSignalPending();
// While a blocking wait that knows nothing of signals runs (waiting for a
// caller to connect), a termination request or a hang-up ends the program at
// once, with the terminal restored and this exit code.
void TerminateEndsAtOnce(bool atOnce, int exitCode);
// The self-pipe the handlers write to, so a poll() wakes for a signal (and
// a change of the window's size). What a handler wrote stays until
// DrainSignalWake, called once a poll() saw it: a signal that comes just
// before the poll still wakes it.
int SignalWakeFd();
void DrainSignalWake();

// In a child of the door, before anything else: every signal the door takes
// over (and the keyboard's, which a running shell has it ignore) back at its
// default and none blocked, so that none of the door's handlers runs there
// and a program it starts gets its signals as a new program expects them.
void RestoreDefaultSignals();

// While a program runs on the sysop's terminal, Ctrl-C and Ctrl-\ typed
// there are the program's: the terminal sends them to the door as well, and
// they must not end the chat.
class KeyboardSignalsIgnored {
 public:
  static constexpr std::size_t kCount = 2;

  KeyboardSignalsIgnored();
  ~KeyboardSignalsIgnored();
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

 private:
  struct sigaction saved_[kCount] {};
};

}  // namespace gabby
