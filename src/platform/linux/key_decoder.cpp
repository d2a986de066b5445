// Keys from ncurses in the PC's codes: what the BIOS keyboard service would
// have delivered for the same key.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <cwchar>
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "platform/linux/terminal_console.h"
#include "platform/utf8_conversion.h"

namespace gabby {

namespace {

std::string Extended(uint8_t scan) {
  return std::string{static_cast<char>(keys::kExtended), static_cast<char>(scan)};
}
std::string Plain(char key) { return std::string(1, key); }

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
  // A character CP437 lacks is no key. Only the upper half is looked up:
  // the control glyphs are typed with Ctrl, not as smileys.
  const uint8_t byte = UnicodeToCp437(static_cast<char32_t>(keyCode));
  if (byte < 0x80) return {};
  return std::string(1, static_cast<char>(byte));
}

uint8_t AltLetterScanCode(int ch) {
  // ScanAlt takes a char: anything outside ASCII is no letter, and must not
  // wrap round into one.
  if (ch < 0 || ch > 0x7F) return 0;
  return keys::ScanAlt(static_cast<char>(ch));
}

namespace {

// No terminal's key sequence is longer.
constexpr std::size_t kLongestKeySequence = 32;
constexpr uint8_t kEscByte = 27;

// The key definition the bytes begin with.
struct KeyMatch {
  std::size_t length = 0;  // 0: none
  int code = 0;
  // The bytes end inside a definition that more bytes could complete.
  bool incomplete = false;
};

KeyMatch MatchKey(std::string_view bytes) {
  KeyMatch match;
  std::string prefix;
  for (std::size_t k = 0; k < bytes.size() && k < kLongestKeySequence; ++k) {
    prefix += bytes[k];
    // key_defined answers a definition's code for any bytes that begin
    // with it, -1 for the start of one, 0 for none: the first code is the
    // key, and its length is where it appeared.
    const int code = key_defined(prefix.c_str());
    if (code == 0) return match;
    if (code > 0) {
      match.length = prefix.size();
      match.code = code;
      return match;
    }
  }
  match.incomplete = bytes.size() < kLongestKeySequence;
  return match;
}

void Queue(std::deque<uint8_t>& pressed, const std::string& codes) {
  for (char c : codes) pressed.push_back(static_cast<uint8_t>(c));
}

// One character of text (UTF-8 under the terminal's locale): its length,
// 0 when more bytes are needed; an invalid byte is taken alone and dropped.
std::size_t DecodeText(std::string_view bytes, bool final, std::deque<uint8_t>& pressed) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80) {
    Queue(pressed, PcKeyForCurses(lead, false));
    return 1;
  }
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t n = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
  if (n == static_cast<std::size_t>(-2)) return final ? bytes.size() : 0;
  if (n == static_cast<std::size_t>(-1) || n == 0) return 1;
  Queue(pressed, PcKeyForCurses(static_cast<int>(wide), false));
  return n;
}

// ESC that starts no known sequence: Alt with a key, Esc pressed again, or
// a sequence the terminal description lacks. Returns the bytes taken, 0
// when more are needed.
std::size_t DecodeEscape(std::string_view bytes, bool final, std::deque<uint8_t>& pressed) {
  if (bytes.size() < 2) {
    if (!final) return 0;
    pressed.push_back(kEscByte);
    return 1;
  }
  const KeyMatch after = MatchKey(bytes.substr(1));
  if (after.length > 0) {
    const int n = after.code - KEY_F0;
    if (n >= 1 && n <= 10) {
      pressed.push_back(keys::kExtended);  // Alt-F1..F10 from terminals that prefix ESC
      pressed.push_back(keys::ScanAltF(n));
    } else {
      Queue(pressed, PcKeyForCurses(after.code, true));
    }
    return 1 + after.length;
  }
  if (after.incomplete && !final) return 0;
  const auto next = static_cast<uint8_t>(bytes[1]);
  if (next == kEscByte) {
    // Esc pressed twice: the first is a key, the second starts afresh.
    pressed.push_back(kEscByte);
    return 1;
  }
  if (const uint8_t scan = AltLetterScanCode(next)) {
    pressed.push_back(keys::kExtended);
    pressed.push_back(scan);
    return 2;
  }
  std::size_t i = 2;
  if (next == '[') {
    // An unknown control sequence: parameters and intermediates up to the
    // final byte are dropped with it, so none of it is typed as text.
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x3F) ++i;
    if (i == bytes.size() && !final) return 0;
    if (i < bytes.size() && bytes[i] >= 0x40 && bytes[i] <= 0x7E) ++i;
  } else if (next == 'O') {
    if (i == bytes.size() && !final) return 0;
    if (i < bytes.size()) ++i;  // SS3 and its one letter
  }
  // Alt with a digit or a sign has no PC code here: dropped.
  return i;
}

}  // namespace

std::size_t DecodeKeys(std::string_view bytes, bool final, std::deque<uint8_t>& pressed) {
  // Whether a printable ASCII byte begins a key definition, asked of the
  // terminal description once a call: a pasted text's letters then go
  // straight into the queue.
  int8_t beginsKey[0x7F] = {};
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      if (beginsKey[byte] == 0) {
        const char alone[2] = {static_cast<char>(byte), 0};
        beginsKey[byte] = key_defined(alone) == 0 ? -1 : 1;
      }
      if (beginsKey[byte] < 0) {
        pressed.push_back(byte);
        ++at;
        continue;
      }
    }
    const std::string_view rest = bytes.substr(at);
    const KeyMatch key = MatchKey(rest);
    std::size_t taken = 0;
    if (key.length > 0) {
      Queue(pressed, PcKeyForCurses(key.code, true));
      taken = key.length;
    } else if (static_cast<uint8_t>(rest[0]) == kEscByte) {
      taken = DecodeEscape(rest, final, pressed);
    } else {
      taken = DecodeText(rest, final, pressed);
    }
    if (taken == 0) break;
    at += taken;
  }
  return at;
}

}  // namespace gabby
