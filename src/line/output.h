// The only ways the program writes to the caller, the console or both.
// Texts go out as they are: no translation, no escaping, no carrier check.
#pragma once

#include <string_view>

namespace gabby {

void SendRemote(std::string_view text);
void SendRemoteLine(std::string_view text);  // the text and CR LF
void WriteBoth(std::string_view text);
void WriteBothLine(std::string_view text);
// Sets the console colour (16 or more blinks) and writes; the colour stays.
void WriteLocal(int colour, std::string_view text);
// One character at a time with 200 ms after each, for a modem to read.
void SendSlowly(std::string_view text);
void ClearBothScreens();

}  // namespace gabby
