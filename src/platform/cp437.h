// Code page 437 as Unicode, for showing the program's bytes on terminals that
// speak UTF-8 (the caller's reconstructed screen in the tests, the sysop's terminal).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gabby {

// The Unicode code point of a CP437 byte. Bytes below 80h are ASCII and map
// to themselves (control characters included: the terminal interprets them).
char32_t Cp437ToUnicode(uint8_t byte);

// The glyph the PC shows in a text cell holding this byte: every byte is
// something visible. 0 is a blank, 01h-1Fh and 7Fh are the character ROM's
// smileys, card suits, arrows and the house; the rest as above.
char32_t Cp437Glyph(uint8_t byte);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// CP437 bytes as UTF-8 text.
std::string Cp437ToUtf8(std::string_view bytes);

// CP437 text as UTF-8 for a place where a control character must not act
// (another program's environment, a terminal's status line): each one
// becomes '?'.
std::string Cp437ToPlainUtf8(std::string_view bytes);

}  // namespace gabby
