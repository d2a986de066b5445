// The sysop's keys from ncurses in the PC's codes, and the glyph every cell
// byte is drawn as.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/linux/terminal_console.h"
#include "platform/keys.h"

namespace gabby {
namespace {

// Checks two translations: a curses key code or typed character into the bytes a PC keyboard
// gives, and a cell byte into the code point drawn for it. A key with a scan code comes as two
// bytes, a NUL and then the code, which is built here from a character list because a C string
// would end at the NUL. A key with no PC equivalent gives an empty string. The flag passed to
// PcKeyForCurses tells curses key codes (true) from characters (false).
std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST(TerminalKeysTest, FunctionKeyRowsMapToTheirScanCodes) {
  // The function keys come in banks of twelve, of which the first ten count: plain from 1, Shift
  // from 13, Ctrl from 25, Alt from 49.
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(PcKeyForCurses(KEY_F(n), true), Ext(keys::ScanF(n)));
    EXPECT_EQ(PcKeyForCurses(KEY_F(12 + n), true), Ext(keys::ScanShiftF(n)));
    EXPECT_EQ(PcKeyForCurses(KEY_F(24 + n), true), Ext(keys::ScanCtrlF(n)));
    EXPECT_EQ(PcKeyForCurses(KEY_F(48 + n), true), Ext(keys::ScanAltF(n)));
  }
  // Literal codes pin the ends of the range independently of the Scan helpers: 58 is 48 + 10, so
  // Alt-F10, which is 113.
  EXPECT_EQ(PcKeyForCurses(KEY_F(1), true), Ext(59));
  EXPECT_EQ(PcKeyForCurses(KEY_F(58), true), Ext(113));
  // Keys the PC's keyboard of the day did not have give nothing.
  for (int n : {0, 11, 12, 23, 24, 35, 37, 46, 47, 59, 63}) {
    // These are the edges of each bank (11 and 12, 23 and 24, 35, 59) and the bank from 37 to 46,
    // which has no PC codes.
    EXPECT_EQ(PcKeyForCurses(KEY_F(n), true), "") << n;
  }
}

TEST(TerminalKeysTest, CursorAndEditingKeys) {
  const struct {
    int key;
    std::string pc;
  } cases[] = {
      {KEY_UP, Ext(72)},     {KEY_DOWN, Ext(80)},    {KEY_LEFT, Ext(75)},  {KEY_RIGHT, Ext(77)},
      {KEY_HOME, Ext(71)},   {KEY_END, Ext(79)},     {KEY_PPAGE, Ext(73)}, {KEY_NPAGE, Ext(81)},
      {KEY_IC, Ext(82)},     {KEY_DC, Ext(83)},      {KEY_BTAB, Ext(15)},  {KEY_A1, Ext(71)},
      {KEY_C1, Ext(79)},     {KEY_A3, Ext(73)},      {KEY_C3, Ext(81)},    {KEY_ENTER, "\r"},
      {KEY_BACKSPACE, "\b"}, {KEY_MOUSE, ""},        {KEY_RESIZE, ""},     {KEY_MAX + 5, ""},
  };
  // The keypad corners share codes with Home, End, PgUp and PgDn.
  for (const auto& c : cases) EXPECT_EQ(PcKeyForCurses(c.key, true), c.pc) << c.key;
}

TEST(TerminalKeysTest, CharactersAsThePcTypesThem) {
  const struct {
    int ch;
    std::string pc;
  } cases[] = {
      {'\r', "\r"},   {'\n', "\r"},  {0x7F, "\b"},  {'\b', "\b"},       {27, "\x1b"},
      {'\t', "\t"},   {'a', "a"},    {'Z', "Z"},    {' ', " "},         {0x03, "\x03"},
      {0, Ext(3)},    {0xE9, "\x82"} /* é */,       {0x2554, "\xC9"} /* ╔ */,
      {0x00A0, "\xFF"}, {0x263A, ""} /* ☺ is typed as Ctrl-A, not as a glyph */,
      {0x20AC, ""} /* € is not in the code page */, {0x9B, ""} /* a C1 control */,
  };
  for (const auto& c : cases) EXPECT_EQ(PcKeyForCurses(c.ch, false), c.pc) << std::hex << c.ch;
}

TEST(TerminalKeysTest, AltLettersFollowTheKeyboardRows) {
  const std::string rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int firstScan[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (size_t i = 0; i < rows[r].size(); ++i) {
      // Scan codes run on along a keyboard row, so E, third in the first row, is 16 + 2 = 18.
      const int scan = firstScan[r] + static_cast<int>(i);
      EXPECT_EQ(AltLetterScanCode(rows[r][i]), scan) << rows[r][i];
      EXPECT_EQ(AltLetterScanCode(rows[r][i] - 'A' + 'a'), scan) << rows[r][i];
    }
  }
  // The characters just outside both letter ranges catch an off-by-one bound; 0 means no code.
  for (int ch : {int{'0'}, int{'9'}, int{'['}, int{'@'}, int{'`'}, int{'{'}, 27, 0, 0xE9}) EXPECT_EQ(AltLetterScanCode(ch), 0) << ch;
}

TEST(TerminalKeysTest, EveryCellByteHasAVisibleGlyph) {
  EXPECT_EQ(Cp437Glyph(0), U' ');
  EXPECT_EQ(Cp437Glyph(1), U'\u263A');
  EXPECT_EQ(Cp437Glyph(7), U'\u2022');
  EXPECT_EQ(Cp437Glyph(13), U'\u266A');
  EXPECT_EQ(Cp437Glyph(27), U'\u2190');
  EXPECT_EQ(Cp437Glyph(31), U'\u25BC');
  EXPECT_EQ(Cp437Glyph(127), U'\u2302');
  EXPECT_EQ(Cp437Glyph(0xC9), U'\u2554');
  EXPECT_EQ(Cp437Glyph('A'), U'A');
  for (int b = 0; b < 256; ++b) {
    const char32_t g = Cp437Glyph(static_cast<uint8_t>(b));
    EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << "byte " << b << " is a control";
    if (b >= 0x80) {
      // From 80h up the glyph is the plain code page character; only below that do the pictures of
      // control codes differ from it.
      EXPECT_EQ(g, Cp437ToUnicode(static_cast<uint8_t>(b)));
    }
  }
}

}  // namespace
}  // namespace gabby
