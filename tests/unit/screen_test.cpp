// Direct screen writes, frames and boxes.
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/stub_platform.h"

namespace gabby {
namespace {

// The tests call the direct screen routines with a stub platform installed, then read its console
// back cell by cell. The fixture installs that platform and resets the shared screenState before a
// test, and uninstalls the platform afterwards, because both are reached through globals that
// outlive the test. Tests that look for spills first cover the 80 by 25 screen with dots, then
// check the cells written as well as neighbours that must still be dots. The ScreenHelpersTest
// cases compute plain values and run with no platform installed. Columns and rows count from 1,
// while substr on a row's text counts from 0, so substr(76) starts at column 77.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlatform(&platform);
    screenState = ScreenState{};
  }
  void TearDown() override { SetPlatform(nullptr); }

  // Fills the whole screen with dots in a colour no direct write uses, so
  // every cell a write touches or spares can be seen.
  void FillWithDots() {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) Screen().Put(column, row, Cell{'.', 0x70});
    }
  }
  TextScreen& Screen() { return platform.console; }
  std::string Row(int row) { return Screen().RowText(row); }
  uint8_t Char(int column, int row) { return Screen().At(column, row).ch; }
  uint8_t Attr(int column, int row) { return Screen().At(column, row).attr; }

  // Only the console and the video mode matter here.
  testing::StubPlatform platform;
};

TEST_F(ScreenTest, VideoModeSelectsTheSegmentAndNoRetraceWaitIsEverMade) {
  struct Case {
    uint8_t mode;
    bool egaOrVga;
    uint16_t segment;
  };
  // Only mode 7 selects 0xB000. Modes 7 and 3 appear with egaOrVga both ways to show that the
  // adapter makes no difference to the segment.
  const Case cases[] = {
      {7, true, 0xB000},  {7, false, 0xB000}, {3, true, 0xB800},
      {3, false, 0xB800}, {2, false, 0xB800}, {0, true, 0xB800},
  };
  for (const Case& c : cases) {
    platform.videoMode = c.mode;
    platform.egaOrVga = c.egaOrVga;
    // Set beforehand, so that finding it false afterwards proves InitScreen cleared it.
    screenState.waitForRetrace = true;
    InitScreen();
    EXPECT_EQ(screenState.videoSegment, c.segment) << "mode " << int(c.mode);
    EXPECT_FALSE(screenState.waitForRetrace) << "mode " << int(c.mode);
    // The answer follows the segment, so mode 2 counts as a colour display just as mode 3 does.
    EXPECT_EQ(IsColourDisplay(), c.segment == 0xB800) << "mode " << int(c.mode);
  }
}

TEST(ScreenHelpersTest, MakeAttributeKeepsEightBitsWithoutChecks) {
  struct Case {
    uint8_t foreground, background, attribute;
  };
  // The attribute is background * 16 + foreground, cut to a byte: 7 on 1 is 16 + 7 = 0x17. The
  // last row tells adding from OR-ing: 16 + 255 = 271 leaves 0x0F, where an OR would give 0xFF.
  const Case cases[] = {
      {14, 0, 0x0E}, {7, 1, 0x17}, {15, 15, 0xFF},
      {15, 8, 0x8F},   // a background of 8 or more sets the blink bit
      {16, 0, 0x10},   // a foreground above 15 spills into the background
      {0, 16, 0x00},   // the background's excess falls off the byte
      {255, 1, 0x0F},  // 16 + 255, kept to 8 bits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeAttribute(c.foreground, c.background), c.attribute)
        << int(c.foreground) << " on " << int(c.background);
  }
}

TEST(ScreenHelpersTest, RepeatCharGivesOneCharacterAboveEighty) {
  struct Case {
    int count;
    std::size_t length;
  };
  // A count above 80 is not clipped to 80 but collapses to one character. The odd results for
  // negative run lengths in the ClearArea and DrawFrame tests below follow the same rule, since -6
  // as a byte is 250.
  const Case cases[] = {{0, 0}, {1, 1}, {79, 79}, {80, 80}, {81, 1}, {255, 1}};
  for (const Case& c : cases) {
    std::string text = RepeatChar(static_cast<uint8_t>(c.count), 205);
    EXPECT_EQ(text, std::string(c.length, static_cast<char>(205))) << "count " << c.count;
  }
}

TEST(ScreenHelpersTest, CellOffsetIsRowMajorTwoBytesACell) {
  // The offset is ((row - 1) * 80 + column - 1) * 2, so column 80 of row 25 gives (1920 + 79) * 2
  // = 3998, the last cell of the screen.
  EXPECT_EQ(CellOffset(1, 1), 0);
  EXPECT_EQ(CellOffset(2, 1), 2);
  EXPECT_EQ(CellOffset(1, 2), 160);
  EXPECT_EQ(CellOffset(80, 25), 3998);
}

TEST_F(ScreenTest, PutTextLeavesCursorColoursAndWindowAlone) {
  // Window, cursor and colours are moved off their defaults, so a write that went through them
  // would show. PutText's column and row are those of the whole screen: 1,1 lies outside this
  // window.
  Screen().Window(5, 5, 30, 10);
  Screen().GotoXY(3, 2);
  Screen().TextColour(11);
  Screen().TextBackground(1);
  PutText(1, 1, 0x4F, "Hello");
  EXPECT_EQ(Row(1).substr(0, 6), "Hello ");
  EXPECT_EQ(Attr(1, 1), 0x4F);
  EXPECT_EQ(Attr(5, 1), 0x4F);
  EXPECT_EQ(Attr(6, 1), 0x07);
  EXPECT_EQ(Screen().WhereX(), 3);
  EXPECT_EQ(Screen().WhereY(), 2);
  // 0x1B is 1 * 16 + 11, the colours chosen above, not the 0x4F handed to PutText.
  EXPECT_EQ(Screen().TextAttr(), 0x1B);
  EXPECT_EQ(Screen().WindowLeft(), 5);
  EXPECT_EQ(Screen().WindowBottom(), 10);
}

TEST_F(ScreenTest, PutTextRunsIntoTheNextRowAndStopsAtTheEndOfTheScreen) {
  FillWithDots();
  PutText(1, 1, 0x07, "");
  EXPECT_EQ(Char(1, 1), '.');

  // Columns 78 to 80 take "abc", and "de" continues in columns 1 and 2 of row 4.
  PutText(78, 3, 0x0A, "abcde");
  EXPECT_EQ(Row(3).substr(76), ".abc");
  EXPECT_EQ(Row(4).substr(0, 3), "de.");
  EXPECT_EQ(Attr(2, 4), 0x0A);

  // Two cells are left on the last row, so "xy" is written and the other ten characters are
  // dropped.
  PutText(79, 25, 0x0C, "xyz-and-more");
  EXPECT_EQ(Row(25).substr(77), ".xy");
  EXPECT_EQ(Attr(80, 25), 0x0C);
  // What follows the cells in memory is untouched.
  EXPECT_EQ(Screen().WindowLeft(), 1);
  EXPECT_EQ(Screen().WindowTop(), 1);
  EXPECT_EQ(Screen().CursorColumn(), 1);
  EXPECT_EQ(Screen().TextAttr(), 0x07);
}

TEST_F(ScreenTest, WriteAtCutsTheTextToEightyCharacters) {
  FillWithDots();
  std::string text;
  for (int i = 0; i < 100; ++i) text.push_back(static_cast<char>('0' + i % 10));
  // The cut to 80 comes before the write: from column 1 the text fills row 3 exactly, and the last
  // 20 characters never reach row 4.
  WriteAt(1, 3, 14, 1, text);
  EXPECT_EQ(Row(3), text.substr(0, 80));
  EXPECT_EQ(Attr(80, 3), 0x1E);
  EXPECT_EQ(Row(4), std::string(80, '.'));

  WriteAt(75, 10, 7, 0, text);  // 80 cells from column 75: six here, 74 on row 11
  EXPECT_EQ(Row(10).substr(74), "012345");
  EXPECT_EQ(Row(11).substr(0, 75), text.substr(6, 74) + ".");
  EXPECT_EQ(Attr(1, 11), 0x07);
}

TEST_F(ScreenTest, ClearAreaClipsTheRightColumnAndSkipsUpsideDownAreas) {
  FillWithDots();
  // The right edge 90 is pulled back to 80, leaving columns 70 to 80, eleven blanks a row.
  // Unclipped, the run would go on into column 1 of the row below.
  ClearArea(70, 2, 90, 3, 7, 4);
  EXPECT_EQ(Row(2).substr(68), "." + std::string(11, ' '));
  EXPECT_EQ(Row(3).substr(68), "." + std::string(11, ' '));
  EXPECT_EQ(Attr(80, 3), 0x47);
  EXPECT_EQ(Char(1, 3), '.') << "no spill past column 80";
  EXPECT_EQ(Char(1, 4), '.');

  // With the bottom above the top there is no row to clear, and neither of the two rows named is
  // touched.
  ClearArea(1, 10, 80, 9, 7, 0);
  EXPECT_EQ(Row(9), std::string(80, '.'));
  EXPECT_EQ(Row(10), std::string(80, '.'));

  ClearArea(5, 12, 5, 12, 7, 0);
  EXPECT_EQ(Row(12).substr(3, 3), ". .");
}

TEST_F(ScreenTest, ClearAreaRunCountOutsideZeroToEightyBlanksOneCell) {
  FillWithDots();
  // The count is right - left + 1 = 5 - 10 + 1, and the single blank lands on the left column, 10.
  ClearArea(10, 5, 5, 6, 7, 0);  // count -4, 252 as a byte: one blank per row
  EXPECT_EQ(Row(5).substr(8, 3), ". .");
  EXPECT_EQ(Row(6).substr(8, 3), ". .");
  EXPECT_EQ(Row(5).substr(0, 8), std::string(8, '.'));

  ClearArea(10, 8, 9, 8, 7, 0);  // count 0: nothing
  EXPECT_EQ(Row(8), std::string(80, '.'));
}

TEST_F(ScreenTest, ClearRowBlanksTheWholeRowInTheColourPair) {
  FillWithDots();
  ClearRow(1, 7, 0);
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Attr(1, 1), 0x07);
  EXPECT_EQ(Attr(80, 1), 0x07);
  EXPECT_EQ(Char(1, 2), '.');
}

TEST_F(ScreenTest, FrameStylesPickTheirSixCharacters) {
  struct Case {
    FrameStyle style;
    uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
  };
  // Styles 1 to 4 are line-drawing sets and 0 is blanks. The other styles here serve as the
  // character itself in all six places, after being cut to a byte, so 256 + 5 draws with 5.
  const Case cases[] = {
      {0, 32, 32, 32, 32, 32, 32},         {1, 218, 191, 192, 217, 196, 179},
      {2, 201, 187, 200, 188, 205, 186},   {3, 214, 183, 211, 189, 196, 186},
      {4, 213, 184, 212, 190, 205, 179},   {5, 5, 5, 5, 5, 5, 5},
      {219, 219, 219, 219, 219, 219, 219}, {256 + 5, 5, 5, 5, 5, 5, 5},
  };
  for (const Case& c : cases) {
    FillWithDots();
    // Columns 3 to 7 and rows 2 to 5 leave an inside of three columns by two rows, enough to check
    // each side apart from the corners.
    DrawFrame(3, 2, 7, 5, 14, 0, c.style);
    SCOPED_TRACE("style " + std::to_string(c.style));
    EXPECT_EQ(Char(3, 2), c.topLeft);
    EXPECT_EQ(Char(7, 2), c.topRight);
    EXPECT_EQ(Char(3, 5), c.bottomLeft);
    EXPECT_EQ(Char(7, 5), c.bottomRight);
    for (int column = 4; column <= 6; ++column) {
      EXPECT_EQ(Char(column, 2), c.horizontal);
      EXPECT_EQ(Char(column, 5), c.horizontal);
    }
    for (int row = 3; row <= 4; ++row) {
      EXPECT_EQ(Char(3, row), c.vertical);
      EXPECT_EQ(Char(7, row), c.vertical);
      EXPECT_EQ(Row(row).substr(3, 3), "...") << "the frame leaves its inside alone";
    }
    EXPECT_EQ(Attr(5, 5), 0x0E);
    EXPECT_EQ(Char(2, 2), '.');
    EXPECT_EQ(Char(8, 5), '.');
    EXPECT_EQ(Row(6), std::string(80, '.'));
  }
}

TEST_F(ScreenTest, PageScreenBoxIsFramedAndBlankInside) {
  FillWithDots();
  // Columns 6 to 74 are 69 cells, two sides and 67 between them. Rows 8 to 18 are the inside,
  // which DrawBox blanks where DrawFrame leaves it alone.
  DrawBox(6, 7, 74, 19, 14, 0, 2);
  const std::string top = "\xC9" + std::string(67, '\xCD') + "\xBB";
  const std::string side = "\xBA" + std::string(67, ' ') + "\xBA";
  const std::string bottom = "\xC8" + std::string(67, '\xCD') + "\xBC";
  EXPECT_EQ(Row(7).substr(5, 69), top);
  for (int row = 8; row <= 18; ++row) EXPECT_EQ(Row(row).substr(5, 69), side) << "row " << row;
  EXPECT_EQ(Row(19).substr(5, 69), bottom);
  EXPECT_EQ(Attr(40, 12), 0x0E);
  EXPECT_EQ(Row(7).substr(0, 5), ".....");
  EXPECT_EQ(Row(7).substr(74), "......");
  EXPECT_EQ(Row(6), std::string(80, '.'));
  EXPECT_EQ(Row(20), std::string(80, '.'));
}

TEST_F(ScreenTest, NarrowFrames) {
  FillWithDots();
  DrawFrame(10, 2, 11, 5, 7, 0, 1);  // right = left + 1: corners and sides only
  EXPECT_EQ(Row(2).substr(8, 4), ".\xDA\xBF.");
  EXPECT_EQ(Row(3).substr(8, 4), ".\xB3\xB3.");
  EXPECT_EQ(Row(4).substr(8, 4), ".\xB3\xB3.");
  EXPECT_EQ(Row(5).substr(8, 4), ".\xC0\xD9.");

  FillWithDots();
  // The horizontal run is 25 - 20 - 1 = 4 characters between the corners.
  DrawBox(20, 8, 25, 9, 7, 0, 1);  // bottom = top + 1: no side rows, nothing inside
  EXPECT_EQ(Row(8).substr(18, 8), ".\xDA\xC4\xC4\xC4\xC4\xBF.");
  EXPECT_EQ(Row(9).substr(18, 8), ".\xC0\xC4\xC4\xC4\xC4\xD9.");
  EXPECT_EQ(Row(7), std::string(80, '.'));
  EXPECT_EQ(Row(10), std::string(80, '.'));
}

TEST_F(ScreenTest, FrameRunCountOutsideZeroToEightyDrawsOneCharacter) {
  FillWithDots();
  // The single horizontal character goes right after the left corner, in column 11, while the
  // right corner still lands in column 5, to the left of it.
  DrawFrame(10, 2, 5, 3, 7, 0, 1);  // count 5 - 10 - 1 = -6, 250 as a byte
  EXPECT_EQ(Row(2).substr(3, 10), ".\xBF....\xDA\xC4..");
  EXPECT_EQ(Row(3).substr(3, 10), ".\xD9....\xC0\xC4..");
}

}  // namespace
}  // namespace gabby
