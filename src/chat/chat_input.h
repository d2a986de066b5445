// Chat start and the input of both sides.
//
// Every character either side types shows on both screens in the colour of
// the side that typed it and goes into the current word (for substitution),
// the current line (for wrap) and the log line (for the chat log).
#pragma once

namespace gabby {

// Chat header on both screens, log opening, input state reset.
void StartChat();
// At most one character from the caller, handled; true when one came.
bool PollCaller();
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
