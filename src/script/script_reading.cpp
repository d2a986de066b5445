#include "script/script_reading.h"

#include <string>

#include "hostkit/clock_stamp.h"
#include "script/script_language.h"

namespace gabby {

uint8_t ReadKeywordText(TextFile& file, Text<255>& text) {
  text.clear();
  uint8_t c = 0;
  do {
    c = ReadTextChar(file);
    if (c != ']' && c != kScriptEnd) text += UpperCaseText(std::string(1, static_cast<char>(c)));
  } while (c != ']' && c != '\r' && !TextFileEnded(file));
  return c;
}

std::size_t SeekMarker(TextFile& file, std::string_view target, Line& line, int& linesRead) {
  for (;;) {
    ReadTextLine(file, line);
    ++linesRead;
    const std::size_t p = MarkerPosition(UpperCaseText(line.view()), target);
    if (p > 0) return p;
    if (TextFileEnded(file)) return 0;
  }
}

}  // namespace gabby
