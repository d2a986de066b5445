// The chat line as it will go to the log: the text both sides typed, with a
// speaker mark (" U> ", " S> ", " C> ") where the side changed. Where each
// mark stands is kept beside the text, so that typed text that reads like a
// mark is never taken for one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bounded_text.h"

namespace gabby {

class LogLine {
 public:
  // Room for a mark in front of every character of a full line.
  static constexpr std::size_t kMax = 5 * 255;
  static constexpr std::size_t kMarkSize = 4;

  // Typed text; the line keeps what fits of it.
  LogLine& operator+=(std::string_view typed) {
    text_ += typed;
    return *this;
  }
  LogLine& operator+=(char c) {
    text_ += c;
    return *this;
  }
  // A speaker mark at the end. One that does not fit whole leaves what fits
  // as text.
  void AddMark(std::string_view mark);
  // The line ends with a mark that nothing followed.
  bool EndsWithMark() const { return MarkEndsAt(text_.size()); }
  // A mark ends right before the given place.
  bool MarkEndsAt(std::size_t end) const;
  // The last mark of the line; empty when it holds none.
  std::string_view LastMark() const;
  // Takes the mark at the end away.
  void DropMark();
  // Takes the last byte away; a mark it belonged to is no longer one. To
  // erase a typed character, marks stepped over, see DropLoggedCharacters.
  void pop_back();
  // Puts typed text in front of the last character.
  void InsertBeforeLast(std::string_view typed);
  // Keeps what stands from `from` on, with its marks.
  void KeepFrom(std::size_t from);

  void clear() {
    text_.clear();
    marks_.clear();
  }
  std::string_view view() const { return text_.view(); }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

 private:
  // Marks that no longer stand whole in the text go.
  void DropMarksPast(std::size_t size);

  Text<kMax> text_;
  std::vector<uint16_t> marks_;  // where each mark starts, in order
};

}  // namespace gabby
