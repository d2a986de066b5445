// Control bytes in chat text: below 20h, and DEL. They are the bytes a run
// of typing stops at and the log spells out; everything else takes one
// column. Pastes and floods pass through the search on their way to the
// screen and the log, so it looks at eight bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gabby {

inline bool IsControlByte(unsigned char code) { return code < 0x20 || code == 0x7F; }

// Whether any of the eight bytes is a control byte.
inline bool HoldsControlByte(uint64_t bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHigh = 0x8080808080808080;
  // A byte below 20h borrows into its high bit, which it did not have.
  const uint64_t below = (bytes - kOnes * 0x20) & ~bytes & kHigh;
  // DEL becomes zero, which borrows the same way.
  const uint64_t del = bytes ^ (kOnes * 0x7F);
  return (below | ((del - kOnes) & ~del & kHigh)) != 0;
}

// Where the first control byte of the text is; n when it holds none.
inline std::size_t FindControlByte(const char* text, std::size_t n) {
  std::size_t i = 0;
  for (uint64_t bytes; i + sizeof bytes <= n; i += sizeof bytes) {
    std::memcpy(&bytes, text + i, sizeof bytes);
    if (HoldsControlByte(bytes)) break;
  }
  while (i < n && !IsControlByte(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

}  // namespace gabby
