#include "chat/line_buffer.h"

#include <algorithm>
#include <string>

#include "chat/chat_log.h"
#include "line/output.h"
#include "platform/platform.h"
#include "session/session_state.h"

namespace gabby {

namespace {

constexpr const char* kEraseChar = "\b \b";

void EraseOnBothScreens(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) WriteBoth(kEraseChar);
}

// Drops the last n characters (fewer when the text is shorter).
template <std::size_t N>
void DropLast(Text<N>& text, std::size_t n) {
  text.truncate(text.size() - std::min(n, text.size()));
}

// Puts the replacement in front of the character that ended the word.
template <std::size_t N>
void InsertBeforeLast(Text<N>& text, std::string_view insert) {
  std::string s = text.str();
  s.insert(s.empty() ? 0 : s.size() - 1, insert);
  text = s;
}

int FindSubstitution(std::string_view word) {
  // Every word typed is looked up: the first letter turns most away before
  // the whole word is compared.
  for (int i = 1; i <= session.config.substCount; ++i) {
    const std::string_view w = session.config.substWords[i].view();
    if (w.size() == word.size() && (w.empty() || w[0] == word[0]) && w == word) return i;
  }
  return 0;
}

constexpr std::string_view kCallerMark = " U> ";

// Marks stand only where the side changed, so they take turns between the
// caller's and the other side's (the sysop's or the co-sysop's), and the
// text in front of a line's first mark belongs to the side that mark is not.
// Whether the text at the end of the log line is the caller's, given the
// earliest mark taken off it.
bool EndIsCallers(const LogLine& log, std::string_view earliestTaken) {
  const std::string_view last = log.LastMark();
  return last.empty() ? earliestTaken != kCallerMark : last == kCallerMark;
}

}  // namespace

void DropLoggedCharacters(std::size_t n) {
  LogLine& log = session.chat.logLine;
  std::string latestTaken;
  std::string earliestTaken;
  while (!log.empty() && (n > 0 || log.EndsWithMark())) {
    if (log.EndsWithMark()) {
      earliestTaken = log.LastMark();
      if (latestTaken.empty()) latestTaken = earliestTaken;
      log.DropMark();
    } else {
      log.pop_back();
      --n;
    }
  }
  // A line erased to nothing keeps the mark of the side that typed last.
  const bool otherSideAtEnd =
      log.empty() || EndIsCallers(log, earliestTaken) != (latestTaken == kCallerMark);
  if (!latestTaken.empty() && otherSideAtEnd) log.AddMark(latestTaken);
}

namespace {

// Where the log line parts at a wrap: the moved characters are found at its
// end, with the marks among them; the mark in front of the first of them goes
// with them too, as it tells who typed them. What stands before is the
// finished part.
std::size_t LogSplitAt(std::string_view moved) {
  const LogLine& log = session.chat.logLine;
  std::size_t i = log.size();
  std::size_t j = moved.size();
  while (j > 0 && i > 0) {
    if (log.MarkEndsAt(i)) {
      i -= LogLine::kMarkSize;
    } else if (log.view()[i - 1] == moved[j - 1]) {
      --i;
      --j;
    } else {
      break;
    }
  }
  if (j == 0) {
    while (log.MarkEndsAt(i)) i -= LogLine::kMarkSize;
  }
  return i;
}

}  // namespace

void MarkSideChange(std::string_view mark) {
  if (session.chat.logLine.EndsWithMark()) {
    session.chat.logLine.DropMark();
    return;
  }
  session.chat.logLine.AddMark(mark);
}

void EndWord() {
  SubstituteWord(session.chat.currentWord.view());
  session.chat.currentWord.clear();
}

SubstitutionSigns::SubstitutionSigns() {
  for (int i = 1; i <= session.config.substCount; ++i) {
    const std::string_view w = session.config.substWords[i].view();
    if (w.empty()) continue;  // a word typed is never empty
    sizes_ |= uint64_t{1} << std::min(w.size(), kLongest);
    firsts_[static_cast<unsigned char>(w[0])] = true;
  }
}

bool WordIsSubstituted(std::string_view word) {
  return word.size() > 1 && FindSubstitution(word.substr(0, word.size() - 1)) != 0;
}

void SubstituteWord(std::string_view word) {
  if (word.empty()) return;
  const std::string_view w = word.substr(0, word.size() - 1);
  if (w.empty()) return;
  const int i = FindSubstitution(w);
  if (i == 0) return;
  const std::string_view r = session.config.substReplacements[i].view();
  if (!r.empty() && r[0] == '@') {
    // The replacement takes the place of the typed word.
    EraseOnBothScreens(w.size());
    DropLast(session.chat.lineBuffer, w.size() + 1);
    if (session.config.logEnabled) DropLoggedCharacters(w.size() + 1);
    const std::string t = std::string(r.substr(1));
    WriteBoth(t);
    session.chat.lineBuffer += t + " ";
    if (session.config.logEnabled) session.chat.logLine += t + " ";
    return;
  }
  WriteBoth(r);
  InsertBeforeLast(session.chat.lineBuffer, r);
  if (session.config.logEnabled) session.chat.logLine.InsertBeforeLast(r);
}

void EndLine() {
  EndWord();
  SendRemote("\n");
  Plat().console.Write("\r\n");
  if (session.config.logEnabled) {
    std::string_view line = session.chat.logLine.view();
    // The line's CR is not logged; a full log line had no room for it.
    if (!line.empty() && (line.back() == '\r' || line.size() < LogLine::kMax)) {
      line.remove_suffix(1);
    }
    WriteLogLine(line);
  }
  session.chat.currentWord.clear();
  session.chat.logLine.clear();
  session.chat.lineBuffer.clear();
}

void EraseLastChar() {
  WriteBoth("\b ");
  if (!session.chat.logLine.empty()) {
    if (session.chat.logLine.view().back() == '\b') session.chat.logLine.pop_back();
    DropLoggedCharacters(1);
  }
  DropLast(session.chat.lineBuffer, 2);
  DropLast(session.chat.currentWord, 1);
}

void WrapLine() {
  // A width of 0 says the BBS does not know the caller's screen: the screens
  // then wrap on their own, as they do for 80 columns and more.
  const int width = session.caller.callerScreenWidth;
  if (width <= 0 || Plat().console.WhereX() <= width) return;
  const std::string line = session.chat.lineBuffer.str();
  // The unfinished word moves to the new line. A line without a blank is one
  // word longer than the caller's screen: it breaks where it is full and
  // nothing moves, or every further character would wrap again alone.
  const std::size_t blank = line.rfind(' ');
  const std::string moved = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  EraseOnBothScreens(moved.size());
  WriteBothLine("");
  WriteBoth(moved);
  session.chat.lineBuffer = moved;
  if (!session.config.logEnabled) {
    session.chat.logLine.clear();
    session.chat.logLine += moved;
    return;
  }
  // The moved characters keep their marks on the new log line.
  const std::size_t split = LogSplitAt(moved);
  if (split > 0) WriteLogLine(session.chat.logLine.view().substr(0, split));
  session.chat.logLine.KeepFrom(split);
}

}  // namespace gabby
