// Keys from ncurses in the PC's codes: what the BIOS keyboard service would
// have delivered for the same key.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <string>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/linux/terminal_console.h"

namespace gabby {

namespace {

std::string Extended(uint8_t scan) {
  return std::string{static_cast<char>(keys::kExtended), static_cast<char>(scan)};
}
std::string Plain(char key) { return std::string(1, key); }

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
  if (n >= 1 && n <= 10) return Extended(keys::ScanF(n));
  if (n >= 13 && n <= 22) return Extended(keys::ScanShiftF(n - 12));
  if (n >= 25 && n <= 34) return Extended(keys::ScanCtrlF(n - 24));
  if (n >= 49 && n <= 58) return Extended(keys::ScanAltF(n - 48));
  if (n >= 0 && n <= 63) return {};
  switch (keyCode) {
    // The PC's grey cursor keys give the same code with Shift held.
    case KEY_UP:
    case KEY_SR: return Extended(keys::kScanUp);
    case KEY_DOWN:
    case KEY_SF: return Extended(keys::kScanDown);
    case KEY_LEFT:
    case KEY_SLEFT: return Extended(keys::kScanLeft);
    case KEY_RIGHT:
    case KEY_SRIGHT: return Extended(keys::kScanRight);
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1: return Extended(keys::kScanHome);
    case KEY_END:
    case KEY_SEND:
    case KEY_C1: return Extended(keys::kScanEnd);
    case KEY_PPAGE:
    case KEY_A3: return Extended(keys::kScanPgUp);
    case KEY_NPAGE:
    case KEY_C3: return Extended(keys::kScanPgDn);
    case KEY_B2: return Extended(keys::kScanCentre);
    case KEY_IC: return Extended(keys::kScanIns);
    case KEY_DC: return Extended(keys::kScanDel);
    case KEY_BTAB: return Extended(keys::kScanShiftTab);
    case KEY_ENTER: return Plain(keys::kEnter);
    case KEY_BACKSPACE: return Plain(keys::kBackspace);
    default: return {};
  }
}

}  // namespace

std::string PcKeyForCurses(int keyCode, bool isFunctionKey) {
  if (isFunctionKey) return FunctionKey(keyCode);
  if (keyCode < 0) return {};
  if (keyCode == '\r' || keyCode == '\n') return Plain(keys::kEnter);
  if (keyCode == 0x7F || keyCode == '\b') return Plain(keys::kBackspace);
  // A lone NUL would start an extended key: the PC gives Ctrl-@ as an
  // extended key of its own.
  if (keyCode == 0) return Extended(keys::kScanCtrlAt);
  if (keyCode < 0x80) return std::string(1, static_cast<char>(keyCode));
  const uint8_t byte = Cp437ForUnicode(keyCode);
  if (byte == 0) return {};
  return std::string(1, static_cast<char>(byte));
}

uint8_t AltLetterScanCode(int ch) {
  // ScanAlt takes a char: anything outside ASCII is no letter, and must not
  // wrap round into one.
  if (ch < 0 || ch > 0x7F) return 0;
  return keys::ScanAlt(static_cast<char>(ch));
}

}  // namespace gabby
