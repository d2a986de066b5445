// Small readers and builders of text the unit tests share.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/text_screen.h"

namespace gabby::testing {

// A console row as it reads, without its trailing blanks.
inline std::string Trimmed(const TextScreen& screen, int row) {
  std::string text = screen.RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Bytes given as numbers: control codes, protocol commands and bytes above
// 127 that a string literal would hide or split.
inline std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text.push_back(static_cast<char>(b));
  return text;
}

}  // namespace gabby::testing
