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

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// CP437 bytes as UTF-8 text.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace gabby
