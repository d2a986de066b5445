// The PC's 80x25 text screen: a cell buffer laid out exactly like text video
// memory (character byte, attribute byte, row after row) with the console's
// text window, cursor and colours on top of it.
//
// Both the simulated and the real console use this; they differ only in where
// keys come from and where the cells are shown.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gabby {

// A foreground colour other than black, 1..15: what a chat side's colour
// and a script's [COLOR] may be.
constexpr bool IsPcColour(int colour) { return colour >= 1 && colour <= 15; }

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kVideoBytes = kColumns * kRows * 2;  // 4000

  // Light grey on black, cleared, whole-screen window, cursor at 1,1.
  TextScreen();

  // The text window in absolute screen coordinates (1-based, inclusive). An
  // invalid window is ignored. The cursor moves to the window's top left.
  void Window(int left, int top, int right, int bottom);
  void ResetWindow() { Window(1, 1, kColumns, kRows); }
  int WindowLeft() const { return left_; }
  int WindowTop() const { return top_; }
  int WindowRight() const { return right_; }
  int WindowBottom() const { return bottom_; }

  // Cursor relative to the window (1-based). A position outside the window is
  // ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return cursorX_ - left_ + 1; }
  int WhereY() const { return cursorY_ - top_ + 1; }
  // Cursor in absolute screen coordinates.
  int CursorColumn() const { return cursorX_; }
  int CursorRow() const { return cursorY_; }

  // Foreground colour 0..15; a value of 16 or more shows (value AND 0Fh)
  // blinking. The background keeps its bits.
  void TextColour(int colour);
  // Background colour 0..7 (higher bits ignored); foreground and blink stay.
  void TextBackground(int colour);
  uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(uint8_t attr) { attr_ = attr; }
  // Clears the high-intensity bit of the foreground (15 becomes 7).
  void LowVideo() { attr_ &= 0xF7; }

  // Blanks the window in the current attribute and homes the cursor.
  void ClearWindow();
  // Blanks from the cursor to the window's right edge; the cursor stays.
  void ClearToEndOfLine();

  // Writes bytes at the cursor in the current attribute. BS moves left
  // without erasing (not past the window's left edge), CR goes to the line
  // start, LF to the next line (scrolling the window at its bottom), BEL rings
  // the bell. Every other byte, control characters included, is a glyph.
  // Writing past the window's right edge wraps to the next line.
  void Write(std::string_view bytes);
  void WriteLine(std::string_view bytes);  // the text, then CR LF

  // Bells rung so far; the platform sounds them.
  uint32_t BellCount() const { return bells_; }

  // Absolute cell access (1-based column and row).
  Cell At(int column, int row) const;
  void Put(int column, int row, Cell cell);
  // The characters of a row, 80 bytes.
  std::string RowText(int row) const;

  // The 4000 bytes of video memory, row after row. The pointer holds until
  // the next call that writes or scrolls.
  uint8_t* VideoMemory() {
    PutRowsInOrder();
    return video_.data();
  }
  const uint8_t* VideoMemory() const {
    PutRowsInOrder();
    return video_.data();
  }

 private:
  static constexpr std::size_t kRowBytes = kColumns * 2;

  // Where the cell's bytes are in video_.
  std::size_t Offset(int column, int row) const {
    return rowAt_[static_cast<std::size_t>(row - 1)] * kRowBytes +
           static_cast<std::size_t>(column - 1) * 2;
  }
  void PutGlyph(uint8_t ch);
  void LineFeed();
  void ScrollWindowUp();
  // Blanks columns from..to of the row in the current attribute.
  void BlankRow(int row, int from, int to);
  void PutRowsInOrder() const;

  // A scroll of a full-width window only turns rowAt_, which row of video_
  // each screen row is, so a burst of chat lines moves no cells; the rows
  // are put back in order when video memory itself is asked for.
  mutable std::array<uint8_t, kVideoBytes> video_{};
  mutable std::array<uint8_t, kRows> rowAt_{};
  mutable bool rowsInOrder_ = true;
  int left_ = 1, top_ = 1, right_ = kColumns, bottom_ = kRows;
  int cursorX_ = 1, cursorY_ = 1;  // absolute
  uint8_t attr_ = 0x07;
  uint32_t bells_ = 0;
};

}  // namespace gabby
