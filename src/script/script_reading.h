// How a script file is read: the reads the interpreter makes while it runs a
// script, shared with anything that reads a script beforehand, so that both
// see the same steps, keywords and landing lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hostkit/text_file.h"
#include "platform/bounded_text.h"
#include "script/script_language.h"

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

// A bracketed text read after its "[", and as much after it as the keyword
// it names reads before acting. A text in brackets (and a keyword's "[word]")
// runs, upper case, to its "]" (not kept), to a CR (kept: the line's end
// cuts it) or to the end of the file.
struct BracketedText {
  enum class Kind {
    kOpen,          // no "]" before the line's end: the text is typed
    kLabel,         // no keyword, or an empty text: does nothing
    kNoArgument,    // the keyword's "[word]" is not right after it
    kArgumentOpen,  // the keyword's "[word]" has no "]" before the line's end
    kKeyword,       // the keyword acts on argument and rest
  };
  Kind kind = Kind::kLabel;
  Text<255> word;
  std::optional<ScriptKeyword> keyword;  // for the last three kinds
  Text<255> argument;                    // the keyword's "[word]", if it reads one
  uint8_t stray = 0;                     // kNoArgument: what stood in the "["'s place
  Line rest;                             // the rest of the line, if the keyword takes it
  // The character that ended the last bracketed text read: "]", unless the
  // line's end or the file's cut it.
  uint8_t lastRead = 0;
};
BracketedText ReadBracketed(TextFile& file);

// Reads whole lines until one holds target where it counts (MarkerPosition);
// that line is left in line.
struct MarkerLanding {
  std::size_t position = 0;  // of target in the line; 0 when the file ends first
  int linesRead = 0;         // the landing line included
};
MarkerLanding SeekMarker(TextFile& file, std::string_view target, Line& line);

}  // namespace gabby
