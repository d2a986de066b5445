// Chat start and the input of both sides.
//
// Every character either side types shows on both screens in the colour of
// the side that typed it and goes into the current word (for substitution),
// the current line (for wrap) and the log line (for the chat log).
#pragma once

#include <cstdint>
#include <string>

#include "chat/log_line.h"
#include "platform/bounded_text.h"
#include "platform/dos_files.h"

namespace gabby {

// The chat's buffers, shared by the chat, the co-sysop and the voice jump.
// The chat start resets them.
struct ChatState {
  // The character last received from the caller; empty when none came.
  Text<2> remoteKey;
  // The key last read at the console; an extended key as its scan code.
  Text<2> localKey;
  // The sysop (or the co-sysop) typed last; false when the caller did.
  bool sysopSideActive = false;
  // Somebody typed since the chat started; before, nobody's colour but the
  // sysop's is showing.
  bool sideHasTyped = false;
  // The word being typed, upper case, for the substitutions.
  Text<36> currentWord;
  // The current line as shown, for the wrap.
  Text<255> lineBuffer;
  // The current line as it will go to the log, with the speaker marks.
  LogLine logLine;
  // GABBY.LOG while logging is on.
  FileHandle logFile = kNoFile;
  // Log text of a burst of typing that is not written yet: the burst's lines
  // go to the file in one write once it is over (HoldChatLog).
  std::string logPending;
  bool logHeld = false;
};

// Chat header on both screens, log opening, input state reset.
void StartChat();
// At most one character from the caller, handled; true when one came.
bool PollCaller();
// The most characters one run takes.
constexpr std::size_t kTypeRunLimit = 256;
// A run of the caller's waiting characters, at most `most` of them, typed
// together as PollCaller would type them one by one and each followed by
// the wrap: they take a column each, and only the last can pass the caller's
// width. The count typed; 0 when the next character must go alone through
// PollCaller.
std::size_t TypeCallerRun(std::size_t most);
// The same for the sysop's waiting keys and HandleLocalKey.
std::size_t TypeSysopRun(std::size_t most);
// The co-sysop's way to read the caller: in test mode the local keyboard
// plays the caller. True when a character came.
bool PollCallerSide();
// Handles the character in remoteKey.
void HandleCallerChar();
// At most one key from the console, handled; true when one came.
bool HandleLocalKey();
// Types function-key macro n (1..20).
void SendMacro(int n);

}  // namespace gabby
