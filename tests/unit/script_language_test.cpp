// The script language's rules that need no running script: keyword look-up,
// where a jump lands, the label of a response's jump, reply matching.
#include "script/script_language.h"

#include <gtest/gtest.h>

namespace gabby {
namespace {

struct KeywordCase {
  const char* text;
  std::optional<ScriptKeyword> keyword;
};

TEST(ScriptLanguageTest, KeywordsAreFoundAtTheStartOfTheirPackedNames) {
  const KeywordCase cases[] = {
      {"BELL", ScriptKeyword::kBell},
      {"B", ScriptKeyword::kBell},  // a leading part acts
      {"C", ScriptKeyword::kCls},
      {"END", ScriptKeyword::kEnd},
      {"ENDQUESTION", ScriptKeyword::kEnd},  // END's name runs on into QUESTION's
      {"Q", ScriptKeyword::kQuestion},
      {"REPLY", ScriptKeyword::kReply},
      {"SYS", ScriptKeyword::kSysop},
      {"USER", ScriptKeyword::kUser},
      {"WAIT", ScriptKeyword::kWait},
      {"DELAY", ScriptKeyword::kDelay},
      {"GOTO", ScriptKeyword::kGoto},
      {"CO", ScriptKeyword::kCoSysop},
      {"COLOR", ScriptKeyword::kColor},
      {"GABNAME", ScriptKeyword::kGabName},
      {"S", std::nullopt},  // first found inside CLS
      {"U", std::nullopt},  // inside QUESTION
      {"LL", std::nullopt},
      {"XYZ", std::nullopt},
      {" PIZZA", std::nullopt},
      {"", std::nullopt},
      {"bell", std::nullopt},  // the reader upper-cases first
  };
  for (const KeywordCase& c : cases) EXPECT_EQ(LookUpKeyword(c.text), c.keyword) << c.text;
}

struct MarkerCase {
  const char* line;
  const char* target;
  std::size_t position;
};

TEST(ScriptLanguageTest, AJumpLandsOnALabelButNotOnAnotherJumpsArgument) {
  const MarkerCase cases[] = {
      {"[PIZZA]", "PIZZA", 2},
      {"PIZZA", "PIZZA", 1},
      {"I LIKE [PIZZA] A LOT", "PIZZA", 9},
      {"DO YOU LIKE PIZZA?", "PIZZA", 13},  // ordinary text counts too
      {"[GOTO][PIZZA]", "PIZZA", 0},
      {"[REPLY][YES]OK [GOTO][PIZZA]", "PIZZA", 0},
      {"[GOTO][PIZZA] [PIZZA]", "PIZZA", 0},  // only the first occurrence is looked at
      {"[ENDQUESTION]", "[ENDQUESTION]", 1},
      {"[PIZZA]", "", 0},
      {"NOTHING HERE", "PIZZA", 0},
  };
  for (const MarkerCase& c : cases) {
    EXPECT_EQ(MarkerPosition(c.line, c.target), c.position) << c.line << " / " << c.target;
  }
}

TEST(ScriptLanguageTest, AResponsesJumpLabelRunsToTheNextBracket) {
  EXPECT_EQ(ResponseJumpLabel("FINE. [GOTO][PIZZA] MORE"), "PIZZA");
  EXPECT_EQ(ResponseJumpLabel("[GOTO][X]"), "X");
  EXPECT_EQ(ResponseJumpLabel("[GOTO][OPEN END"), "OPEN END");
  EXPECT_EQ(ResponseJumpLabel("FINE. [GOTO]"), "");  // the empty label is never found
  EXPECT_EQ(ResponseJumpLabel("FINE."), std::nullopt);
}

TEST(ScriptLanguageTest, AReplyMatchesDefaultTheAnswerOrAnyAnswerHoldingIt) {
  EXPECT_TRUE(ReplyMatches("YES ", "YES PLEASE "));
  EXPECT_TRUE(ReplyMatches("PLEASE ", "YES PLEASE "));
  EXPECT_TRUE(ReplyMatches("YES ", "EYES "));
  EXPECT_TRUE(ReplyMatches("NO ", "CASINO "));
  EXPECT_TRUE(ReplyMatches("NOANSWER ", "NOANSWER "));
  EXPECT_TRUE(ReplyMatches("DEFAULT ", "ANYTHING "));
  EXPECT_FALSE(ReplyMatches("YES ", "YESTERDAY "));
  EXPECT_FALSE(ReplyMatches("NO ", "YES "));
}

}  // namespace
}  // namespace gabby
