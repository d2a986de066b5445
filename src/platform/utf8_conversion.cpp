#include "platform/utf8_conversion.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437.h"

namespace gabby {

namespace {

constexpr uint8_t kUnknown = '?';

// The UTF-8 bytes of each CP437 byte of the upper half (all of them need
// two or three).
struct Utf8Form {
  uint8_t length = 0;
  char bytes[3] = {};
};

const std::array<Utf8Form, 128>& UpperHalfForms() {
  static const std::array<Utf8Form, 128> forms = [] {
    std::array<Utf8Form, 128> made{};
    for (int i = 0; i < 128; ++i) {
      std::string utf8;
      AppendUtf8(utf8, Cp437ToUnicode(static_cast<uint8_t>(0x80 + i)));
      made[i].length = static_cast<uint8_t>(utf8.size());
      std::copy(utf8.begin(), utf8.end(), made[i].bytes);
    }
    return made;
  }();
  return forms;
}

// The upper half by code point, for a binary search.
using CodePointByte = std::pair<char32_t, uint8_t>;

const std::array<CodePointByte, 128>& UpperHalfByCodePoint() {
  static const std::array<CodePointByte, 128> table = [] {
    std::array<CodePointByte, 128> made{};
    for (int i = 0; i < 128; ++i) {
      const auto byte = static_cast<uint8_t>(0x80 + i);
      made[i] = {Cp437ToUnicode(byte), byte};
    }
    std::sort(made.begin(), made.end());
    return made;
  }();
  return table;
}

}  // namespace

uint8_t UnicodeToCp437(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<uint8_t>(codePoint);
  const auto& table = UpperHalfByCodePoint();
  const auto found = std::lower_bound(table.begin(), table.end(), CodePointByte{codePoint, 0});
  return found != table.end() && found->first == codePoint ? found->second : kUnknown;
}

bool HasUpperHalf(const uint8_t* data, std::size_t n) {
  return std::any_of(data, data + n, [](uint8_t byte) { return byte >= 0x80; });
}

void AppendCp437AsUtf8(std::string& out, const uint8_t* data, std::size_t n) {
  const auto& forms = UpperHalfForms();
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t byte = data[i];
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
    } else {
      const Utf8Form& form = forms[byte - 0x80];
      out.append(form.bytes, form.length);
    }
  }
}

int Utf8Decoder::Take(uint8_t byte, uint8_t out[kMostOut]) {
  int given = 0;
  if (need_ > 0) {
    if (byte >= lowest_ && byte <= highest_) {
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      lowest_ = 0x80;
      highest_ = 0xBF;
      if (--need_ == 0) out[given++] = UnicodeToCp437(codePoint_);
      return given;
    }
    // Cut short: what came of the character is one '?', and the byte
    // starts afresh.
    need_ = 0;
    out[given++] = kUnknown;
  }
  lowest_ = 0x80;
  highest_ = 0xBF;
  if (byte < 0x80) {
    out[given++] = byte;
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    need_ = 1;
    codePoint_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    // E0 needs A0 or more (no overlong form), ED at most 9F (no surrogate).
    need_ = 2;
    codePoint_ = byte & 0x0F;
    if (byte == 0xE0) lowest_ = 0xA0;
    if (byte == 0xED) highest_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    // F0 needs 90 or more (no overlong form), F4 at most 8F (U+10FFFF).
    need_ = 3;
    codePoint_ = byte & 0x07;
    if (byte == 0xF0) lowest_ = 0x90;
    if (byte == 0xF4) highest_ = 0x8F;
  } else {
    out[given++] = kUnknown;  // a continuation byte alone, C0, C1, F5-FF
  }
  return given;
}

}  // namespace gabby
