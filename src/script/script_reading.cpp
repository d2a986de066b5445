/*
 * Reads a script file forward, either one bracketed text at a time or line by line up to a marker.
 * ReadBracketed reads the word, looks it up, and lets the keyword's form decide how much more to
 * take from the file. The file position is the state all these reads share, so each starts where
 * the last one stopped.
 */
#include "script/script_reading.h"

#include <string>

#include "hostkit/clock_stamp.h"

namespace gabby {

namespace {

// A bracketed text after its "[" into text; returns the last character read.
uint8_t ReadBracketedText(TextFile& file, Text<255>& text) {
  text.clear();
  uint8_t c = 0;
  do {
    c = ReadTextChar(file);
    if (c != ']' && c != kScriptEnd) text += UpperCaseText(std::string(1, static_cast<char>(c)));
  } while (c != ']' && c != '\r' && !TextFileEnded(file));
  // The caller judges by this character, not by the file's end, so a "]" that is the file's last
  // character still closes the text.
  return c;
}

bool Closed(uint8_t lastRead) { return lastRead == ']'; }

// The "[word]" a keyword reads right after its "]".
BracketedText::Kind ReadArgument(TextFile& file, BracketedText& read) {
  read.stray = ReadTextChar(file);
  if (read.stray != '[') return BracketedText::Kind::kNoArgument;
  read.lastRead = ReadBracketedText(file, read.argument);
  return Closed(read.lastRead) ? BracketedText::Kind::kKeyword : BracketedText::Kind::kArgumentOpen;
}

}  // namespace

BracketedText ReadBracketed(TextFile& file) {
  BracketedText read;
  read.lastRead = ReadBracketedText(file, read.word);
  if (!Closed(read.lastRead)) {
    read.kind = BracketedText::Kind::kOpen;
    return read;
  }
  read.keyword = LookUpKeyword(read.word.view());
  // The kind is still kLabel here, and nothing after the "]" has been read.
  if (!read.keyword) return read;
  const KeywordForm form = FormOfKeyword(*read.keyword);
  read.kind = form.argument == KeywordArgument::kNone ? BracketedText::Kind::kKeyword
                                                      : ReadArgument(file, read);
  // After a missing or unclosed argument the rest of the line stays unread in the file.
  if (read.kind == BracketedText::Kind::kKeyword && form.takesRestOfLine)
    ReadTextLine(file, read.rest);
  return read;
}

MarkerLanding SeekMarker(TextFile& file, std::string_view target, Line& line) {
  MarkerLanding landing;
  for (;;) {
    ReadTextLine(file, line);
    ++landing.linesRead;
    landing.position = MarkerPosition(UpperCaseText(line.view()), target);
    // The end is tested only after the line was searched, so a marker on the last line is still
    // found.
    if (landing.position > 0 || TextFileEnded(file)) return landing;
  }
}

}  // namespace gabby
