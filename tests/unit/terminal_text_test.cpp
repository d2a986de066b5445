// What the program writes to the sysop's terminal or standard error beside
// the console: outside text in it cannot act on the terminal.
#include "platform/linux/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace gabby {
namespace {

TEST(PlainText, ControlCharactersAndBrokenUtf8BecomeQuestionMarks) {
  const struct {
    std::string text, shown;
  } kCases[] = {
      {"/dev/ttyS0: No such file or directory", "/dev/ttyS0: No such file or directory"},
      {"\x1b[2J\x1b]0;owned\a", "?[2J?]0;owned?"},
      {"tab\there\r\n\x7F", "tab?here???"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xC2\xA0\xEF\xBF\xBD\xF4\x8F\xBF\xBF", "\xC2\xA0\xEF\xBF\xBD\xF4\x8F\xBF\xBF"},
      // The C1 controls, as UTF-8 and as single bytes: CSI among them.
      {"\xC2\x9B"
       "2J\xC2\x80\xC2\x9F",
       "??2J????"},
      {"\x9B"
       "2J",
       "?2J"},
      // Cut short, overlong, a surrogate, beyond U+10FFFF, never a lead.
      {"\xE2\x82", "??"},
      {"\xC0\x80\xE0\x80\x80\xF0\x80\x80\x80", "?????????"},
      {"\xED\xA0\x80", "???"},
      {"\xF4\x90\x80\x80\xF5\x80", "??????"},
      {"a\xE2\x82"
       "b",
       "a??b"},
  };
  for (const auto& c : kCases) EXPECT_EQ(PlainText(c.text), c.shown) << c.text;
}

TEST(AppendGlyphLine, EveryByteIsAGlyphAndTheLineEnds) {
  std::string out = "x";
  AppendGlyphLine(out, std::string("\x1b[\x07\xC9\x00", 5));
  EXPECT_EQ(out, "x\xE2\x86\x90[\xE2\x80\xA2\xE2\x95\x94 \n");
}

}  // namespace
}  // namespace gabby
