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
  EXPECT_EQ(lines[2], c.logged);
  EXPECT_EQ(lines[5].rfind("*** Log closed: ", 0), 0u) << Log();
}

INSTANTIATE_TEST_SUITE_P(
    Typed, ControlCharacterTest,
    ::testing::Values(
        TypedCase{"AForgedFrameLine", "hi\n*** Log closed: 22 Dec 26 14:30:09 *** with: X",
                  "hi^J*** Log closed: 22 Dec 26 14:30:09 *** with: X"},
        TypedCase{"AnEscapeSequence", "\x1b[2Jgone", "^[[2Jgone"},
        TypedCase{"NulCtrlZAndTab",
                  std::string("a\0b\x1a"
                              "c\td",
                              7),
                  "a^@b^Zc^Id"},
        TypedCase{"Delete", "x\x7fy", "x^?y"},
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
  EXPECT_EQ(lines[2], "hello");
  EXPECT_EQ(lines[4], "*** Log closed: 22 Dec 26 14:30:07 *** with: " + name);
  EXPECT_EQ(lines[5], "*** Log Begin: 22 Dec 26 14:30:08 *** with: " + name);
  EXPECT_EQ(lines[8], "*** Log closed: 22 Dec 26 14:30:10 *** with: " + name);
}

}  // namespace
}  // namespace gabby::testing
