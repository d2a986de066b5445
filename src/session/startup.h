// The body of GABBY: the fixed start-up order, the command line, the caller's
// record and the main loop.
#pragma once

namespace gabby {

// The program entry; never returns.
[[noreturn]] void StartUp();
// InitHostKit, the console, InitScreen.
void RunModuleStartUps();
void ParseCommandLine();
[[noreturn]] void ShowUsage();
void TakeCallerRecord();
[[noreturn]] void MainLoop();

// How long a main-loop pass that found nothing waits for a key or a caller
// byte before it looks at the carrier again.
constexpr unsigned kIdleWaitMs = 50;

}  // namespace gabby
