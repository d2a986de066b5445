// The line to a caller whose terminal speaks UTF-8: the program's CP437
// bytes go out as UTF-8, and the caller's UTF-8 comes in as CP437. Bytes
// below 80h are the same in both, so control characters and ANSI sequences
// pass as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gabby {

// The CP437 byte of a code point: itself below 80h, '?' for a character
// CP437 has none for.
uint8_t UnicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of n CP437 bytes.
void AppendCp437AsUtf8(std::string& out, const uint8_t* data, std::size_t n);

// True when some byte is 80h or above (a block without one is the same in
// both character sets).
bool HasUpperHalf(const uint8_t* data, std::size_t n);

// Carries the caller's UTF-8 into CP437 a byte at a time; a character whose
// bytes arrive in separate reads is joined. A sequence cut short (by the
// next character, or by a byte that would make an overlong form or a
// surrogate) gives one '?', and each byte that can neither continue nor
// begin a character gives its own: a stray continuation byte, C0, C1 and
// F5-FF. So an overlong NUL (C0 80) is two '?'.
class Utf8Decoder {
 public:
  // The most bytes one Take gives.
  static constexpr int kMostOut = 2;

  // Stores what the byte completes in out and returns how many: none in
  // the middle of a character, else its CP437 byte, after a '?' when the
  // byte cuts a sequence short.
  int Take(uint8_t byte, uint8_t out[kMostOut]);
  // A character has begun and not ended.
  bool InCharacter() const { return need_ > 0; }

 private:
  int need_ = 0;
  char32_t codePoint_ = 0;
  // The range the next continuation byte must lie in.
  uint8_t lowest_ = 0x80;
  uint8_t highest_ = 0xBF;
};

}  // namespace gabby
