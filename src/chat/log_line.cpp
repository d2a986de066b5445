/*
 * Keeps the log text and the places of its speaker marks in step. Marks are added only at the end,
 * so their starts stay in rising order, which the binary search and the trimming from the back
 * rely on.
 */
#include "chat/log_line.h"

#include <algorithm>

namespace gabby {

void LogLine::AddMark(std::string_view mark) {
  const std::size_t at = text_.size();
  text_ += mark;
  // A mark cut by the bound grows the text by less than its own length, and its start is not
  // recorded.
  if (text_.size() == at + mark.size()) marks_.push_back(static_cast<uint16_t>(at));
}

bool LogLine::MarkEndsAt(std::size_t end) const {
  // Marks are only ever added at the end: they stand in order.
  return end >= kMarkSize &&
         std::binary_search(marks_.begin(), marks_.end(), static_cast<uint16_t>(end - kMarkSize));
}

std::string_view LogLine::LastMark() const {
  return marks_.empty() ? std::string_view() : view().substr(marks_.back(), kMarkSize);
}

void LogLine::DropMark() {
  if (!EndsWithMark()) return;
  text_.truncate(marks_.back());
  marks_.pop_back();
}

void LogLine::pop_back() {
  text_.pop_back();
  DropMarksPast(text_.size());
}

void LogLine::InsertBeforeLast(std::string_view typed) {
  if (text_.empty()) {
    text_ += typed;
    return;
  }
  const std::size_t at = text_.size() - 1;
  std::string s = text_.str();
  s.insert(at, typed);
  text_ = s;
  for (uint16_t& start : marks_) {
    if (start >= at) start = static_cast<uint16_t>(start + typed.size());
  }
  DropMarksPast(text_.size());  // those the bound cut off
}

void LogLine::KeepFrom(std::size_t from) {
  // The copy is needed because the view points into text_, which is overwritten next.
  const std::string rest(view().substr(std::min(from, size())));
  text_ = rest;
  std::vector<uint16_t> kept;
  for (const uint16_t start : marks_) {
    // With from at 10, a mark at 12 moves to 2, and one at 8 is dropped.
    if (start >= from) kept.push_back(static_cast<uint16_t>(start - from));
  }
  marks_ = std::move(kept);
}

void LogLine::DropMarksPast(std::size_t size) {
  while (!marks_.empty() && marks_.back() + kMarkSize > size) marks_.pop_back();
}

}  // namespace gabby
