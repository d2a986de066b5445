// How a script file is read: the reads the interpreter makes while it runs a
// script, shared with anything that reads a script beforehand, so that both
// see the same steps, keywords and landing lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hostkit/text_file.h"
#include "platform/bounded_text.h"

namespace gabby {

// What a read past the script's end gives (a DOS text file's Ctrl-Z).
constexpr uint8_t kScriptEnd = 26;

// The character of the next step. A CR LF pair is a line break: lineBreak()
// runs and the character after it is the step's (one break per step); a CR
// on its own is dropped.
template <class LineBreak>
uint8_t ReadStepChar(TextFile& file, LineBreak&& lineBreak) {
  uint8_t c = ReadTextChar(file);
  if (c != '\r') return c;
  const uint8_t next = ReadTextChar(file);
  if (next != '\n') return next;
  lineBreak();
  return ReadTextChar(file);
}

// A keyword's text after its "[", upper case: up to its "]" (not kept), a
// CR (kept: the line's end cuts the keyword) or the end of the file.
// Returns the last character read, which is "]" when the keyword is closed.
uint8_t ReadKeywordText(TextFile& file, Text<255>& text);
inline bool KeywordClosed(uint8_t lastRead) { return lastRead == ']'; }

// Reads whole lines until one holds target where it counts (MarkerPosition);
// that line is left in line and target's position in it returned. 0 when the
// file ends first. linesRead counts the lines read, the landing one included.
std::size_t SeekMarker(TextFile& file, std::string_view target, Line& line, int& linesRead);

}  // namespace gabby
