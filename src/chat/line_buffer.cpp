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
  for (int i = 1; i <= session.config.substCount; ++i) {
    if (session.config.substWords[i] == word) return i;
  }
  return 0;
}

bool IsSpeakerMark(std::string_view text) {
  return text == " U> " || text == " S> " || text == " C> ";
}

// The part of the log line that stays on the old line: its text up to and
// including the break, with the speaker marks typed before it. Counting every
// mark of the line as standing before the break would log characters twice
// when a side changed inside the moved word, so the moved characters are
// taken off the end of the log line instead, with any marks among them (the
// moved text keeps no mark of its own). Should the log line not end with
// them (logging was switched on within the line), the marks are counted.
std::string FinishedLogPart(std::size_t breakPosition, const std::string& moved) {
  const std::string_view log = session.chat.logLine.view();
  std::size_t i = log.size();
  std::size_t j = moved.size();
  while (j > 0 && i > 0) {
    if (log[i - 1] == moved[j - 1]) {
      --i;
      --j;
    } else if (i >= 4 && IsSpeakerMark(log.substr(i - 4, 4))) {
      i -= 4;
    } else {
      break;
    }
  }
  if (j == 0) return std::string(log.substr(0, i));
  const std::size_t marks =
      static_cast<std::size_t>(std::max<int16_t>(session.chat.sideMarkCount, 0));
  const std::size_t finished = breakPosition + 4 * marks;
  return std::string(log.substr(0, finished));
}

}  // namespace

void EndWord() {
  SubstituteWord(session.chat.currentWord.view());
  session.chat.currentWord.clear();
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
    if (session.config.logEnabled) DropLast(session.chat.logLine, w.size() + 1);
    const std::string t = std::string(r.substr(1));
    WriteBoth(t);
    session.chat.lineBuffer += t + " ";
    if (session.config.logEnabled) session.chat.logLine += t + " ";
    return;
  }
  WriteBoth(r);
  InsertBeforeLast(session.chat.lineBuffer, r);
  if (session.config.logEnabled) InsertBeforeLast(session.chat.logLine, r);
}

void EndLine() {
  EndWord();
  SendRemote("\n");
  Plat().console.Write("\r\n");
  if (session.config.logEnabled) {
    std::string line = session.chat.logLine.str();
    // The line's CR is not logged; a full log line had no room for it.
    if (!line.empty() && (line.back() == '\r' || line.size() < Line::kMax)) line.pop_back();
    WriteLogLine(line);
  }
  session.chat.currentWord.clear();
  session.chat.logLine.clear();
  session.chat.lineBuffer.clear();
  session.chat.sideMarkCount = 0;
}

void EraseLastChar() {
  WriteBoth("\b ");
  if (!session.chat.logLine.empty()) DropLast(session.chat.logLine, 2);
  DropLast(session.chat.lineBuffer, 2);
  DropLast(session.chat.currentWord, 1);
}

void WrapLine() {
  // A width of 0 says the BBS does not know the caller's screen: the screens
  // then wrap on their own, as they do for 80 columns and more.
  const int width = session.caller.callerScreenWidth;
  if (width <= 0 || Plat().console.WhereX() <= width) return;
  const std::string line = session.chat.lineBuffer.str();
  const std::size_t blank = line.rfind(' ');
  const std::size_t b = blank == std::string::npos ? 1 : blank + 1;  // 1-based break
  const std::string moved = line.size() > b ? line.substr(b) : std::string();
  EraseOnBothScreens(moved.size());
  WriteBothLine("");
  WriteBoth(moved);
  if (session.config.logEnabled) WriteLogLine(FinishedLogPart(b, moved));
  session.chat.lineBuffer = moved;
  session.chat.logLine = moved;
  session.chat.sideMarkCount = 0;
}

}  // namespace gabby
