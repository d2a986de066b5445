// The chat's shared line: words end (and expand their abbreviations), lines
// end, backspace erases, and a line that grows past the caller's screen width
// wraps, taking the unfinished word to the next line on both screens.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gabby {

void EndWord();
void SubstituteWord(std::string_view word);
// Whether SubstituteWord would change anything for this word (the blank
// that ended it is its last character).
bool WordIsSubstituted(std::string_view word);

// What the substitution table's words look like, taken once for a run of
// typing: a word that does not fit them is in no pair, and a paste's words
// need not each be looked up.
class SubstitutionSigns {
 public:
  SubstitutionSigns();  // of the table as it stands
  // Whether a word of `size` characters (its ending blank not counted) that
  // begins with the upper-case `first` may be in the table.
  bool MayHold(std::size_t size, char first) const {
    return ((sizes_ >> std::min<std::size_t>(size, kLongest)) & 1) != 0 &&
           firsts_[static_cast<unsigned char>(first)];
  }

 private:
  static constexpr std::size_t kLongest = 63;  // this bit stands for longer words too
  uint64_t sizes_ = 0;
  std::bitset<256> firsts_;
};
void EndLine();
void EraseLastChar();
// Takes the last n typed characters off the log line, with the marks among
// them and the one in front of the first of them. Should the text now at the
// line's end be the other side's, or no text be left, the mark of the side
// that typed last goes back, so that what this side types next is still its
// own.
void DropLoggedCharacters(std::size_t n);
// Moves the unfinished word to a new line on both screens once the console
// cursor has passed the caller's screen width.
void WrapLine();

// The side that takes the turn marks the log line; a mark that no character
// followed (the other side only pressed a hot key, or erased all it typed)
// is taken away instead, the text before it being this side's already.
void MarkSideChange(std::string_view mark);

}  // namespace gabby
