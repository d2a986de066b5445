// The text module shared by GABBY and GabbyHelp: padding a text to a fixed
// width, taking words out of a text, and converting between numbers and
// decimal text.
//
// Texts are CP437 bytes of at most 255 characters. Every operation works on
// its own copy of its input (cut to 255 characters) and returns a new text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gabby {

// The text centred in exactly width characters. A short text gets
// (width - length) div 2 fill characters before it and the rest after it; a
// long text loses (length - width) div 2 characters on the left and the rest
// on the right.
std::string CentreText(std::string_view text, uint8_t width, char fill);

// Exactly width characters: fill characters followed by the text, or the
// first width characters of a text that does not fit.
std::string RightAlignText(std::string_view text, uint8_t width, char fill);

// count words starting with word number first (from 1), with the blanks
// between them as they stand. Only the blank separates words. Empty when
// first or count is 0 or the text has fewer than first words. When the text
// ends before the word after the last one wanted, the rest of the text is
// returned, trailing blanks included.
std::string ExtractWords(uint8_t first, uint8_t count, std::string_view text);

// Decimal digits, with a minus sign for negative values.
std::string NumberToText(int32_t value);

// Leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits to the end of the text. Anything else, or a value that
// does not fit in 32 bits, gives 0. The result is the low 16 bits of the
// value, read as a signed number.
int16_t TextToNumber(std::string_view text);

}  // namespace gabby
