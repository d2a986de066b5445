// Text the program itself writes to the sysop's terminal or to standard
// error, outside the console's cells: messages that may carry text from
// outside (a device path, a line setting, a user name, an error text).
#pragma once

#include <string>
#include <string_view>

namespace gabby {

// UTF-8 text as a terminal may show it without acting on it: every control
// character (C0, DEL and C1) and every byte that is not part of a
// well-formed UTF-8 character becomes '?'; the rest stays readable.
std::string PlainText(std::string_view utf8);

// Appends CP437 bytes as the glyphs the PC shows for them (so no byte
// acts as a control character), then a newline.
void AppendGlyphLine(std::string& out, std::string_view cp437);

// Writes all of the text, as far as fd takes it: a write that a signal
// interrupts is tried again, one that fails ends it.
void WriteAll(int fd, std::string_view text);

}  // namespace gabby
