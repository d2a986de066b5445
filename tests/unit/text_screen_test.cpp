// The console behaviours the chat, the page screen and the menus rely on.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/text_helpers.h"

namespace gabby {
namespace {

using testing::Trimmed;

// Checks an in-memory screen of 80 by 25 cells, each a character with an attribute byte. Write
// puts text at the cursor with the current attribute, and the result is read back through At,
// RowText or the raw video bytes. GotoXY, WhereX and WhereY count from 1 inside the current
// window, while At, Put, RowText, CursorColumn and CursorRow count from 1 on the whole screen.
// Window, cursor and attribute persist between calls, so the order of the calls in a test matters.
TEST(TextScreenTest, StartsBlankLightGreyWithWholeScreenWindow) {
  TextScreen screen;
  EXPECT_EQ(screen.TextAttr(), 0x07);
  EXPECT_EQ(screen.At(1, 1).ch, ' ');
  EXPECT_EQ(screen.At(80, 25).attr, 0x07);
  EXPECT_EQ(screen.WindowRight(), 80);
  EXPECT_EQ(screen.WindowBottom(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 1);
}

TEST(TextScreenTest, EightyCharacterLineWrapsSoTheFollowingCrLfLeavesAnEmptyLine) {
  TextScreen screen;
  // The wrap happens with the 80th character, not before the 81st, so the cursor is already on row
  // 2 when the CR LF comes and the b lands on row 3.
  screen.Write(std::string(80, 'a'));
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 2);
  screen.WriteLine("");
  screen.Write("b");
  EXPECT_EQ(screen.RowText(1), std::string(80, 'a'));
  EXPECT_EQ(Trimmed(screen, 2), "");
  EXPECT_EQ(Trimmed(screen, 3), "b");
}

TEST(TextScreenTest, SeventyNineCharactersDoNotWrap) {
  TextScreen screen;
  screen.Write(std::string(79, 'a'));
  // Column 80 is still free here; one more character would fill it and wrap.
  EXPECT_EQ(screen.WhereX(), 80);
  EXPECT_EQ(screen.WhereY(), 1);
}

TEST(TextScreenTest, WrapInLastColumnOfBottomRowScrollsAtOnce) {
  TextScreen screen;
  screen.GotoXY(1, 25);
  screen.Write("top");  // lands on row 25 and must move up by one
  screen.GotoXY(78, 25);
  // The z fills column 80 of the last row, so the screen scrolls before anything more is written.
  // The old row 25 is then row 24: 3 characters, 74 blanks and 3 characters.
  screen.Write("xyz");
  EXPECT_EQ(Trimmed(screen, 24), "top" + std::string(74, ' ') + "xyz");
  EXPECT_EQ(Trimmed(screen, 25), "");
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 25);
}

TEST(TextScreenTest, WindowScrollsOnlyItsOwnRectangleWithTheCurrentBackground) {
  TextScreen screen;
  // Markers around the window that a scroll must leave alone.
  for (int row = 4; row <= 8; ++row) {
    screen.Put(9, row, Cell{'L', 0x07});
    screen.Put(21, row, Cell{'R', 0x07});
  }
  for (int column = 10; column <= 20; ++column) {
    screen.Put(column, 4, Cell{'T', 0x07});
    screen.Put(column, 8, Cell{'B', 0x07});
  }
  screen.Window(10, 5, 20, 7);
  screen.TextBackground(1);
  // Four lines go into a window of three rows, so the last line feed scrolls once and "one" is
  // lost.
  screen.Write("one\r\ntwo\r\nthree\r\nfour");

  // Offset 8 with length 13 covers columns 9 to 21: the 11 columns of the window and the marker on
  // either side.
  EXPECT_EQ(screen.RowText(5).substr(8, 13), "Ltwo        R");
  EXPECT_EQ(screen.RowText(6).substr(8, 13), "Lthree      R");
  EXPECT_EQ(screen.RowText(7).substr(8, 13), "Lfour       R");
  EXPECT_EQ(screen.RowText(4).substr(8, 13), "LTTTTTTTTTTTR");
  EXPECT_EQ(screen.RowText(8).substr(8, 13), "LBBBBBBBBBBBR");
  // The row brought in by the scroll is blank in blue, the moved rows keep
  // their own attribute, cells outside are untouched.
  EXPECT_EQ(screen.At(20, 7).attr, 0x17);
  // Column 20 was never written to, so it shows the attribute the row had before the scroll; only
  // the new bottom row is filled with 0x17.
  EXPECT_EQ(screen.At(20, 6).attr, 0x07);
  EXPECT_EQ(screen.At(21, 7).attr, 0x07);
  EXPECT_EQ(screen.At(9, 7).attr, 0x07);
  EXPECT_EQ(screen.WhereX(), 5);
  EXPECT_EQ(screen.WhereY(), 3);
}

TEST(TextScreenTest, WrapInsideAWindowReturnsToTheWindowsLeftColumn) {
  TextScreen screen;
  screen.Window(30, 10, 34, 12);
  screen.Write("abcdefg");
  // The window is five columns wide, so f wraps to column 30 and the cursor ends after g, in
  // column 32.
  EXPECT_EQ(screen.RowText(10).substr(29, 5), "abcde");
  EXPECT_EQ(screen.RowText(11).substr(29, 5), "fg   ");
  EXPECT_EQ(screen.CursorColumn(), 32);
  EXPECT_EQ(screen.CursorRow(), 11);
}

TEST(TextScreenTest, BackspaceCarriageReturnLineFeedAndBell) {
  TextScreen screen;
  screen.Window(11, 3, 40, 10);
  // Three letters bring the cursor to column 4 and two backspaces take it back to 2.
  screen.Write("abc\b\b");
  EXPECT_EQ(screen.WhereX(), 2);
  EXPECT_EQ(screen.RowText(3).substr(10, 3), "abc") << "BS moves without erasing";
  screen.Write("\b\b\b");
  EXPECT_EQ(screen.WhereX(), 1) << "BS stops at the window's left edge";
  // The text starts again at column 1 and overwrites a and b; the line feed then moves down
  // without going back to the left.
  screen.Write("xy\n");
  EXPECT_EQ(screen.WhereX(), 3) << "LF keeps the column";
  EXPECT_EQ(screen.WhereY(), 2);
  screen.Write("\r");
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 2);
  screen.Write("\a\a");
  EXPECT_EQ(screen.BellCount(), 2u);
  EXPECT_EQ(screen.WhereX(), 1);
  // This is the cell under the cursor, window position 1,2: a bell is counted but draws nothing.
  EXPECT_EQ(screen.At(11, 4).ch, ' ');
}

TEST(TextScreenTest, OtherControlBytesAreDrawnAsGlyphs) {
  TextScreen screen;
  // The length is given because the bytes include a NUL, which would otherwise end the string. The
  // tab takes one cell like the others and does not move to a tab stop.
  screen.Write(std::string("\x1b\x0c\x00\x7f\xff\x09", 6));
  EXPECT_EQ(screen.At(1, 1).ch, 27);
  EXPECT_EQ(screen.At(2, 1).ch, 12);
  EXPECT_EQ(screen.At(3, 1).ch, 0);
  EXPECT_EQ(screen.At(4, 1).ch, 127);
  EXPECT_EQ(screen.At(5, 1).ch, 255);
  EXPECT_EQ(screen.At(6, 1).ch, 9);
  EXPECT_EQ(screen.WhereX(), 7);
  EXPECT_EQ(screen.BellCount(), 0u);
}

TEST(TextScreenTest, ClearWindowUsesTheCurrentBackgroundAndHomesTheCursor) {
  TextScreen screen;
  // One character short of a full screen, because the 2000th would wrap in the last cell and
  // scroll.
  screen.Write(std::string(80 * 25 - 1, 'x'));
  screen.Window(5, 5, 10, 6);
  screen.GotoXY(3, 2);
  screen.TextColour(14);
  screen.TextBackground(4);
  screen.ClearWindow();
  EXPECT_EQ(screen.At(5, 5).ch, ' ');
  // The attribute is background 4 in the high half and colour 14 (0Eh) in the low half.
  EXPECT_EQ(screen.At(10, 6).attr, 0x4E);
  // The cells next to the window on each side show that the clearing stays inside it.
  EXPECT_EQ(screen.At(4, 5).ch, 'x');
  EXPECT_EQ(screen.At(11, 6).ch, 'x');
  EXPECT_EQ(screen.At(5, 7).ch, 'x');
  EXPECT_EQ(screen.At(5, 4).attr, 0x07);
  EXPECT_EQ(screen.CursorColumn(), 5);
  EXPECT_EQ(screen.CursorRow(), 5);
}

TEST(TextScreenTest, ClearToEndOfLineStopsAtTheWindowEdgeAndKeepsTheCursor) {
  TextScreen screen;
  screen.Write(std::string(80, 'x'));
  screen.Window(1, 1, 40, 25);
  // Columns 31 to 40 are cleared, ten cells; the 40 to the right of the window keep their x.
  screen.GotoXY(31, 1);
  screen.TextBackground(2);
  screen.ClearToEndOfLine();
  EXPECT_EQ(screen.RowText(1), std::string(30, 'x') + std::string(10, ' ') + std::string(40, 'x'));
  EXPECT_EQ(screen.At(40, 1).attr, 0x27);
  EXPECT_EQ(screen.WhereX(), 31);
}

TEST(TextScreenTest, ColoursSetForegroundBackgroundAndBlink) {
  struct Case {
    int background, colour;
    uint8_t attr;
  };
  const Case cases[] = {
      {0, 12, 0x0C},   // plain foreground
      {0, 140, 0x8C},  // 140 = 128 + 12: blinking light red
      {0, 16, 0x80},   // 16: blinking black
      {0, 31, 0x8F},   // 31: blinking white
      {3, 14, 0x3E},   // the background keeps its bits
      {3, 28, 0xBC},   // blink beside a background
      {9, 7, 0x17},    // background takes only its low three bits
  };
  // Each case needs a new screen, because each call changes only its own bits of the attribute.
  // For 3 and 28: the background gives 30h, the colour 28 gives 12 (0Ch) plus blink (80h),
  // together BCh.
  for (const Case& c : cases) {
    TextScreen screen;
    screen.TextBackground(c.background);
    screen.TextColour(c.colour);
    EXPECT_EQ(screen.TextAttr(), c.attr) << "background " << c.background << " colour " << c.colour;
  }
  TextScreen screen;
  screen.TextColour(140);
  screen.TextColour(12);
  EXPECT_EQ(screen.TextAttr(), 0x0C) << "a plain colour clears the blink";
  screen.TextColour(140);
  screen.TextBackground(5);
  // Blink 80h, background 50h and colour 0Ch together make DCh.
  EXPECT_EQ(screen.TextAttr(), 0xDC) << "a background keeps the blink";
  screen.Write("a");
  EXPECT_EQ(screen.At(1, 1).attr, 0xDC);
}

TEST(TextScreenTest, GotoXYIsRelativeToTheWindowAndIgnoredOutsideIt) {
  TextScreen screen;
  screen.Window(21, 6, 60, 15);
  screen.GotoXY(5, 3);
  // Column 21 + 5 - 1 = 25 and row 6 + 3 - 1 = 8.
  EXPECT_EQ(screen.CursorColumn(), 25);
  EXPECT_EQ(screen.CursorRow(), 8);
  // The window is 40 by 10, so 41 and 11 are the first positions beyond it. A bad position is
  // dropped whole, not clamped, and the cursor stays at 5,3.
  const int outside[][2] = {{0, 1}, {1, 0}, {41, 1}, {1, 11}, {-1, -1}};
  for (const auto& position : outside) {
    screen.GotoXY(position[0], position[1]);
    EXPECT_EQ(screen.WhereX(), 5) << position[0] << "," << position[1];
    EXPECT_EQ(screen.WhereY(), 3) << position[0] << "," << position[1];
  }
  screen.GotoXY(40, 10);
  EXPECT_EQ(screen.CursorColumn(), 60);
  EXPECT_EQ(screen.CursorRow(), 15);
}

TEST(TextScreenTest, InvalidWindowIsIgnored) {
  TextScreen screen;
  screen.Window(10, 5, 20, 7);
  screen.GotoXY(2, 2);
  // One case for each bound: left 0, right 81, top 0, bottom 26, left beyond right, top below
  // bottom.
  const int invalid[][4] = {{0, 1, 80, 25}, {1, 1, 81, 25}, {1, 0, 80, 25},
                            {1, 1, 80, 26}, {30, 1, 20, 25}, {1, 9, 80, 8}};
  for (const auto& w : invalid) {
    screen.Window(w[0], w[1], w[2], w[3]);
    EXPECT_EQ(screen.WindowLeft(), 10);
    EXPECT_EQ(screen.WindowBottom(), 7);
    // A valid Window call moves the cursor to the window's first cell, so an unmoved cursor shows
    // that the bad call did nothing at all.
    EXPECT_EQ(screen.WhereX(), 2);
  }
  screen.Window(80, 25, 80, 25);  // a single cell is a valid window
  EXPECT_EQ(screen.CursorColumn(), 80);
  EXPECT_EQ(screen.CursorRow(), 25);
}

TEST(TextScreenTest, CellsAreVideoMemory) {
  TextScreen screen;
  screen.GotoXY(3, 2);
  screen.TextColour(10);
  screen.Write("Z");
  const uint8_t* video = screen.VideoMemory();
  // A row takes 160 bytes, two for each cell with the character first, so column 3 of row 2 starts
  // at 160 + 4.
  EXPECT_EQ(video[160 + 4], 'Z');
  EXPECT_EQ(video[160 + 5], 0x0A);
  // Byte 3998 is the character of the last cell, (2000 - 1) * 2; a write through the pointer must
  // show in At.
  screen.VideoMemory()[3998] = 'q';
  EXPECT_EQ(screen.At(80, 25).ch, 'q');
}

// Scrolls leave the rows where they are stored; video memory must still read
// row after row, and writes through it or through the cells must meet.
TEST(TextScreenTest, VideoMemoryReadsInRowOrderAfterScrolls) {
  TextScreen screen;
  screen.Window(1, 3, 80, 24);
  for (int line = 1; line <= 30; ++line) screen.Write("line " + std::to_string(line) + "\r\n");
  screen.Write("last");
  const uint8_t* video = screen.VideoMemory();
  for (int row = 1; row <= 25; ++row) {
    std::string text;
    for (int column = 1; column <= 80; ++column)
      text += static_cast<char>(video[(row - 1) * 160 + (column - 1) * 2]);
    EXPECT_EQ(text, screen.RowText(row)) << "row " << row;
  }
  EXPECT_EQ(screen.RowText(23).substr(0, 7), "line 30");
  EXPECT_EQ(screen.RowText(24).substr(0, 4), "last");
  // The rows above the window must not take part in its scrolls.
  EXPECT_EQ(screen.RowText(2), std::string(80, ' '));
  screen.Write("\r\nnew");
  // The write above scrolled once more, so the video memory is asked for again before the X goes
  // to column 4 of row 24, just after "new".
  screen.VideoMemory()[(24 - 1) * 160 + 2 * 3] = 'X';
  EXPECT_EQ(screen.RowText(24).substr(0, 4), "newX");
  EXPECT_EQ(screen.RowText(23).substr(0, 4), "last");
}

}  // namespace
}  // namespace gabby
