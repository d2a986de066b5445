#include "platform/linux/terminal_console.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace gabby {

struct TerminalConsole::SavedTermios {
  termios modes{};
};

struct TerminalConsole::Shown {
  std::array<uint8_t, TextScreen::kVideoBytes> cells{};
  // What each CP437 byte is drawn as in this terminal's character set.
  std::array<wchar_t, 256> glyphs{};
  int cursorColumn = 0;  // 1-based, 0: not placed yet
  int cursorRow = 0;
  int cursorVisibility = -1;  // as last given to curs_set, -1 unknown
  bool redrawAll = true;      // first draw, resize, back from a shell
  int top = 0;                // the first row and column shown (0-based)
  int left = 0;
  bool suspended = false;
  // What ReadKeys has read from the terminal and not decoded yet. Empty
  // between calls (a key begun is decided before ReadKeys returns, after
  // the escape delay at most): a member only so that its buffer is reused.
  std::string pendingKeys;
};

namespace {

constexpr char kSmallTerminalNote[] = "GABBY needs a terminal of 80x25";

// How long the rest of a key sequence may take after its first bytes.
constexpr int kEscapeDelayMs = 25;

// The PC's colour numbers in the order curses numbers them.
constexpr short kCursesBase[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short CursesColour(int pcColour) {
  return static_cast<short>(kCursesBase[pcColour & 7] + (pcColour >= 8 ? 8 : 0));
}

// The colour pair of a PC foreground and background. With 16 colours,
// 1 + foreground * 8 + background. A terminal of 8 colours has 64 pairs,
// pair 0 among them, which curses keeps as white on black: light grey on
// black, the PC's usual text, takes pair 0, and black on black the pair
// that would have been light grey's.
short ColourPair(int colours, int fg, int bg) {
  if (colours == 16) return static_cast<short>(1 + fg * 8 + bg);
  return static_cast<short>((fg * 8 + bg) ^ (7 * 8));
}

// The terminal type the console asks for: its own when GABBY_CONSOLE_TERM
// names one (a telnet server may put the caller's type into TERM), else
// TERM.
std::string NamedTerminalType() {
  for (const char* name : {"GABBY_CONSOLE_TERM", "TERM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// The named type first, then the common ones nearly every terminal of today
// understands well enough, most capable first.
std::vector<std::string> ConsoleTerminalTypes(const std::string& knownType) {
  std::vector<std::string> types;
  const std::string named = knownType.empty() ? NamedTerminalType() : knownType;
  if (!named.empty()) types.push_back(named);
  for (const char* fallback : {"xterm-256color", "ansi", "vt100"}) {
    if (named != fallback) types.emplace_back(fallback);
  }
  return types;
}

// The first cell (0-based) of a view of `shown` cells out of `total` that
// keeps the 1-based cursor position in sight: from the start while it fits.
int ViewStart(int cursor, int shown, int total) {
  if (shown <= 0 || shown >= total) return 0;
  return std::clamp(cursor - shown, 0, total - shown);
}

bool IsPlainLocale(const char* name) {
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// ncursesw draws wide characters only under a locale that has them. A program
// started without one still gets the sysop's locale, or UTF-8 when the
// environment names none; a locale the sysop did choose is left as it is.
void ChooseCharacterLocale() {
  if (!IsPlainLocale(std::setlocale(LC_CTYPE, nullptr))) return;
  const char* chosen = std::setlocale(LC_CTYPE, "");
  if (chosen != nullptr && !IsPlainLocale(chosen)) return;
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Each byte's glyph, or a plain stand-in where the terminal's character set
// cannot show it: every cell is something printable either way.
void FillGlyphs(std::array<wchar_t, 256>& glyphs) {
  for (int byte = 0; byte < 256; ++byte) {
    wchar_t glyph = static_cast<wchar_t>(Cp437Glyph(static_cast<uint8_t>(byte)));
    if (wcwidth(glyph) != 1) glyph = (byte > 0x20 && byte < 0x7F) ? byte : (byte == 0 ? ' ' : '?');
    glyphs[byte] = glyph;
  }
}

void LearnModifiedKeySequences();

// What other terminals, or this one outside application keypad mode, send
// for the keys the PC has: taught to ncurses where the terminal description
// does not already name them, so that they are not lost as unknown sequences.
void LearnCommonKeySequences() {
  static constexpr struct {
    const char* sequence;
    int key;
  } kSequences[] = {
      {"\x1b[A", KEY_UP},     {"\x1bOA", KEY_UP},      {"\x1b[B", KEY_DOWN},     {"\x1bOB", KEY_DOWN},
      {"\x1b[C", KEY_RIGHT},  {"\x1bOC", KEY_RIGHT},   {"\x1b[D", KEY_LEFT},     {"\x1bOD", KEY_LEFT},
      {"\x1b[H", KEY_HOME},   {"\x1bOH", KEY_HOME},    {"\x1b[1~", KEY_HOME},    {"\x1b[7~", KEY_HOME},
      {"\x1b[F", KEY_END},    {"\x1bOF", KEY_END},     {"\x1b[4~", KEY_END},     {"\x1b[8~", KEY_END},
      {"\x1b[2~", KEY_IC},    {"\x1b[3~", KEY_DC},     {"\x1b[5~", KEY_PPAGE},   {"\x1b[6~", KEY_NPAGE},
      {"\x1b[Z", KEY_BTAB},   {"\x1bOP", KEY_F(1)},    {"\x1bOQ", KEY_F(2)},     {"\x1bOR", KEY_F(3)},
      {"\x1bOS", KEY_F(4)},   {"\x1b[11~", KEY_F(1)},  {"\x1b[12~", KEY_F(2)},   {"\x1b[13~", KEY_F(3)},
      {"\x1b[14~", KEY_F(4)}, {"\x1b[15~", KEY_F(5)},  {"\x1b[17~", KEY_F(6)},   {"\x1b[18~", KEY_F(7)},
      {"\x1b[19~", KEY_F(8)}, {"\x1b[20~", KEY_F(9)},  {"\x1b[21~", KEY_F(10)},  {"\x1b[[A", KEY_F(1)},
      {"\x1b[[B", KEY_F(2)},  {"\x1b[[C", KEY_F(3)},   {"\x1b[[D", KEY_F(4)},    {"\x1b[[E", KEY_F(5)},
  };
  for (const auto& s : kSequences) {
    if (key_defined(s.sequence) == 0) define_key(s.sequence, s.key);
  }
  LearnModifiedKeySequences();
}

// The xterm convention for keys with Shift, Alt or Ctrl: a parameter of
// 1 + a bit each (Shift 1, Alt 2, Ctrl 4) in the key's own sequence.
// Terminal descriptions such as screen's name none of them, so a Shift-F1
// would otherwise be lost. Function keys go to the row terminfo numbers
// them in (Shift F13-F24, Ctrl F25-F36, Alt F49-F60); a combination the PC
// has no code for goes to F0, which is dropped whole. The cursor keys
// arrive as themselves, whatever held them.
int ModifiedFunctionKey(int n, int modifier) {
  if (n > 10) return KEY_F(0);
  switch (modifier) {
    case 2: return KEY_F(12 + n);
    case 5: return KEY_F(24 + n);
    case 3: return KEY_F(48 + n);
    default: return KEY_F(0);
  }
}

void LearnModifiedKeySequences() {
  static constexpr struct {
    const char* csi;  // the part after ESC [ 1 ; m  (F1-F4, cursor keys)
    int key;
  } kLettered[] = {
      {"P", KEY_F(1)}, {"Q", KEY_F(2)},  {"R", KEY_F(3)}, {"S", KEY_F(4)}, {"A", KEY_UP},
      {"B", KEY_DOWN}, {"C", KEY_RIGHT}, {"D", KEY_LEFT}, {"H", KEY_HOME}, {"F", KEY_END},
  };
  // ESC [ n ; m ~ for F5-F12 (and F1-F4 as some terminals send them).
  static constexpr struct {
    int code, fkey;
  } kNumbered[] = {{11, 1}, {12, 2}, {13, 3}, {14, 4},  {15, 5},  {17, 6},
                   {18, 7}, {19, 8}, {20, 9}, {21, 10}, {23, 11}, {24, 12}};
  auto learn = [](const std::string& sequence, int key) {
    if (key_defined(sequence.c_str()) == 0) define_key(sequence.c_str(), key);
  };
  for (int modifier = 2; modifier <= 8; ++modifier) {
    const std::string m = std::to_string(modifier);
    for (const auto& k : kLettered) {
      const int n = k.key - KEY_F0;
      const bool function = n >= 1 && n <= 4;
      const int key = function ? ModifiedFunctionKey(n, modifier) : k.key;
      learn("\x1b[1;" + m + k.csi, key);
      if (function) learn("\x1bO" + m + k.csi, key);  // older xterms
    }
    for (const auto& k : kNumbered) {
      learn("\x1b[" + std::to_string(k.code) + ";" + m + "~",
            ModifiedFunctionKey(k.fkey, modifier));
    }
  }
  // F11 and F12 alone: no PC code, but not to be typed as text either.
  learn("\x1b[23~", KEY_F(11));
  learn("\x1b[24~", KEY_F(12));
}

}  // namespace

TerminalConsole::~TerminalConsole() {
  Close();
  delete saved_;
  delete shown_;
}

bool TerminalConsole::Open(const std::string& devicePath, std::string& error,
                           const std::string& knownType) {
  Close();
  const std::string path = devicePath.empty() ? "/dev/tty" : devicePath;
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  if (!saved_) saved_ = new SavedTermios;
  if (!isatty(fd) || tcgetattr(fd, &saved_->modes) != 0) {
    error = path + ": not a terminal";
    close(fd);
    return false;
  }
  // Two streams for ncurses, each with its own descriptor so that closing
  // them closes each once.
  const int outFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  FILE* in = fdopen(fd, "r");
  FILE* out = outFd >= 0 ? fdopen(outFd, "w") : nullptr;
  if (!in || !out) {
    error = path + ": " + std::strerror(errno);
    if (in) fclose(in); else close(fd);
    if (out) fclose(out); else if (outFd >= 0) close(outFd);
    return false;
  }

  ChooseCharacterLocale();
  // The size comes from the terminal itself, not from stale LINES/COLUMNS.
  use_env(TRUE);
  use_tioctl(TRUE);
  SCREEN* screen = nullptr;
  const std::vector<std::string> types = ConsoleTerminalTypes(knownType);
  for (const std::string& type : types) {
    screen = newterm(type.c_str(), out, in);
    if (screen) {
      terminalType_ = type;
      break;
    }
  }
  if (!screen) {
    error = path + ": no terminal description for " + NamedTerminalType() + " (tried";
    for (const std::string& type : types) error += " " + type;
    error += ")";
    fclose(in);
    fclose(out);
    return false;
  }
  set_term(screen);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  LearnCommonKeySequences();
  // The keys are read and decoded here, a burst at a time; ncurses is not
  // to look at the input while it draws.
  typeahead(-1);

  colours_ = 0;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS > 16 * 8) {
      colours_ = 16;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) {
      colours_ = 8;
    }
    // Every pair made up front; pair 0 is curses' own white on black.
    for (int fg = 0; fg < colours_; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        const short pair = ColourPair(colours_, fg, bg);
        if (pair != 0) init_pair(pair, CursesColour(fg), CursesColour(bg));
      }
    }
  }
  colourPairsReady_ = colours_ > 0;

  if (!shown_) shown_ = new Shown;
  *shown_ = Shown{};
  FillGlyphs(shown_->glyphs);

  int mode = 0;
  virtualConsole_ = ioctl(outFd, KDGETMODE, &mode) == 0;
  screen_ = screen;
  inFile_ = in;
  outFile_ = out;
  inputFd_ = fd;
  outputFd_ = outFd;
  ownsFd_ = true;
  open_ = true;
  return true;
}

void TerminalConsole::Draw(const TextScreen& screen) {
  if (!open_ || shown_->suspended) return;
  Shown& shown = *shown_;
  set_term(static_cast<SCREEN*>(screen_));

  // The size is asked at every draw: a terminal that is not our controlling
  // one sends no SIGWINCH, and the one that is has it only wake the wait.
  winsize size{};
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  if (ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != rows || size.ws_col != cols)) {
    resizeterm(size.ws_row, size.ws_col);
    getmaxyx(stdscr, rows, cols);
    shown.redrawAll = true;
  }

  const uint8_t* video = screen.VideoMemory();
  const int column = screen.CursorColumn();
  const int row = screen.CursorRow();
  if (!shown.redrawAll && std::memcmp(video, shown.cells.data(), shown.cells.size()) == 0 &&
      column == shown.cursorColumn && row == shown.cursorRow) {
    return;
  }

  // Too small a terminal gives its last line to the note, and shows the
  // part of the screen around the cursor: the newest chat lines.
  const bool tooSmall = rows < TextScreen::kRows || cols < TextScreen::kColumns;
  const int shownRows = std::max(0, std::min(TextScreen::kRows, tooSmall ? rows - 1 : rows));
  const int shownCols = std::max(0, std::min(TextScreen::kColumns, cols));
  const int top = ViewStart(row, shownRows, TextScreen::kRows);
  const int left = ViewStart(column, shownCols, TextScreen::kColumns);
  if (top != shown.top || left != shown.left) {
    shown.top = top;
    shown.left = left;
    shown.redrawAll = true;
  }
  if (shown.redrawAll) werase(stdscr);

  std::array<cchar_t, TextScreen::kColumns> line{};
  for (int r = 0; r < shownRows; ++r) {
    const int offset = (top + r) * TextScreen::kColumns * 2;
    const uint8_t* cells = video + offset;
    if (!shown.redrawAll &&
        std::memcmp(cells, shown.cells.data() + offset, TextScreen::kColumns * 2) == 0) {
      continue;
    }
    for (int c = 0; c < shownCols; ++c) {
      const uint8_t ch = cells[(left + c) * 2];
      const uint8_t attr = cells[(left + c) * 2 + 1];
      const int fg = attr & 0x0F;
      const int bg = (attr >> 4) & 0x07;
      attr_t attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
      short pair = 0;
      if (colours_ == 16) {
        pair = ColourPair(16, fg, bg);
      } else if (colours_ == 8) {
        pair = ColourPair(8, fg & 7, bg);
        if (fg >= 8) attrs |= A_BOLD;
      } else {
        // No colours: what a monochrome adapter shows, bright and inverse.
        if (fg >= 8) attrs |= A_BOLD;
        if (bg != 0) attrs |= A_REVERSE;
      }
      const wchar_t text[2] = {shown.glyphs[ch], L'\0'};
      setcchar(&line[c], text, attrs, pair, nullptr);
    }
    mvwadd_wchnstr(stdscr, r, 0, line.data(), shownCols);
  }
  if (tooSmall && shown.redrawAll && rows > 0) {
    wmove(stdscr, rows - 1, 0);
    wclrtoeol(stdscr);
    wattr_on(stdscr, A_REVERSE, nullptr);
    mvwaddnstr(stdscr, rows - 1, 0, kSmallTerminalNote, cols);
    wattr_off(stdscr, A_REVERSE, nullptr);
  }

  const bool cursorShows =
      row > top && row <= top + shownRows && column > left && column <= left + shownCols;
  if (cursorShows) wmove(stdscr, row - 1 - top, column - 1 - left);
  const int visibility = cursorShows ? 1 : 0;
  if (visibility != shown.cursorVisibility) {
    curs_set(visibility);
    shown.cursorVisibility = visibility;
  }
  wnoutrefresh(stdscr);
  doupdate();

  std::memcpy(shown.cells.data(), video, shown.cells.size());
  shown.cursorColumn = column;
  shown.cursorRow = row;
  shown.redrawAll = false;
}

namespace {

// Appends what the terminal has sent, without waiting: a block a read, not
// the byte a read ncurses would take.
void ReadWaiting(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0) return;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    into.append(buffer, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < sizeof buffer) return;
  }
}

}  // namespace

void TerminalConsole::ReadKeys(std::deque<uint8_t>& pressed) {
  if (!open_ || shown_->suspended) return;
  // key_defined answers for the current screen's terminal.
  set_term(static_cast<SCREEN*>(screen_));
  std::string& pending = shown_->pendingKeys;
  ReadWaiting(inputFd_, pending);
  pending.erase(0, DecodeKeys(pending, false, pressed));
  if (pending.empty()) return;
  // The start of a key: a terminal sends the rest of it at once. After the
  // escape delay what is there is decided (an ESC alone is the Esc key).
  pollfd more{inputFd_, POLLIN, 0};
  if (poll(&more, 1, kEscapeDelayMs) > 0) ReadWaiting(inputFd_, pending);
  DecodeKeys(pending, true, pressed);
  pending.clear();
}

void TerminalConsole::Bell() {
  if (!open_ || shown_->suspended) return;
  set_term(static_cast<SCREEN*>(screen_));
  beep();
}

void TerminalConsole::Suspend() {
  if (!open_ || shown_->suspended) return;
  set_term(static_cast<SCREEN*>(screen_));
  def_prog_mode();
  endwin();
  shown_->suspended = true;
}

void TerminalConsole::Resume() {
  if (!open_ || !shown_->suspended) return;
  set_term(static_cast<SCREEN*>(screen_));
  reset_prog_mode();
  clearok(curscr, TRUE);
  shown_->suspended = false;
  shown_->redrawAll = true;
  shown_->cursorVisibility = -1;
}

void TerminalConsole::Close() {
  if (!open_) return;
  open_ = false;
  SCREEN* screen = static_cast<SCREEN*>(screen_);
  set_term(screen);
  if (!shown_->suspended) {
    wattrset(stdscr, A_NORMAL);
    curs_set(1);
    endwin();  // normal colours, cursor shown, the normal screen back
  }
  delscreen(screen);
  tcsetattr(outputFd_, TCSANOW, &saved_->modes);
  if (ownsFd_) {
    fclose(static_cast<FILE*>(inFile_));
    fclose(static_cast<FILE*>(outFile_));
  }
  screen_ = inFile_ = outFile_ = nullptr;
  inputFd_ = outputFd_ = -1;
  ownsFd_ = false;
  virtualConsole_ = false;
  colourPairsReady_ = false;
}

void TerminalConsole::EmergencyRestore() {
  // From a signal handler: no ncurses, no allocation, errno left as found.
  if (!open_ || outputFd_ < 0 || saved_ == nullptr) return;
  const int savedErrno = errno;
  static constexpr char kReset[] = "\x1b[0m\x1b[?25h\x1b[?1049l\r\n";
  [[maybe_unused]] const ssize_t n = write(outputFd_, kReset, sizeof kReset - 1);
  tcsetattr(outputFd_, TCSANOW, &saved_->modes);
  errno = savedErrno;
}

}  // namespace gabby
