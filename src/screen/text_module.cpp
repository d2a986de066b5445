#include "screen/text_module.h"

#include <cstddef>

namespace gabby {

namespace {

constexpr std::size_t kMaxText = 255;

std::string_view Bounded(std::string_view text) { return text.substr(0, kMaxText); }

bool StartsWord(std::string_view text, std::size_t i) {
  return text[i] != ' ' && (i == 0 || text[i - 1] == ' ');
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string CentreText(std::string_view text, uint8_t width, char fill) {
  text = Bounded(text);
  const std::size_t length = text.size();
  std::string result(width, fill);
  if (length <= width) {
    result.replace((width - length) / 2, length, text);
  } else {
    result.assign(text.substr((length - width) / 2, width));
  }
  return result;
}

std::string RightAlignText(std::string_view text, uint8_t width, char fill) {
  text = Bounded(text);
  if (width >= text.size()) {
    std::string result(width - text.size(), fill);
    result.append(text);
    return result;
  }
  return std::string(text.substr(0, width));
}

std::string ExtractWords(uint8_t first, uint8_t count, std::string_view text) {
  text = Bounded(text);
  if (text.empty() || first == 0 || count == 0) return {};

  // Find the first character of word number first.
  std::size_t start = text.size();
  unsigned words = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (StartsWord(text, i) && ++words == first) {
      start = i;
      break;
    }
  }
  if (start == text.size()) return {};

  // Look for the word just after the last one wanted; the word at start is
  // number 1 of this count.
  const unsigned wanted = static_cast<unsigned>(count) + 1;
  words = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (StartsWord(text, i) && ++words == wanted) {
      std::size_t end = i;
      while (end > start && text[end - 1] == ' ') --end;
      return std::string(text.substr(start, end - start));
    }
  }
  // No later word: the rest of the text, its trailing blanks with it.
  return std::string(text.substr(start));
}

std::string NumberToText(int32_t value) {
  // Work on the magnitude in 64 bits so that the most negative value has one.
  int64_t magnitude = value;
  const bool negative = magnitude < 0;
  if (negative) magnitude = -magnitude;

  char digits[12];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);

  std::string result;
  if (negative) result.push_back('-');
  while (n > 0) result.push_back(digits[--n]);
  return result;
}

int16_t TextToNumber(std::string_view text) {
  text = Bounded(text);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return 0;  // no digit at all

  // Gathered in 64 bits so that a value past the 32-bit limit is seen before
  // it could wrap; any such value gives 0.
  const uint64_t limit = hex ? 0xFFFFFFFFu : 2147483647u;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = hex ? HexDigitValue(text[i])
                    : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return 0;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (value > limit) return 0;
  }

  uint32_t word = static_cast<uint32_t>(value);
  if (negative) word = 0u - word;
  return static_cast<int16_t>(static_cast<uint16_t>(word & 0xFFFFu));
}

}  // namespace gabby
