// The caller's terminal, reconstructed: every byte sent down the line goes
// through a real terminal emulator (libvterm), so a test sees what an ANSI
// terminal on the other end would show, cell by cell and colour by colour.
//
// The line carries CP437, and the emulator is fed UTF-8 with the upper half
// translated; a terminal that reads UTF-8 (ReadsUtf8) takes the line's bytes
// as they are. FF clears the screen the way BBS terminals treat it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace gabby::sim {

struct CallerCell {
  char32_t ch = U' ';
  int fg = 7;  // ANSI palette index as the sequences set it; 7 by default
  int bg = 0;  // ANSI palette index; 0 by default
  bool bold = false;
  bool blink = false;

  // The PC colour 0..15 this cell shows on a PC-style ANSI terminal, where
  // bold is the bright half of the palette: ESC[1;31m (bold red) gives 12,
  // ESC[1;33m (bold yellow) 14. ANSI numbers the colours red-green-blue from
  // the low bit, the PC blue-green-red.
  int PcColour() const {
    if (fg < 0 || fg > 15) return -1;
    return AnsiToPc(fg & 7) + ((bold || fg >= 8) ? 8 : 0);
  }
  // The PC background colour 0..7.
  int PcBackground() const { return bg < 0 || bg > 15 ? -1 : AnsiToPc(bg & 7); }

  static constexpr int AnsiToPc(int ansi) {
    constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kPcOfAnsi[ansi & 7];
  }
};

class CallerScreen {
 public:
  explicit CallerScreen(int columns = 80, int rows = 25);
  ~CallerScreen();
  CallerScreen(const CallerScreen&) = delete;
  CallerScreen& operator=(const CallerScreen&) = delete;

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // The terminal reads the line as UTF-8 (false: as CP437).
  void ReadsUtf8(bool utf8) { readsUtf8_ = utf8; }

  // Feeds bytes as they arrive from the line.
  void Feed(std::string_view bytes);
  void Feed(uint8_t byte);

  // Row 1..Rows() as UTF-8 with trailing blanks trimmed; "" outside.
  std::string Row(int row) const;
  // All rows joined with '\n', trailing empty rows dropped.
  std::string Text() const;
  // Column 1..Columns(), row 1..Rows(); a blank default cell outside.
  CallerCell Cell(int column, int row) const;

  // Cursor position, 1-based.
  int CursorColumn() const;
  int CursorRow() const;

  // BEL characters the terminal received.
  int BellCount() const { return bells_; }

 private:
  struct Impl;
  static int OnBell(void* user);

  int columns_;
  int rows_;
  int bells_ = 0;
  bool readsUtf8_ = false;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gabby::sim
