// The chat's shared line: words end (and expand their abbreviations), lines
// end, backspace erases, and a line that grows past the caller's screen width
// wraps, taking the unfinished word to the next line on both screens.
#pragma once

#include <string_view>

namespace gabby {

void EndWord();
void SubstituteWord(std::string_view word);
// Whether SubstituteWord would change anything for this word (the blank
// that ended it is its last character).
bool WordIsSubstituted(std::string_view word);
void EndLine();
void EraseLastChar();
// Moves the unfinished word to a new line on both screens once the console
// cursor has passed the caller's screen width.
void WrapLine();

// The log line carries a speaker mark (" U> ", " S> ", " C> ") in front of
// each run of one side's typing.
bool IsSpeakerMark(std::string_view text);
// The side that takes the turn marks the log line; a mark that no character
// followed (the other side only pressed a hot key, or erased all it typed)
// is taken away instead, the text before it being this side's already.
void MarkSideChange(std::string_view mark);

}  // namespace gabby
