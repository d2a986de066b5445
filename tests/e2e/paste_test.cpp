// A paste is the same chat as the same text typed key by key: what the caller
// is sent, what the console shows and what the log holds do not depend on
// how fast it came, whatever wraps, substitutions and erasures it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

using keys::kScanAltX;

struct PasteCase {
  const char* name;
  std::string text;  // ended by the sysop's Alt-X a while after it
  bool bySysop;
  int callerWidth;
  std::vector<std::string> ctl;
};

void PrintTo(const PasteCase& c, std::ostream* out) { *out << c.name; }

struct Outcome {
  std::string sent;
  std::vector<std::string> console;
  std::string log;
};

// One whole machine a run, so that the typed and the pasted chat each start
// from nothing.
class Machine : public BbsTest {
 public:
  Machine() { SetUp(); }
  void TestBody() override {}

  Outcome Chat(const PasteCase& c, uint32_t msPerKey) {
    tools::UserSpec caller = DefaultCaller();
    caller.screenWidth = static_cast<uint8_t>(c.callerWidth);
    InstallBbs(c.ctl, caller);
    if (c.bySysop) {
      pc.Type(1000, c.text, msPerKey);
    } else {
      pc.CallerTypes(1000, c.text, msPerKey);
    }
    // The same end for both, so that the log's closing stamps agree.
    pc.ExtendedKey(1000 + 20 * c.text.size() + 2000, kScanAltX);
    Outcome outcome;
    if (RunGabby({"-S"}) != 0) return outcome;
    outcome.sent = pc.SentText();
    for (int row = 1; row <= TextScreen::kRows; ++row) outcome.console.push_back(pc.SysopRow(row));
    outcome.log = Log();
    return outcome;
  }
};

class PasteTest : public ::testing::TestWithParam<PasteCase> {};

TEST_P(PasteTest, APasteIsTheSameChatAsTyping) {
  const PasteCase& c = GetParam();
  const Outcome typed = Machine().Chat(c, 20);
  const Outcome pasted = Machine().Chat(c, 0);
  ASSERT_FALSE(typed.log.empty());
  EXPECT_EQ(pasted.sent, typed.sent);
  EXPECT_EQ(pasted.console, typed.console);
  EXPECT_EQ(pasted.log, typed.log);
}

const std::string kProse =
    "the quick brown fox jumps over the lazy dog while the sysop types on and on "
    "about callers who paste whole paragraphs into a chat\r";

INSTANTIATE_TEST_SUITE_P(
    Texts, PasteTest,
    ::testing::Values(
        PasteCase{"ProseWrapsAtTheCallersWidth", kProse, false, 40, {}},
        PasteCase{"TheSysopsProseWraps", kProse, true, 40, {}},
        PasteCase{"ProseOnAScreenOfUnknownWidth", kProse + kProse, false, 0, {}},
        PasteCase{"AWordLongerThanTheLine",
                  "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmn end\r",
                  false,
                  20,
                  {}},
        PasteCase{"SubstitutionsNearTheWrap",
                  "brb I will tnx you brb later and tnx again brb brb tnx\r",
                  false,
                  30,
                  {"\"BRB\" \"@be right back\"", "\"tnx\" \" (thanks)\""}},
        // Each run of the paste ends at the wrap, so some of these words
        // are begun by one run and ended by the next.
        PasteCase{"SubstitutedWordsBegunBeforeTheWrap",
                  "a whateveritis bb whateveritis ccc whateveritis dddd whateveritis e "
                  "whateveritis ff whateveritis ggg whateveritis Whateveritis\r",
                  false,
                  30,
                  {"\"WHATEVERITIS\" \"@x\"", "\"W\" \"@y\""}},
        PasteCase{"TheSysopsSubstitutions",
                  "brb and tnx brb\r",
                  true,
                  79,
                  {"\"BRB\" \"@be right back\"", "\"tnx\" \" (thanks)\""}},
        PasteCase{"ErasuresAndLineEnds",
                  "helo\bp me\rnext line\b\bXY\r\r  two  blanks \r",
                  false,
                  40,
                  {}},
        PasteCase{
            "HighCharactersAndNuls", std::string("caf\x82 ") + '\0' + "na\x7Fve\r", false, 40, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gabby::testing
