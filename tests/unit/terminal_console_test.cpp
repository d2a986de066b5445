// The sysop's console on a real terminal: a pseudo-terminal whose other end
// the test reads like a terminal emulator would (libvterm) and types into.
#include "platform/linux/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/text_screen.h"
#include "support/pty_pair.h"

namespace gabby {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(5);

// A pseudo-terminal pair: the console opens the slave by its path, the test
// holds the master (the "terminal") and a slave descriptor of its own (the
// watch) to look at the line discipline.
class Pty : public testing::PtyPair {
 public:
  Pty(int rows, int cols) {
    Resize(rows, cols);
    OpenWatch();
    NonBlocking();
  }
  bool Ok() const { return master >= 0 && watch >= 0; }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads what the console sent until `needle` is in it (bounded wait);
  // everything read since the last call is kept in Output().
  bool ReadUntil(const std::string& needle) {
    const auto deadline = Clock::now() + kPatience;
    while (output_.find(needle) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      pollfd p{master, POLLIN, 0};
      poll(&p, 1, 20);
      char buffer[4096];
      for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) output_.append(buffer, n);
    }
    return true;
  }
  // Takes what was read so far.
  std::string TakeOutput() {
    std::string out;
    out.swap(output_);
    return out;
  }

 private:
  std::string output_;
};

// What the sysop sees: the bytes through a terminal emulator.
class View {
 public:
  View(int rows, int cols) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~View() { vterm_free(vt_); }
  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  VTermScreenCell Cell(int row, int col) const {  // 1-based
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    return cell;
  }
  std::u32string Row(int row) const {
    std::u32string text;
    for (int col = 1; col <= cols_; ++col) {
      const uint32_t ch = Cell(row, col).chars[0];
      text.push_back(ch == 0 ? U' ' : static_cast<char32_t>(ch));
    }
    return text;
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

 private:
  int rows_, cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

int ColourIndex(const VTermColor& colour) {
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

void PutText(TextScreen& screen, int column, int row, const std::string& bytes, uint8_t attr) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    screen.Put(column + static_cast<int>(i), row, Cell{static_cast<uint8_t>(bytes[i]), attr});
  }
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

// True when the bytes are well-formed UTF-8: no stray C1 or high byte.
bool IsUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    int more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || (more == 1 && b < 0xC2)) return false;
    for (int k = 1; k <= more; ++k) {
      if (i + k >= bytes.size() || (static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += 1 + more;
  }
  return true;
}

class TerminalConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("TERM", "xterm-256color", 1); }

  // Opens the console on a fresh pseudo-terminal of the given size.
  void OpenOn(int rows, int cols) {
    pty_ = std::make_unique<Pty>(rows, cols);
    ASSERT_TRUE(pty_->Ok());
    ASSERT_EQ(tcgetattr(pty_->watch, &before_), 0);
    std::string error;
    ASSERT_TRUE(console_.Open(pty_->slave, error)) << error;
  }

  // Everything the console sent so far: a bell is the fence, as the
  // terminal receives the bytes in the order they were written.
  std::string Settle() {
    console_.Bell();
    EXPECT_TRUE(pty_->ReadUntil("\a"));
    return pty_->TakeOutput();
  }

  void ExpectModesAsBefore() {
    termios now{};
    ASSERT_EQ(tcgetattr(pty_->watch, &now), 0);
    EXPECT_EQ(now.c_iflag, before_.c_iflag);
    EXPECT_EQ(now.c_oflag, before_.c_oflag);
    EXPECT_EQ(now.c_cflag, before_.c_cflag);
    EXPECT_EQ(now.c_lflag, before_.c_lflag);
    EXPECT_EQ(std::memcmp(now.c_cc, before_.c_cc, sizeof now.c_cc), 0);
  }

  void ExpectRawModes() {
    termios now{};
    ASSERT_EQ(tcgetattr(pty_->watch, &now), 0);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(now.c_iflag & ICRNL, 0u);
  }

  // Keys typed at the terminal until `count` PC codes arrived (bounded wait:
  // Esc alone arrives only after the escape delay).
  std::vector<uint8_t> KeysFor(const std::string& typed, size_t count) {
    pty_->Type(typed);
    std::deque<uint8_t> keys;
    const auto deadline = Clock::now() + kPatience;
    while (keys.size() < count && Clock::now() < deadline) {
      console_.ReadKeys(keys);
      if (keys.size() >= count) break;
      pollfd p{console_.InputFd(), POLLIN, 0};
      poll(&p, 1, 10);
    }
    console_.ReadKeys(keys);  // nothing more than expected
    return {keys.begin(), keys.end()};
  }

  std::unique_ptr<Pty> pty_;
  termios before_{};
  TerminalConsole console_;
};

TEST_F(TerminalConsoleTest, CallerBytesInCellsReachTheTerminalOnlyAsGlyphs) {
  OpenOn(25, 80);
  TextScreen screen;
  // A caller's attempt to clear the sysop's screen, a C1 CSI and UTF-8 bytes.
  const std::string hostile = "\x1b[2J\x9b[31m\xE2\x86\x90\x07\r\n";
  PutText(screen, 1, 1, hostile, 0x07);
  for (int b = 0; b < 256; ++b) screen.Put(1 + b % 64, 3 + b / 64, Cell{static_cast<uint8_t>(b), 0x07});
  PutText(screen, 1, 25, "MARK", 0x07);
  console_.Draw(screen);
  const std::string out = Settle();

  // The ESC went out as its glyph, right before the rest of the cell text.
  EXPECT_NE(out.find(Utf8(U"\u2190[2J\u00A2[31m\u0393\u00E5\u00C9\u2022\u266A\u25D9")), std::string::npos);
  EXPECT_TRUE(IsUtf8(out));

  View view(25, 80);
  view.Feed(out);
  EXPECT_EQ(view.Row(25).substr(0, 4), U"MARK");  // not cleared by the cells
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(view.Row(3 + b / 64)[b % 64], Cp437Glyph(static_cast<uint8_t>(b))) << "byte " << b;
  }
}

TEST_F(TerminalConsoleTest, ColoursBlinkAndCursorAsTheCellsSay) {
  OpenOn(25, 80);
  TextScreen screen;
  PutText(screen, 1, 1, "A", 0x1E);  // yellow on blue
  PutText(screen, 2, 1, "B", 0x04);  // red on black
  PutText(screen, 3, 1, "C", 0xCF);  // blinking white on red
  PutText(screen, 4, 1, "D", 0x63);  // cyan on brown
  screen.GotoXY(10, 5);
  console_.Draw(screen);
  View view(25, 80);
  view.Feed(Settle());

  // xterm's palette: 1 red, 3 yellow, 4 blue, 6 cyan; 8 + those bright.
  const struct {
    int col, fg, bg;
    bool blink;
  } cases[] = {{1, 11, 4, false}, {2, 1, 0, false}, {3, 15, 1, true}, {4, 6, 3, false}};
  for (const auto& c : cases) {
    const VTermScreenCell cell = view.Cell(1, c.col);
    EXPECT_EQ(ColourIndex(cell.fg), c.fg) << c.col;
    EXPECT_EQ(ColourIndex(cell.bg), c.bg) << c.col;
    EXPECT_EQ(cell.attrs.blink != 0, c.blink) << c.col;
    EXPECT_FALSE(cell.attrs.bold) << c.col;  // 16 colours: bright is a colour, not bold
  }
  EXPECT_EQ(view.Cursor().row, 4);
  EXPECT_EQ(view.Cursor().col, 9);
}

TEST_F(TerminalConsoleTest, KeysArriveInThePcCodes) {
  OpenOn(25, 80);
  const struct {
    std::string typed;
    std::vector<uint8_t> pc;
  } cases[] = {
      {"\x1bOP", {0, 59}},                 // F1
      {"\x1b[1;2P", {0, 84}},              // Shift-F1
      {"\x1b[1;5P", {0, 94}},              // Ctrl-F1
      {"\x1b[1;3P", {0, 104}},             // Alt-F1
      {"\x1b[21~", {0, 68}},               // F10
      {"\x1bx", {0, 45}},                  // Alt-X
      {"\x1bU", {0, 22}},                  // Alt-U
      {"\x7f\b", {8, 8}},                  // Backspace both ways
      {"\r\n", {13, 13}},                  // Enter
      {"\x1bOA\x1b[2~\x1b[3~\x1b[Z", {0, 72, 0, 82, 0, 83, 0, 15}},
      // The same keys as terminals outside keypad mode, or other kinds, send them.
      {"\x1b[A\x1b[1~\x1b[4~\x1b[11~\x1b[[E", {0, 72, 0, 71, 0, 79, 0, 59, 0, 63}},
      {"\t\xC3\xA9\xE2\x95\x94", {9, 0x82, 0xC9}},  // Tab, é and ╔ from UTF-8
      {"\xE2\x82\xAC" "a", {'a'}},         // € has no CP437 code
      {"\x1b[99;9~b", {'b'}},              // an unknown sequence is not typed
      {"\x1b\x1bx", {27, 0, 45}},          // Esc, then Alt-X
      {"\x1b", {27}},                      // Esc alone, after the escape delay
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeysFor(c.typed, c.pc.size()), c.pc) << ::testing::PrintToString(c.typed);
  }
}

// A paste arrives whole and in order, however the reads cut it: across a
// read's block a character of several bytes and a key sequence are kept
// until their rest comes.
TEST_F(TerminalConsoleTest, APastedBurstArrivesWholeAndInOrder) {
  OpenOn(25, 80);
  std::string typed;
  std::vector<uint8_t> pc;
  for (int i = 0; i < 3000; ++i) {
    typed += static_cast<char>('a' + i % 26);
    pc.push_back(static_cast<uint8_t>('a' + i % 26));
    if (i % 997 == 0) {
      typed += "\xC3\xA9\x1b[3~";  // é, Delete
      pc.insert(pc.end(), {0x82, 0, 83});
    }
  }
  EXPECT_EQ(KeysFor(typed, pc.size()), pc);

  // Cut inside a character and inside a key sequence: what is left waits
  // for its rest, and the rest completes it.
  for (const char* cut : {"ab\xC3", "ab\x1b[3", "ab\x1b"}) {
    std::deque<uint8_t> keys;
    EXPECT_EQ(DecodeKeys(cut, false, keys), 2u) << ::testing::PrintToString(std::string(cut));
    EXPECT_EQ(std::vector<uint8_t>(keys.begin(), keys.end()), (std::vector<uint8_t>{'a', 'b'}));
  }
  std::deque<uint8_t> keys;
  EXPECT_EQ(DecodeKeys("\x1b[3~\xC3\xA9", false, keys), 6u);
  EXPECT_EQ(std::vector<uint8_t>(keys.begin(), keys.end()), (std::vector<uint8_t>{0, 83, 0x82}));
}

TEST_F(TerminalConsoleTest, ASmallTerminalShowsWhatFitsAndSaysSo) {
  OpenOn(20, 60);
  TextScreen screen;
  PutText(screen, 1, 1, "TOP", 0x07);
  PutText(screen, 70, 2, "FAR", 0x07);
  PutText(screen, 1, 22, "LOW", 0x07);
  console_.Draw(screen);
  const std::string small = Settle();
  EXPECT_NE(small.find("GABBY needs a terminal of 80x25"), std::string::npos);
  EXPECT_NE(small.find("TOP"), std::string::npos);
  EXPECT_EQ(small.find("FAR"), std::string::npos);
  EXPECT_EQ(small.find("LOW"), std::string::npos);
  View view(20, 60);
  view.Feed(small);
  EXPECT_TRUE(view.Cell(20, 1).attrs.reverse);

  // Grown to more than 80x25: all of the screen at the top left, the rest blank.
  pty_->Resize(30, 100);
  console_.Draw(screen);
  View large(30, 100);
  large.Feed(small + Settle());
  EXPECT_EQ(Utf8(large.Row(2).substr(69, 3)), "FAR");
  EXPECT_EQ(Utf8(large.Row(22).substr(0, 3)), "LOW");
  EXPECT_EQ(large.Row(30), std::u32string(100, U' '));
  EXPECT_EQ(large.Row(1).substr(80), std::u32string(20, U' '));
}

TEST_F(TerminalConsoleTest, NothingIsSentWhenNothingChanged) {
  OpenOn(25, 80);
  TextScreen screen;
  PutText(screen, 1, 1, "SAME", 0x07);
  console_.Draw(screen);
  EXPECT_NE(Settle().find("SAME"), std::string::npos);

  console_.Draw(screen);
  EXPECT_EQ(Settle(), "\a");

  PutText(screen, 1, 1, "X", 0x07);
  console_.Draw(screen);
  const std::string change = Settle();
  EXPECT_NE(change.find('X'), std::string::npos);
  EXPECT_EQ(change.find("AME"), std::string::npos);  // only what changed
}

TEST_F(TerminalConsoleTest, SuspendGivesTheTerminalBackAndResumeRedrawsAll) {
  OpenOn(25, 80);
  TextScreen screen;
  PutText(screen, 1, 1, "FIRST", 0x07);
  console_.Draw(screen);
  EXPECT_NE(Settle().find("FIRST"), std::string::npos);
  ExpectRawModes();

  console_.Suspend();
  ExpectModesAsBefore();
  EXPECT_TRUE(pty_->ReadUntil("\x1b[?1049l"));
  pty_->TakeOutput();

  console_.Resume();
  console_.Draw(screen);  // the same cells, drawn afresh
  EXPECT_NE(Settle().find("FIRST"), std::string::npos);
  ExpectRawModes();
}

TEST_F(TerminalConsoleTest, CloseRestoresTheTerminal) {
  OpenOn(1, 80);
  EXPECT_FALSE(console_.IsVirtualConsole());
  ExpectRawModes();
  TextScreen screen;
  PutText(screen, 1, 1, "BYE", 0x9E);  // one row holds only the note: no cursor
  console_.Draw(screen);
  EXPECT_NE(Settle().find("\x1b[?25l"), std::string::npos);

  console_.Close();
  console_.Close();  // twice is harmless
  EXPECT_FALSE(console_.IsOpen());
  ASSERT_TRUE(pty_->ReadUntil("\x1b[?1049l"));  // the normal screen back
  const std::string out = pty_->TakeOutput();
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);  // cursor shown
  ExpectModesAsBefore();
  // Closed: nothing more reaches the terminal.
  console_.EmergencyRestore();
  console_.Bell();
  std::deque<uint8_t> keys;
  console_.ReadKeys(keys);
  EXPECT_TRUE(keys.empty());
}

TEST_F(TerminalConsoleTest, EmergencyRestoreResetsWithoutNcurses) {
  OpenOn(25, 80);
  TextScreen screen;
  console_.Draw(screen);
  Settle();

  console_.EmergencyRestore();
  ASSERT_TRUE(pty_->ReadUntil("\r\n"));
  EXPECT_EQ(pty_->TakeOutput(), "\x1b[0m\x1b[?25h\x1b[?1049l\r\n");
  ExpectModesAsBefore();
}

TEST_F(TerminalConsoleTest, OpenFailsWithAReason) {
  std::string error;
  EXPECT_FALSE(console_.Open("/nonexistent/tty", error));
  EXPECT_NE(error.find("/nonexistent/tty"), std::string::npos);
  EXPECT_FALSE(console_.Open("/dev/null", error));  // not a terminal
  EXPECT_FALSE(console_.IsOpen());
}

// The console's own type first, then TERM, then a common type that is there.
TEST_F(TerminalConsoleTest, AnUnknownTerminalTypeFallsBackToACommonOne) {
  const struct {
    const char* consoleTerm;
    const char* term;
    std::string opened;
  } cases[] = {
      {nullptr, "no-such-terminal-type", "xterm-256color"},
      {"vt100", "no-such-terminal-type", "vt100"},
      {"", "ansi", "ansi"},
      {"no-such-either", nullptr, "xterm-256color"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    if (c.consoleTerm) setenv("GABBY_CONSOLE_TERM", c.consoleTerm, 1);
    if (c.term)
      setenv("TERM", c.term, 1);
    else
      unsetenv("TERM");
    Pty pty(25, 80);
    ASSERT_TRUE(pty.Ok());
    std::string error;
    EXPECT_TRUE(console_.Open(pty.slave, error)) << error;
    EXPECT_EQ(console_.TerminalType(), c.opened);
    console_.Close();
    unsetenv("GABBY_CONSOLE_TERM");
  }
}

// 8 colours and 64 pairs still draw the PC's 16: bright as bold.
TEST_F(TerminalConsoleTest, EightColourTerminalsShowThePcColours) {
  for (const char* type : {"linux", "screen", "xterm", "ansi"}) {
    SCOPED_TRACE(type);
    setenv("TERM", type, 1);
    OpenOn(25, 80);
    TextScreen screen;
    PutText(screen, 1, 1, "A", 0x1E);  // yellow on blue
    PutText(screen, 2, 1, "B", 0x04);  // red on black
    PutText(screen, 3, 1, "C", 0x07);  // light grey on black
    PutText(screen, 4, 1, "D", 0x70);  // black on light grey
    PutText(screen, 5, 1, "E", 0x00);  // black on black
    console_.Draw(screen);
    View view(25, 80);
    view.Feed(Settle());
    const struct {
      int col, fg, bg;
      bool bold;
    } cases[] = {
        {1, 3, 4, true}, {2, 1, 0, false}, {3, 7, 0, false}, {4, 0, 7, false}, {5, 0, 0, false}};
    for (const auto& c : cases) {
      const VTermScreenCell cell = view.Cell(1, c.col);
      EXPECT_EQ(ColourIndex(cell.fg), c.fg) << c.col;
      EXPECT_EQ(ColourIndex(cell.bg), c.bg) << c.col;
      EXPECT_EQ(cell.attrs.bold != 0, c.bold) << c.col;
    }
    console_.Close();
  }
}

// screen's description has no Shift-F1..F10: the xterm sequences still are.
TEST_F(TerminalConsoleTest, ModifiedKeysArriveWhereTheDescriptionLacksThem) {
  setenv("TERM", "screen", 1);
  OpenOn(25, 80);
  const struct {
    std::string typed;
    std::vector<uint8_t> pc;
  } cases[] = {
      {"\x1b[1;2P", {0, 84}},                  // Shift-F1
      {"\x1b[21;2~", {0, 93}},                 // Shift-F10
      {"\x1b[15;5~", {0, 98}},                 // Ctrl-F5
      {"\x1b[17;3~", {0, 109}},                // Alt-F6
      {"\x1bO2Q", {0, 85}},                    // Shift-F2 as older xterms send it
      {"\x1b[1;5A\x1b[1;2D", {0, 72, 0, 75}},  // Ctrl-Up, Shift-Left
      // No PC code: dropped whole, nothing of it typed.
      {"\x1b[23;2~\x1b[24~\x1b[15;6~\x1bO7Pz", {'z'}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeysFor(c.typed, c.pc.size()), c.pc) << ::testing::PrintToString(c.typed);
  }
}

// A terminal smaller than the screen shows the rows around the cursor, the
// note on its last row.
TEST_F(TerminalConsoleTest, ASmallTerminalFollowsTheCursor) {
  OpenOn(15, 60);
  TextScreen screen;
  for (int row = 1; row <= 25; ++row) PutText(screen, 1, row, "row " + std::to_string(row), 0x07);
  PutText(screen, 70, 24, "FAR", 0x07);
  screen.GotoXY(73, 24);
  console_.Draw(screen);
  View view(15, 60);
  view.Feed(Settle());
  // Rows 11 to 24 on terminal rows 1 to 14; columns 14 to 73.
  EXPECT_EQ(Utf8(view.Row(14).substr(56, 3)), "FAR");
  EXPECT_EQ(Utf8(view.Row(1).substr(0, 3)), "   ");
  EXPECT_NE(Utf8(view.Row(15)).find("GABBY needs a terminal of 80x25"), std::string::npos);
  EXPECT_EQ(view.Cursor().row, 13);
  EXPECT_EQ(view.Cursor().col, 59);

  // Back at the top: the view goes with the cursor.
  screen.GotoXY(1, 1);
  console_.Draw(screen);
  view.Feed(Settle());
  EXPECT_EQ(Utf8(view.Row(1).substr(0, 5)), "row 1");
  EXPECT_EQ(Utf8(view.Row(14).substr(0, 6)), "row 14");
  EXPECT_NE(Utf8(view.Row(15)).find("GABBY needs a terminal of 80x25"), std::string::npos);
}

}  // namespace
}  // namespace gabby
