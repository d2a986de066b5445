// Direct writes into text video memory: texts, blank areas and rows, frames
// and boxes at absolute screen positions (columns 1..80, rows 1..25).
//
// A direct write never moves the console cursor, never changes the console's
// colours and ignores its text window, so boxes and rules appear at once
// without disturbing the chat's console output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gabby {

constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;

struct ScreenState {
  // Where the text screen lives: B000h on a monochrome adapter, else B800h.
  uint16_t videoSegment = kColourSegment;
  // Whether each cell must wait for the display's retrace.
  bool waitForRetrace = false;
};

extern ScreenState screenState;

// Selects the six characters of a frame: 0 blanks, 1 single line, 2 double
// line, 3 single top and bottom with double sides, 4 double top and bottom
// with single sides; any other value draws every part with the character
// whose code is the style's low byte.
using FrameStyle = int;

// Finds the screen segment; called once at start-up before any direct write.
void InitScreen();
// True when the screen is a colour one (segment B800h).
bool IsColourDisplay();
// background * 16 + foreground, kept to 8 bits; neither colour is checked.
uint8_t MakeAttribute(uint8_t foreground, uint8_t background);
// count copies of ch for a count of 0..80; any larger count gives one ch.
std::string RepeatChar(uint8_t count, uint8_t ch);

// Byte offset of a cell from the start of video memory. Negative or past the
// screen for positions off the screen.
int CellOffset(int column, int row);

// Blanks the rectangle; a right column past 80 is taken as 80, and nothing is
// drawn when top is below bottom.
void ClearArea(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t foreground,
               uint8_t background);
// Blanks columns 1..80 of the row.
void ClearRow(uint8_t row, uint8_t foreground, uint8_t background);
// The outline of a frame.
void DrawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t foreground,
               uint8_t background, FrameStyle style);
// A frame with its inside blanked.
void DrawBox(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t foreground,
             uint8_t background, FrameStyle style);
// Writes the text's first 80 characters from the cell on.
void WriteAt(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background,
             std::string_view text);
// The primitive under all writes: one cell per character, running on into the
// next row past column 80. Cells that would fall outside video memory are not
// written.
void PutText(uint8_t column, uint8_t row, uint8_t attribute, std::string_view text);

}  // namespace gabby
