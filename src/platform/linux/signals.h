// The signals a door must live with. SIGTERM (how a BBS asks a door to go)
// and SIGINT ask for the orderly end of the session; SIGHUP is a hang-up of
// the line; SIGPIPE is ignored; a crash restores the terminal before the
// program dies.
#pragma once

namespace gabby {

class TerminalConsole;

// console may be null (no local console).
void InstallSignalHandlers(TerminalConsole* console);
// True once after a termination request arrived.
bool TakeTerminateRequest();
// True once after a hang-up arrived.
bool TakeHangUp();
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

}  // namespace gabby
