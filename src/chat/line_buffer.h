// The chat's shared line: words end (and expand their abbreviations), lines
// end, backspace erases, and a line that grows past the caller's screen width
// wraps, taking the unfinished word to the next line on both screens.
#pragma once

#include <string_view>

namespace gabby {

void EndWord();
void SubstituteWord(std::string_view word);
void EndLine();
void EraseLastChar();
// Moves the unfinished word to a new line on both screens once the console
// cursor has passed the caller's screen width.
void WrapLine();

}  // namespace gabby
