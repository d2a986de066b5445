// The character set of the caller's terminal. GABBY speaks CP437 inside;
// for a caller whose terminal speaks UTF-8 the line converts both ways.
#pragma once

#include <optional>
#include <string_view>

namespace gabby {

enum class CallerCharset { kCp437, kUtf8 };

// The set a name stands for ("UTF-8", "utf8", "cp437", "IBM437",
// "us-ascii"), compared without regard to case, '-', '_' and surrounding
// blanks; nothing for a name GABBY does not know.
std::optional<CallerCharset> CharsetNamed(std::string_view name);

// Ends the program, before anything is sent to the caller, with a message
// naming the unknown set and where it was given (exit code 1: the line
// cannot be set up as asked).
[[noreturn]] void RefuseCharset(std::string_view name, std::string_view givenBy);

// Chooses the caller's set into session.caller.callerCharset: -E, else
// what the drop file said, else CHARSET= of GABBY.CTL, else CP437. An
// unknown name ends the program (RefuseCharset).
void TakeCallerCharset();

// The caller's terminal speaks UTF-8 (once TakeCallerCharset has chosen).
bool CallerSpeaksUtf8();

}  // namespace gabby
