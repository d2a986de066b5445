#include "screen/text_module.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace gabby {
namespace {

struct PadCase {
  std::string text;
  uint8_t width;
  char fill;
  std::string expected;
};

TEST(CentreTextTest, PadsOrCutsToExactWidth) {
  const PadCase cases[] = {
      {"abc", 6, '#', "#abc##"},   // odd surplus: extra fill on the right
      {"ab", 6, '*', "**ab**"},
      {"ab", 5, '.', ".ab.."},
      {"abc", 3, 'x', "abc"},
      {"abcdef", 3, 'x', "bcd"},   // odd excess: extra character dropped on the right
      {"abcd", 2, 'x', "bc"},
      {"abcd", 3, 'x', "abc"},
      {"abc", 0, 'x', ""},
      {"", 0, 'x', ""},
      {"", 4, '-', "----"},
  };
  for (const PadCase& c : cases) {
    EXPECT_EQ(CentreText(c.text, c.width, c.fill), c.expected)
        << "text \"" << c.text << "\" width " << int{c.width};
  }
}

TEST(CentreTextTest, FullWidthField) {
  const std::string centred = CentreText("x", 255, ' ');
  ASSERT_EQ(centred.size(), 255u);
  EXPECT_EQ(centred.find('x'), 127u);
}

TEST(RightAlignTextTest, FillsOnTheLeftOrCutsTheEnd) {
  const PadCase cases[] = {
      {"7", 2, '0', "07"},   // script file name slot
      {"7", 2, ' ', " 7"},   // legend slot
      {"12", 2, '0', "12"},
      {"123", 2, '0', "12"},
      {"abc", 3, ' ', "abc"},
      {"", 3, '-', "---"},
      {"abc", 0, ' ', ""},
  };
  for (const PadCase& c : cases) {
    EXPECT_EQ(RightAlignText(c.text, c.width, c.fill), c.expected)
        << "text \"" << c.text << "\" width " << int{c.width};
  }
}

TEST(ExtractWordsTest, Table) {
  struct Case {
    uint8_t first;
    uint8_t count;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {1, 1, "  alpha  beta", "alpha"},
      {1, 1, "alpha", "alpha"},
      {2, 1, "one two three", "two"},
      {2, 2, "one two  three four", "two  three"},  // inner blanks as they stand
      {1, 2, "one two   three", "one two"},         // no trailing blanks before a later word
      {2, 1, "  one   two  ", "two  "},             // no later word: trailing blanks stay
      {1, 1, "solo   ", "solo   "},
      {2, 5, "one two three", "two three"},         // fewer words than asked: the rest
      {1, 255, "a b", "a b"},
      {1, 1, "a\tb c", "a\tb"},                     // a tab belongs to the word
      {1, 1, "   ", ""},
      {1, 1, "", ""},
      {3, 1, "one two", ""},
      {255, 1, "one two", ""},
      {0, 1, "one", ""},
      {1, 0, "one", ""},
      {2, 0, "one two three", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractWords(c.first, c.count, c.text), c.expected)
        << "(" << int{c.first} << ", " << int{c.count} << ") of \"" << c.text << "\"";
  }
}

TEST(NumberToTextTest, Table) {
  const struct {
    int32_t value;
    std::string expected;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {100, "100"},
      {-1, "-1"},
      {-12, "-12"},
      {2147483647, "2147483647"},
      {std::numeric_limits<int32_t>::min(), "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberToText(c.value), c.expected) << c.value;
  }
}

TEST(TextToNumberTest, Table) {
  const struct {
    std::string text;
    int16_t expected;
  } cases[] = {
      // Accepted forms.
      {"42", 42},
      {"  -42", -42},
      {" 42", 42},
      {"+7", 7},
      {"-0", 0},
      {"$1F", 31},
      {"$1f", 31},
      {" +$ff", 255},
      {"-$10", -16},
      {"$000000001", 1},  // leading zeros need no bits
      {"32767", 32767},
      {"-32768", -32768},
      // Wrapping to the low 16 bits.
      {"32768", -32768},
      {"70000", 4464},
      {"-70000", -4464},
      {"$FFFF", -1},
      {"$FFFFFFFF", -1},
      {"2147483647", -1},
      {"0000000000002147483647", -1},
      // Out of 32-bit range.
      {"2147483648", 0},
      {"-2147483648", 0},  // the magnitude is checked before the sign
      {"$100000000", 0},
      // Malformed.
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"+", 0},
      {"$", 0},
      {"-$", 0},
      {"42 ", 0},
      {"4x2", 0},
      {"1 2", 0},
      {"\t42", 0},  // only the blank is skipped
      {"+-1", 0},
      {"--1", 0},
      {"$-10", 0},
      {"$G", 0},
      {"12$", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToNumber(c.text), c.expected) << "\"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace gabby
