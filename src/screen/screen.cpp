// Direct screen writes, frames and boxes.
#include "screen/screen.h"

#include "platform/platform.h"

namespace gabby {

ScreenState screenState;

namespace {

constexpr int kScreenWidth = 80;

struct FrameCharacters {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// The default case keeps the style's low byte only: style 42 draws all six parts with '*', and so
// does 298 (256 + 42).
FrameCharacters CharactersOf(FrameStyle style) {
  switch (style) {
    case 0: return {32, 32, 32, 32, 32, 32};
    case 1: return {218, 191, 192, 217, 196, 179};
    case 2: return {201, 187, 200, 188, 205, 186};
    case 3: return {214, 183, 211, 189, 196, 186};
    case 4: return {213, 184, 212, 190, 205, 179};
    default: {
      uint8_t v = static_cast<uint8_t>(style);
      return {v, v, v, v, v, v};
    }
  }
}

std::string OneChar(uint8_t ch) { return std::string(1, static_cast<char>(ch)); }

}  // namespace

void InitScreen() {
  // Only the monochrome mode selects B000h; any other mode counts as colour. PutText takes its
  // buffer from VideoMemory(), so here the segment only decides what IsColourDisplay answers.
  screenState.videoSegment =
      Plat().VideoMode() == kVideoModeMonochrome ? kMonochromeSegment : kColourSegment;
  // Our screen is a plain memory buffer; there is no display to disturb, so
  // no write ever waits for a retrace, whatever adapter is reported.
  screenState.waitForRetrace = false;
}

bool IsColourDisplay() { return screenState.videoSegment == kColourSegment; }

uint8_t MakeAttribute(uint8_t foreground, uint8_t background) {
  // Foreground 14 on background 1 gives 30 (1Eh). A foreground above 15 carries into the
  // background's bits: 16 on 0 gives the same byte as 0 on 1.
  return static_cast<uint8_t>(background * 16 + foreground);
}

std::string RepeatChar(uint8_t count, uint8_t ch) {
  if (count > kScreenWidth) count = 1;
  return std::string(count, static_cast<char>(ch));
}

// A row takes 160 bytes, two for each of its 80 cells. Column 1 of row 1 is offset 0, column 80 of
// row 25 is 24 * 160 + 158 = 3998, and column 0 of row 1 is -2.
int CellOffset(int column, int row) { return (row - 1) * 160 + (column - 1) * 2; }

void PutText(uint8_t column, uint8_t row, uint8_t attribute, std::string_view text) {
  uint8_t* video = Plat().console.VideoMemory();
  int offset = CellOffset(column, row);
  for (char c : text) {
    // Offsets only grow, so the first one past the end finishes the text. A negative one is merely
    // skipped while the offset still advances: "AB" at column 0, row 1 loses its A and puts B in
    // the first cell.
    if (offset >= TextScreen::kVideoBytes) break;
    if (offset >= 0) {
      video[offset] = static_cast<uint8_t>(c);
      video[offset + 1] = attribute;
    }
    offset += 2;
  }
}

void ClearArea(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t foreground,
               uint8_t background) {
  if (right > kScreenWidth) right = kScreenWidth;
  if (top > bottom) return;
  const uint8_t attribute = MakeAttribute(foreground, background);
  // The width must lie in 0..80 before the cast to a byte. A left column one past the right one
  // gives 0 blanks, which is what DrawBox passes for a box two columns wide.
  const std::string blanks = RepeatChar(static_cast<uint8_t>(right - left + 1), ' ');
  for (int row = top; row <= bottom; ++row) {
    PutText(static_cast<uint8_t>(left), static_cast<uint8_t>(row), attribute, blanks);
  }
}

void ClearRow(uint8_t row, uint8_t foreground, uint8_t background) {
  PutText(1, row, MakeAttribute(foreground, background), RepeatChar(kScreenWidth, ' '));
}

void DrawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t foreground,
               uint8_t background, FrameStyle style) {
  const FrameCharacters frame = CharactersOf(style);
  const uint8_t attribute = MakeAttribute(foreground, background);
  // The run fills the columns strictly between the corners: 78 characters for columns 1 to 80,
  // none when the two sides are adjacent.
  const std::string run = RepeatChar(static_cast<uint8_t>(right - left - 1), frame.horizontal);
  const auto x1 = static_cast<uint8_t>(left);
  const auto x2 = static_cast<uint8_t>(right);
  const auto y1 = static_cast<uint8_t>(top);
  const auto y2 = static_cast<uint8_t>(bottom);
  const auto runStart = static_cast<uint8_t>(left + 1);

  PutText(x1, y1, attribute, OneChar(frame.topLeft));
  PutText(runStart, y1, attribute, run);
  PutText(x2, y1, attribute, OneChar(frame.topRight));
  // The corner rows are left out, so a frame whose bottom is top + 1 has no side pieces.
  for (int row = top + 1; row <= bottom - 1; ++row) {
    PutText(x1, static_cast<uint8_t>(row), attribute, OneChar(frame.vertical));
    PutText(x2, static_cast<uint8_t>(row), attribute, OneChar(frame.vertical));
  }
  PutText(x1, y2, attribute, OneChar(frame.bottomLeft));
  PutText(runStart, y2, attribute, run);
  PutText(x2, y2, attribute, OneChar(frame.bottomRight));
}

void DrawBox(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t foreground,
             uint8_t background, FrameStyle style) {
  DrawFrame(left, top, right, bottom, foreground, background, style);
  // The blanked area lies one cell inside the outline on each side. For columns 10 to 20 it covers
  // 11 to 19, so the frame just drawn stays whole.
  ClearArea(static_cast<int16_t>(left + 1), static_cast<int16_t>(top + 1),
            static_cast<int16_t>(right - 1), static_cast<int16_t>(bottom - 1), foreground,
            background);
}

void WriteAt(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background,
             std::string_view text) {
  // The cut is by length, not at the screen's edge: 80 characters from column 41 fill 40 cells of
  // this row and 40 of the next.
  PutText(column, row, MakeAttribute(foreground, background), text.substr(0, kScreenWidth));
}

}  // namespace gabby
