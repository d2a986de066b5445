// PC keyboard scan codes of extended keys, as the console delivers them after
// a NUL: what a test presses with SimulatedPc::ExtendedKey.
#pragma once

#include <cstdint>

namespace gabby::sim {

// Function keys: n is 1..10.
constexpr uint8_t ScanF(int n) { return static_cast<uint8_t>(58 + n); }        // 59..68
constexpr uint8_t ScanShiftF(int n) { return static_cast<uint8_t>(83 + n); }   // 84..93
constexpr uint8_t ScanCtrlF(int n) { return static_cast<uint8_t>(93 + n); }    // 94..103
constexpr uint8_t ScanAltF(int n) { return static_cast<uint8_t>(103 + n); }    // 104..113

constexpr uint8_t kScanF1 = ScanF(1), kScanF2 = ScanF(2), kScanF3 = ScanF(3), kScanF4 = ScanF(4),
                  kScanF5 = ScanF(5), kScanF6 = ScanF(6), kScanF7 = ScanF(7), kScanF8 = ScanF(8),
                  kScanF9 = ScanF(9), kScanF10 = ScanF(10);

// Alt with a letter (either case); 0 for anything else.
constexpr uint8_t ScanAlt(char letter) {
  constexpr uint8_t kLetters[26] = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
  };
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return kLetters[letter - 'A'];
}

constexpr uint8_t kScanAltA = ScanAlt('A');
constexpr uint8_t kScanAltX = ScanAlt('X');
constexpr uint8_t kScanAltU = ScanAlt('U');

// Cursor and editing keys.
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPgUp = 73;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPgDn = 81;
constexpr uint8_t kScanIns = 82;
constexpr uint8_t kScanDel = 83;

// Plain keys, for readability in key scripts.
constexpr char kEsc = 27;
constexpr char kEnter = 13;
constexpr char kBackspace = 8;

}  // namespace gabby::sim
