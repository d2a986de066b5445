// The sysop's console on a real terminal: the 80x25 cell buffer drawn with
// ncursesw and the keys decoded into the PC's codes.
//
// The caller's bytes only ever become cells: every cell is drawn as the glyph
// of its CP437 code, so nothing a caller sends reaches the terminal as a
// control sequence.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/text_screen.h"

namespace gabby {

class TerminalConsole {
 public:
  TerminalConsole() = default;
  ~TerminalConsole();
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Opens the terminal: devicePath empty means the controlling terminal
  // (/dev/tty). Its type is GABBY_CONSOLE_TERM, else TERM; when that has no
  // terminal description, xterm-256color, ansi or vt100, the first there
  // is. A terminal whose type the program knows (a tmux pane) gives it as
  // knownType, tried first. False, with the reason in error, when it cannot
  // be used.
  bool Open(const std::string& devicePath, std::string& error, const std::string& knownType = {});
  // The terminal type the console was opened with.
  const std::string& TerminalType() const { return terminalType_; }
  bool IsOpen() const { return open_; }
  // The descriptor to wait on for keys.
  int InputFd() const { return inputFd_; }

  // Shows the cells (ncurses sends only what changed). A terminal larger
  // than 80x25 shows the screen at its top-left; a smaller one shows the
  // part that keeps the cursor in sight and says on its last row that 80x25
  // is needed.
  void Draw(const TextScreen& screen);
  // Reads every key waiting, without blocking, and appends them to pressed
  // in the PC's codes (platform/keys.h): ordinary characters as they are,
  // Enter, Backspace and Esc as their control codes, extended keys as
  // kExtended then the scan code.
  void ReadKeys(std::deque<uint8_t>& pressed);
  // One bell on the terminal.
  void Bell();
  // A Linux virtual console, where the speaker can sound real tones.
  bool IsVirtualConsole() const { return virtualConsole_; }
  int OutputFd() const { return outputFd_; }

  // Around a command processor run on this terminal: the terminal in its
  // normal state meanwhile, the screen drawn afresh afterwards.
  void Suspend();
  void Resume();

  // Restores the terminal (cursor, colours, normal screen, line discipline).
  // Safe to call more than once.
  void Close();
  // The last-resort restore from a crash signal handler: only
  // async-signal-safe calls.
  void EmergencyRestore();

 private:
  bool open_ = false;
  bool virtualConsole_ = false;
  int inputFd_ = -1;
  int outputFd_ = -1;
  void* screen_ = nullptr;  // ncurses SCREEN*
  void* inFile_ = nullptr;  // FILE*
  void* outFile_ = nullptr;
  bool ownsFd_ = false;
  bool colourPairsReady_ = false;
  int colours_ = 8;
  std::string terminalType_;
  // The terminal's line discipline before we changed it, for the restore.
  struct SavedTermios;
  SavedTermios* saved_ = nullptr;
  // What the terminal shows now, so that a Draw with nothing new sends nothing.
  struct Shown;
  Shown* shown_ = nullptr;
};

// The PC key codes (platform/keys.h) for one key read from ncurses (wget_wch
// result). ncurses gives function keys as KEY_F(n): 1-10 are F1-F10, 13-22
// Shift-F1..F10, 25-34 Ctrl-F1..F10, 49-58 Alt-F1..F10. Alt with a letter
// arrives as ESC and the letter, handled by the caller of this.
// Returns the bytes to queue (empty for a key that has no PC code).
std::string PcKeyForCurses(int keyCode, bool isFunctionKey);
// The scan code of Alt with a letter, 0 for other characters.
uint8_t AltLetterScanCode(int ch);
// Decodes the bytes the terminal sent into PC key codes, with the key
// sequences of the terminal that ncurses knows (key_defined), as wget_wch
// would have, but a whole burst at once. Returns how many bytes it took:
// what is left is the start of a key that more bytes may complete. With
// final (the escape delay has passed) nothing is left: an ESC alone is the
// Esc key.
std::size_t DecodeKeys(std::string_view bytes, bool final, std::deque<uint8_t>& pressed);

}  // namespace gabby
