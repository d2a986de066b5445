// Keys from ncurses in the PC's codes: what the BIOS keyboard service would
// have delivered for the same key.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <string>

#include "platform/cp437.h"
#include "platform/linux/terminal_console.h"

namespace gabby {

namespace {

std::string Extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// A character from a UTF-8 terminal back in CP437, 0 when the code page has
// no such character. Only the upper half: the control glyphs are typed with
// Ctrl, not as smileys.
uint8_t Cp437ForUnicode(int codePoint) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (Cp437ToUnicode(static_cast<uint8_t>(byte)) == static_cast<char32_t>(codePoint)) {
      return static_cast<uint8_t>(byte);
    }
  }
  return 0;
}

std::string FunctionKey(int keyCode) {
  // Function keys: terminfo numbers the shifted, controlled and alternate
  // rows of twelve after the plain one; the PC knows F1 to F10 of each.
  const int n = keyCode - KEY_F0;
  if (n >= 1 && n <= 10) return Extended(58 + n);   // F1..F10      59..68
  if (n >= 13 && n <= 22) return Extended(71 + n);  // Shift        84..93
  if (n >= 25 && n <= 34) return Extended(69 + n);  // Ctrl         94..103
  if (n >= 49 && n <= 58) return Extended(55 + n);  // Alt          104..113
  if (n >= 0 && n <= 63) return {};
  switch (keyCode) {
    case KEY_UP: return Extended(72);
    case KEY_DOWN: return Extended(80);
    case KEY_LEFT: return Extended(75);
    case KEY_RIGHT: return Extended(77);
    case KEY_HOME:
    case KEY_A1: return Extended(71);
    case KEY_END:
    case KEY_C1: return Extended(79);
    case KEY_PPAGE:
    case KEY_A3: return Extended(73);
    case KEY_NPAGE:
    case KEY_C3: return Extended(81);
    case KEY_B2: return Extended(76);
    case KEY_IC: return Extended(82);
    case KEY_DC: return Extended(83);
    case KEY_BTAB: return Extended(15);
    case KEY_ENTER: return "\r";
    case KEY_BACKSPACE: return "\b";
    default: return {};
  }
}

}  // namespace

std::string PcKeyForCurses(int keyCode, bool isFunctionKey) {
  if (isFunctionKey) return FunctionKey(keyCode);
  if (keyCode < 0) return {};
  if (keyCode == '\r' || keyCode == '\n') return "\r";
  if (keyCode == 0x7F || keyCode == '\b') return "\b";
  // A lone NUL would start an extended key: the PC gives Ctrl-@ as NUL, 3.
  if (keyCode == 0) return Extended(3);
  if (keyCode < 0x80) return std::string(1, static_cast<char>(keyCode));
  const uint8_t byte = Cp437ForUnicode(keyCode);
  if (byte == 0) return {};
  return std::string(1, static_cast<char>(byte));
}

uint8_t AltLetterScanCode(int ch) {
  // The letters' scan codes follow the keyboard's rows, not the alphabet.
  static constexpr uint8_t kLetters[26] = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
  };
  if (ch >= 'a' && ch <= 'z') return kLetters[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z') return kLetters[ch - 'A'];
  return 0;
}

}  // namespace gabby
