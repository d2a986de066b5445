// The script interpreter: a script typed to the caller one step at a time,
// on both screens, with a person's pauses. Plain text is typed as it stands;
// bracketed keywords ring, clear, insert names, change colour, wait, ask and
// jump. The co-sysop and the StoryBox drive it one step per turn, between
// reading the caller and the word wrap, so both share the chat's screen,
// line and log as a sysop's typing would.
//
// A script is a DOS text file read forwards a character at a time:
//   CR LF         a line break (one per step)
//   BS            erases the co-sysop's last character
//   VT (Ctrl-K)   ends the session
//   [word]        a keyword (see script/script_language.h), or a label for jumps
//                 when it is none; a "[" left open at the line's end types
//                 the word as text
// The end of the file (or a Ctrl-Z) ends the script; nothing of it is typed.
#pragma once

#include <cstdint>
#include <string_view>

#include "cosysop/script_run.h"

namespace gabby {

// One step: a typed character, a line break, or a keyword with its
// arguments, in the co-sysop's colour (1..15).
void RunScriptStep(ScriptRun& run, int colour);
// Shows one character on both screens after a pause of that many ms (a
// blank 100 ms more). A lost caller or ESC at the console ends the session
// first; any other key waiting is dropped.
void TypeChar(ScriptRun& run, uint8_t character, uint16_t pause);
// Types a text up to its first "[" with random pauses, and logs it. Stops
// early when the sysop presses a key (not in test mode).
void TypeText(ScriptRun& run, std::string_view text);
// The text between two blank lines.
void TypeParagraph(ScriptRun& run, std::string_view text);
// Answers a caller who keeps typing into the co-sysop's words with the
// disturb line, then retypes the interrupted word.
void CheckDisturb(ScriptRun& run);
// Discards every key waiting at the console.
void FlushLocalKeyboard();

// A pause before the next random character: 0..typeSpeed-1 ms.
uint16_t RandomTypingPause();

}  // namespace gabby
