// What GABBY.LOG holds: every typed character once, with the mark of the side
// that typed it, whatever the two sides do to a word or a line together;
// and nothing a caller types or a BBS file holds can forge a line of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

using keys::kScanAltX;

// The log's lines, without their CR LF.
std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = log.find("\r\n"); end != std::string::npos;
       end = log.find("\r\n", start)) {
    lines.push_back(log.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The chat lines of a log: those between the "*** Chat Starts" line and the
// empty line before "*** Log closed".
std::vector<std::string> ChatLines(const std::string& log) {
  const std::vector<std::string> lines = LogLines(log);
  std::vector<std::string> chat;
  for (std::size_t i = 2; i + 2 < lines.size(); ++i) chat.push_back(lines[i]);
  return chat;
}

// What each side typed, read back from the chat lines by their marks: the
// chat starts on the caller's side.
struct BySide {
  std::string caller;
  std::string sysop;
};
BySide ReadBySide(const std::vector<std::string>& chatLines) {
  BySide sides;
  std::string* side = &sides.caller;
  for (const std::string& line : chatLines) {
    for (std::size_t i = 0; i < line.size();) {
      const std::string four = line.substr(i, 4);
      if (four == " U> " || four == " S> ") {
        side = four == " U> " ? &sides.caller : &sides.sysop;
        i += 4;
      } else {
        *side += line[i++];
      }
    }
  }
  return sides;
}

class ChatLogContentTest : public BbsTest {
 protected:
  int RunChat(uint64_t endMs, const std::vector<std::string>& ctl = {},
              const tools::UserSpec& caller = DefaultCaller()) {
    InstallBbs(ctl, caller);
    pc.ExtendedKey(endMs, kScanAltX);
    return RunGabby({"-S"});
  }
};

// ----- control characters --------------------------------------------------------------

struct TypedCase {
  const char* name;
  std::string typed;  // by the caller, ended by CR
  std::string logged;
};

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

class ControlCharacterTest : public ChatLogContentTest,
                             public ::testing::WithParamInterface<TypedCase> {};

TEST_P(ControlCharacterTest, ReachTheLogInCaretNotation) {
  const TypedCase& c = GetParam();
  pc.CallerTypes(1000, c.typed + "\r", 20);
  ASSERT_EQ(RunChat(5000), 0);
  const std::vector<std::string> lines = LogLines(Log());
  ASSERT_EQ(lines.size(), 6u) << Log();
  EXPECT_EQ(lines[2], " U> " + c.logged);
  EXPECT_EQ(lines[5].rfind("*** Log closed: ", 0), 0u) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ControlCharacterTest,
    ::testing::Values(
        TypedCase{"AForgedFrameLine", "hi\n*** Log closed: 22 Dec 26 14:30:09 *** with: X",
                  "hi^J*** Log closed: 22 Dec 26 14:30:09 *** with: X"},
        TypedCase{"AnEscapeSequence", "\x1b[2Jgone", "^[[2Jgone"},
        // The caller's NUL is no character at all, and DEL is the Backspace
        // key of the caller's terminal.
        TypedCase{"NulDroppedCtrlZAndTab",
                  std::string("a\0b\x1a"
                              "c\td",
                              7),
                  "ab^Zc^Id"},
        TypedCase{"DeleteErases", "xz\x7fy", "xy"},
        TypedCase{"HighCharactersStayAsTheyAre", "caf\x82 \xb0\xff", "caf\x82 \xb0\xff"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatLogContentTest, ACallerNameWithALineEndCannotForgeFrameLines) {
  tools::UserSpec caller = DefaultCaller();
  caller.name = "EVE\r\n*** Log closed: 1 Jan 99";
  pc.CallerTypes(1000, "hello\r", 20);
  pc.ExtendedKey(2000, keys::ScanAlt('L'));
  pc.ExtendedKey(3000, keys::ScanAlt('L'));
  ASSERT_EQ(RunChat(5000, {}, caller), 0);
  const std::string name = "EVE^M^J*** Log closed: 1 Jan 99";
  const std::vector<std::string> lines = LogLines(Log());
  ASSERT_EQ(lines.size(), 9u) << Log();
  EXPECT_EQ(lines[1], "*** Chat Starts: 22 Dec 26 14:30:05 *** with: " + name);
  EXPECT_EQ(lines[2], " U> hello");
  EXPECT_EQ(lines[4], "*** Log closed: 22 Dec 26 14:30:07 *** with: " + name);
  EXPECT_EQ(lines[5], "*** Log Begin: 22 Dec 26 14:30:08 *** with: " + name);
  EXPECT_EQ(lines[8], "*** Log closed: 22 Dec 26 14:30:10 *** with: " + name);
}

// ----- words and lines both sides typed --------------------------------------------------

struct SharedCase {
  const char* name;
  std::string callerTypes;  // from 1000 ms
  std::string sysopTypes;   // from 2000 ms
  std::string callerAfter;  // from 3000 ms
  std::string logged;       // the chat's first line
};

void PrintTo(const SharedCase& c, std::ostream* out) { *out << c.name; }

class SharedWordTest : public ChatLogContentTest,
                       public ::testing::WithParamInterface<SharedCase> {};

TEST_P(SharedWordTest, KeepsEachCharacterOnceWithItsMark) {
  const SharedCase& c = GetParam();
  pc.CallerTypes(1000, c.callerTypes, 20);
  pc.Type(2000, c.sysopTypes, 20);
  pc.CallerTypes(3000, c.callerAfter, 20);
  ASSERT_EQ(RunChat(5000, {"\"BTW\" \"@by the way\""}), 0);
  const std::vector<std::string> chat = ChatLines(Log());
  ASSERT_FALSE(chat.empty()) << Log();
  EXPECT_EQ(chat[0], c.logged) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    Words, SharedWordTest,
    ::testing::Values(
        // The sysop finishes the caller's word and the replacement takes its place.
        SharedCase{"AReplacedWordFinishedByTheSysop", "hello bt", "w \r", "",
                   " U> hello  S> by the way "},
        // ... and the caller goes on.
        SharedCase{"AReplacedWordThenTheCaller", "hello bt", "w ", "ok\r",
                   " U> hello  S> by the way  U> ok"},
        // The sysop erases the caller's last character and types on.
        SharedCase{"ABackspaceByTheSysop", "helo", "\bp!\r", "", " U> hel S> p!"},
        // The sysop erases it and the caller types on: no mark is left over.
        SharedCase{"ABackspaceByTheSysopThenTheCaller", "helo", "\b", "p\r", " U> help"},
        SharedCase{"TheSysopErasesPastTheCallersWord", "ab", "x\b\b\bcd\r", "", " S> cd"},
        // Typed text that reads like a mark is the typist's text, not a mark.
        SharedCase{"TheCallerTypesWhatLooksLikeAMark", "hi S> ", "ok\r", "", " U> hi S>  S> ok"},
        SharedCase{"AndErasesAfterIt", "a S> \b", "", "\r", " U> a S>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The sides take turns key by key on lines that wrap at the caller's width:
// with a mark in front of nearly every character the log line holds far more
// than the screen line, and the words that move at a wrap are both sides'.
TEST_F(ChatLogContentTest, KeyByKeyTheLogGivesBackWhatEachSideTyped) {
  tools::UserSpec caller = DefaultCaller();
  caller.screenWidth = 79;
  std::string callerText;
  std::string sysopText;
  for (int i = 0; i < 30; ++i) {
    callerText += "ab" + std::to_string(i % 10) + " ";
    sysopText += "xyz" + std::to_string(i % 10) + "  ";
  }
  pc.CallerTypes(1000, callerText, 20);
  pc.Type(1010, sysopText, 20);
  ASSERT_EQ(RunChat(10000, {}, caller), 0);
  const std::vector<std::string> chat = ChatLines(Log());
  ASSERT_GT(chat.size(), 3u) << Log();
  const BySide sides = ReadBySide(chat);
  EXPECT_EQ(sides.caller, callerText) << Log();
  EXPECT_EQ(sides.sysop, sysopText) << Log();
}

// Both sides paste more than one block of the log holds, and the session
// is cut off in the middle afterwards (no end frame, as when the program is
// killed): every line was written by the time the typing paused.
TEST_F(ChatLogContentTest, PastedLinesAreOnDiskOnceThePastePauses) {
  std::string callerText;
  std::string sysopText;
  std::string expected;
  for (int i = 0; i < 150; ++i) {
    callerText += "caller's pasted line " + std::to_string(i) + "\r";
    expected +=
        (i == 0 ? " U> " : "") + std::string("caller's pasted line ") + std::to_string(i) + "\r\n";
  }
  for (int i = 0; i < 150; ++i) {
    sysopText += "sysop's pasted line " + std::to_string(i) + "\r";
    expected +=
        (i == 0 ? " S> " : "") + std::string("sysop's pasted line ") + std::to_string(i) + "\r\n";
  }
  InstallBbs();
  pc.CallerTypes(1000, callerText, 0);
  pc.Type(30000, sysopText, 0);
  pc.StopAt(60000);
  ASSERT_EQ(RunGabby({"-S"}), sim::SimulatedPc::kStopped);
  const std::string log = Log();
  ASSERT_GT(log.size(), 4096u);
  EXPECT_NE(log.find(expected), std::string::npos) << log;
}

}  // namespace
}  // namespace gabby::testing
