// The control-byte search looks at eight bytes at a time: every byte value,
// at every place of a word and of the tail after it, against plain and high
// bytes around it.
#include "platform/control_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace gabby {
namespace {

TEST(ControlBytes, FindsTheFirstControlByteWhereverItStands) {
  constexpr std::size_t kLength = 19;  // two words and a tail
  for (const char around : {'a', ' ', '\x7E', '\x80', '\xFF'}) {
    for (int value = 0; value < 256; ++value) {
      const bool control = value < 0x20 || value == 0x7F;
      for (std::size_t at = 0; at < kLength; ++at) {
        std::string text(kLength, around);
        text[at] = static_cast<char>(value);
        EXPECT_EQ(FindControlByte(text.data(), text.size()), control ? at : kLength)
            << "byte " << value << " at " << at << " among " << static_cast<int>(around);
      }
    }
  }
  EXPECT_EQ(FindControlByte("", 0), 0u);
  EXPECT_EQ(FindControlByte("abc\r\x7F", 5), 3u);
}

}  // namespace
}  // namespace gabby
