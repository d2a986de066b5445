// Every way out of GABBY: the orderly end of a session, handing the line back
// with an exit code, fatal errors, and hanging up on the caller.
#pragma once

#include <string_view>

namespace gabby {

// Exit codes the BBS reads.
constexpr int kExitNormal = 0;
constexpr int kExitPageUnanswered = 10;

// A line end, BEL and "*** ERROR #<number>: " on the local console.
void ShowError(int number);
// ShowError, the error's subject and " not found! ***"; ends the process with
// the number as exit code, leaving the line as it is. Error 6 names what the
// script reader looked for in vain: the missing text.
[[noreturn]] void FatalError(int number, std::string_view missing = {});
// Hands the line back to the BBS and ends the process.
[[noreturn]] void LeaveProgram(int code);
// The closing banner, the log's last lines, then LeaveProgram: 10 while the
// page is in progress, else 0.
[[noreturn]] void EndSession();
// Drops the caller; returns when carrier is gone (or the attempts ran out).
void HangUp();

// A modem that never drops carrier must not hold the program forever.
constexpr int kHangUpAttemptLimit = 10;

}  // namespace gabby
