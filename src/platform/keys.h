// The keyboard's vocabulary, once for every part of the program: the PC
// scan codes of the extended keys (the console delivers them as NUL, then
// the code) and the plain control keys the program acts on. The simulated
// PC presses these, the Linux key decoder produces them, and every handler
// compares against them.
#pragma once

#include <cstdint>

namespace gabby::keys {

// The NUL that announces an extended key.
constexpr uint8_t kExtended = 0;

// Plain keys.
constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr char kEsc = 27;

// Function keys: n is 1..10. The PC keyboard has F1 to F10 in four rows,
// plain, with Shift, with Ctrl and with Alt.
constexpr uint8_t ScanF(int n) { return static_cast<uint8_t>(58 + n); }       // 59..68
constexpr uint8_t ScanShiftF(int n) { return static_cast<uint8_t>(83 + n); }  // 84..93
constexpr uint8_t ScanCtrlF(int n) { return static_cast<uint8_t>(93 + n); }   // 94..103
constexpr uint8_t ScanAltF(int n) { return static_cast<uint8_t>(103 + n); }   // 104..113

constexpr uint8_t kScanF1 = ScanF(1), kScanF2 = ScanF(2), kScanF3 = ScanF(3), kScanF4 = ScanF(4),
                  kScanF5 = ScanF(5), kScanF6 = ScanF(6), kScanF7 = ScanF(7), kScanF8 = ScanF(8),
                  kScanF9 = ScanF(9), kScanF10 = ScanF(10);
constexpr uint8_t kScanShiftF1 = ScanShiftF(1), kScanShiftF10 = ScanShiftF(10);
constexpr uint8_t kScanCtrlF1 = ScanCtrlF(1), kScanCtrlF10 = ScanCtrlF(10);
constexpr uint8_t kScanAltF1 = ScanAltF(1), kScanAltF10 = ScanAltF(10);

// Alt with a letter (either case); 0 for anything else. The letters' codes
// follow the keyboard's rows, not the alphabet.
constexpr uint8_t ScanAlt(char letter) {
  constexpr uint8_t kLetters[26] = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
  };
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return kLetters[letter - 'A'];
}

// The Alt-letters the chat and the menus act on.
constexpr uint8_t kScanAltA = ScanAlt('A');  // abort the caller
constexpr uint8_t kScanAltC = ScanAlt('C');  // clear both screens
constexpr uint8_t kScanAltD = ScanAlt('D');  // file menu: ASCII file send
constexpr uint8_t kScanAltF = ScanAlt('F');  // the file menu
constexpr uint8_t kScanAltH = ScanAlt('H');  // page: the Alt row's legend
constexpr uint8_t kScanAltL = ScanAlt('L');  // the chat log on and off
constexpr uint8_t kScanAltR = ScanAlt('R');  // telephone menu: back to data
constexpr uint8_t kScanAltS = ScanAlt('S');  // StoryBox; file menu: shell
constexpr uint8_t kScanAltT = ScanAlt('T');  // the telephone menu
constexpr uint8_t kScanAltU = ScanAlt('U');  // the caller's panel
constexpr uint8_t kScanAltV = ScanAlt('V');  // telephone menu: voice
constexpr uint8_t kScanAltX = ScanAlt('X');  // end the chat

// Cursor and editing keys.
constexpr uint8_t kScanShiftTab = 15;
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPgUp = 73;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanCentre = 76;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPgDn = 81;
constexpr uint8_t kScanIns = 82;
constexpr uint8_t kScanDel = 83;

// Ctrl-@ is NUL on the PC, which would start an extended key: the BIOS
// delivers it as an extended key of its own.
constexpr uint8_t kScanCtrlAt = 3;

}  // namespace gabby::keys
