// The automatic co-sysop: a script typed to the caller with its pauses,
// keywords, questions and jumps, the sysop taking over, and the StoryBox.
#include <gtest/gtest.h>

#include "session/session_end.h"
#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

using keys::kScanAltX;

constexpr const char* kScriptPath = "C:\\GABBY\\COSYS101.GAB";
constexpr const char* kNameLine = "[COSYSOPNAME]Robin Hood";
// F1 is taken at the end of the page's first round, and the co-sysop starts
// typing at once.
constexpr uint64_t kCoSysopStartMs = 55 + 1590;
constexpr const char* kHeader = " SysOp: Robin Hood\n\n";

std::string ChatStarts(const char* stamp) {
  return std::string("\r\n*** Chat Starts: 22 Dec 26 ") + stamp + " *** with: JOHN SMITH\r\n";
}
std::string LogClosed(const char* stamp) {
  return std::string("\r\n*** Log closed: 22 Dec 26 ") + stamp + " *** with: JOHN SMITH\r\n";
}

tools::UserSpec CallerWithoutAnsi() {
  tools::UserSpec caller = DefaultCaller();
  caller.optionBits = 0;
  return caller;
}

class CoSysopTest : public BbsTest {
 protected:
  // The caller yells and the sysop presses F1 at once, which hands the
  // caller to COSYS101.GAB.
  void Install(const std::vector<std::string>& script, std::vector<std::string> ctl = {},
               const tools::UserSpec& caller = DefaultCaller()) {
    ctl.insert(ctl.begin(), {"USERCOL=11", "SYSCOL=14", "COSYSOPNAME=Otto Matic"});
    InstallBbs(ctl, caller);
    pc.WriteFile(kScriptPath, DosText(script));
    pc.ExtendedKey(100, keys::ScanF(1));
  }
  int Run() { return RunGabby({"-U"}); }
  int RunScript(const std::vector<std::string>& script, const std::vector<std::string>& ctl = {},
                const tools::UserSpec& caller = DefaultCaller()) {
    Install(script, ctl, caller);
    return Run();
  }
  void FreezeAt(uint64_t atMs) {
    pc.StopAt(atMs);
    ASSERT_EQ(Run(), sim::SimulatedPc::kStopped);
  }

  // What the caller's screen shows below the co-sysop's chat header.
  std::string CallerScriptText() const {
    const std::string text = pc.CallerSees().Text();
    const std::size_t at = text.find(kHeader);
    return at == std::string::npos ? text : text.substr(at + std::string(kHeader).size());
  }
  // When each byte of text went to the caller, at its first occurrence
  // once the co-sysop started.
  std::vector<uint64_t> SentTimesOf(std::string_view text) const {
    const std::vector<sim::SentByte>& sent = pc.Sent();
    std::string bytes;
    for (const sim::SentByte& s : sent) bytes.push_back(static_cast<char>(s.byte));
    std::size_t from = 0;
    while (from < sent.size() && sent[from].ms < kCoSysopStartMs) ++from;
    const std::size_t at = bytes.find(text, from);
    std::vector<uint64_t> times;
    if (at == std::string::npos) return times;
    for (std::size_t i = 0; i < text.size(); ++i) times.push_back(sent[at + i].ms);
    return times;
  }
};

// --- typing, names and colours ----------------------------------------------------------------

const std::vector<std::string> kGreeting = {kNameLine, "Hello [USER], I am [COSYSOP].",
                                            "[COLOR][12]Red [COLOR][NORMAL]back",
                                            "[SYSOP] is out.[DELAY][3000]"};

struct GreetingCase {
  const char* name;
  bool ansi;
  int redColour;  // what [COLOR][12] gives
};

class GreetingTest : public CoSysopTest, public ::testing::WithParamInterface<GreetingCase> {};

TEST_P(GreetingTest, NamesAndColoursOnBothScreens) {
  const GreetingCase& c = GetParam();
  Install(kGreeting, {}, c.ansi ? DefaultCaller() : CallerWithoutAnsi());
  FreezeAt(4000);
  EXPECT_EQ(CallerScriptText(), "Hello JOHN, I am Robin.\nRed back\nSam is out.");
  const int row = CallerRowOf("Red back");
  ASSERT_NE(row, 0);
  const int sysopRow = SysopRowOf("Red back");
  ASSERT_NE(sysopRow, 0);
  EXPECT_EQ(pc.SysopRow(sysopRow - 1), "Hello JOHN, I am Robin.");
  EXPECT_EQ(pc.SysopRow(sysopRow + 1), "Sam is out.");
  // The co-sysop types in the sysop's colour; the console follows the
  // caller's screen.
  EXPECT_EQ(pc.SysopCell(1, sysopRow - 1).attr, 14);
  EXPECT_EQ(pc.SysopCell(1, sysopRow).attr, c.redColour);
  EXPECT_EQ(pc.SysopCell(5, sysopRow).attr, 14);
  if (c.ansi) {
    EXPECT_EQ(pc.CallerSees().Cell(1, row - 1).PcColour(), 14);
    EXPECT_EQ(pc.CallerSees().Cell(1, row).PcColour(), 12);
    EXPECT_EQ(pc.CallerSees().Cell(5, row).PcColour(), 14);
  } else {
    EXPECT_EQ(pc.SentTextSince(kCoSysopStartMs).find('\x1b'), std::string::npos);
  }
  // The console names the script the co-sysop answers with.
  EXPECT_NE(SysopRowOf("Cosysop 'COSYS101.GAB' is answering now ..."), 0);
}

INSTANTIATE_TEST_SUITE_P(Callers, GreetingTest,
                         ::testing::Values(GreetingCase{"Ansi", true, 12},
                                           GreetingCase{"Plain", false, 14}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoSysopTest, TheScriptsEndEndsTheSessionWithEverythingLogged) {
  ASSERT_EQ(RunScript({kNameLine, "Hello [USER], I am [COSYSOP].", "[SYSOP] is out."}),
            kExitPageUnanswered);
  EXPECT_EQ(Log(), ChatStarts("14:30:06") + " C> Hello JOHN, I am Robin.\r\nSam is out.\r\n" +
                       "\r\n" + LogClosed("14:30:07"));
  EXPECT_EQ(CallerRowOf("\x1a"), 0);  // the script's last line end types nothing
}

// A correction in the script is logged as the caller sees it; one before
// anything was typed keeps the co-sysop's mark whole.
TEST_F(CoSysopTest, ScriptCorrectionsAreLoggedAsTyped) {
  ASSERT_EQ(RunScript({kNameLine, "\bHi, ab\bc"}), kExitPageUnanswered);
  EXPECT_EQ(Log(), ChatStarts("14:30:06") + " C> Hi, ac\r\n" + "\r\n" + LogClosed("14:30:06"));
}

TEST_F(CoSysopTest, WithoutANameLineTheCoSysopIsTheConfiguredOneAndTheFirstLineIsNotTyped) {
  Install({"First line", "I am [COSYSOP]."});
  ASSERT_EQ(Run(), kExitPageUnanswered);
  EXPECT_NE(CallerRowOf(" SysOp: Otto Matic"), 0);
  EXPECT_NE(CallerRowOf("I am Otto."), 0);
  EXPECT_EQ(CallerRowOf("First line"), 0);
}

TEST_F(CoSysopTest, TypingPausesOnTheVirtualClock) {
  pc.RandomNumbers({7});  // every random pause 7 ms
  Install({kNameLine, "Hello you.[DELAY][1500]![DELAY][abc]?[DELAY][-1]#"});
  ASSERT_EQ(Run(), kExitPageUnanswered);
  const std::vector<uint64_t> t = SentTimesOf("Hello you.!?#");
  ASSERT_EQ(t.size(), 13u);
  std::vector<uint64_t> gaps;
  for (std::size_t i = 1; i < t.size(); ++i) gaps.push_back(t[i] - t[i - 1]);
  // e, l, the doubled l's fixed 80, o, the blank's extra 100, y o u, the
  // full stop's own pause, the DELAY and a pause, no delay for [abc], and
  // -1 as an unsigned count.
  EXPECT_EQ(gaps, (std::vector<uint64_t>{7, 7, 80, 7, 107, 7, 7, 7, 7, 1507, 7, 65535 + 7}));
}

// --- keywords ---------------------------------------------------------------------------------

struct KeywordCase {
  const char* name;
  std::vector<std::string> lines;
  const char* callerSees;
};

class KeywordTest : public CoSysopTest, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(KeywordTest, WhatTheCallerSees) {
  std::vector<std::string> script = {kNameLine};
  script.insert(script.end(), GetParam().lines.begin(), GetParam().lines.end());
  script.push_back("[DELAY][5000]");
  Install(script);
  FreezeAt(kCoSysopStartMs + 4000);
  EXPECT_EQ(CallerScriptText(), GetParam().callerSees);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, KeywordTest,
    ::testing::Values(KeywordCase{"LeadingPartOfAKeyword", {"[SYS] and [sysop]"}, "Sam and Sam"},
                      KeywordCase{"NoKeywordDoesNothing", {"a[XYZ]b[ PIZZA]c[]d"}, "abcd"},
                      KeywordCase{"OpenKeywordIsTypedAsText", {"[bell", "x"}, "BELL\nx"},
                      KeywordCase{"DelayWithoutArgumentShowsTheCharacter", {"[DELAY]x"}, "x"},
                      KeywordCase{"BackspaceCorrects", {"ab\bc"}, "ac"},
                      KeywordCase{"EndQuestionActsAsEnd", {"[ENDQUESTION]after"}, "after"},
                      KeywordCase{"TitleLineIsSkipped", {"[GABNAME]The title", "next"}, "next"},
                      KeywordCase{"ClearScreen", {"Tea[C]Time"}, "\nTime"},
                      KeywordCase{"EmptyLineIsTypedAsCrAndLf", {"one", "", "two"}, "one\n\ntwo"},
                      KeywordCase{"CoSysopsName", {"[COSYSOP]!"}, "Robin!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoSysopTest, AColourNumberWithoutAColourChangesNothing) {
  Install({kNameLine, "[COLOR][12]a[COLOR][99]b[COLOR][0]c[DELAY][5000]"});
  FreezeAt(kCoSysopStartMs + 4000);
  const int row = CallerRowOf("abc");
  ASSERT_NE(row, 0);
  EXPECT_EQ(pc.CallerSees().Cell(3, row).PcColour(), 12);
  EXPECT_EQ(pc.SysopCell(3, SysopRowOf("abc")).attr, 12);
}

struct BellCase {
  const char* name;
  const char* hourLine;
  uint32_t consoleBells;
};

class BellTest : public CoSysopTest, public ::testing::WithParamInterface<BellCase> {};

TEST_P(BellTest, TheCallerHearsItAndTheConsoleOnlyAfterASilentPage) {
  const uint32_t callerBellsOfPage = 1;  // the page's one round
  Install({kNameLine, "[BELL][DELAY][5000]"}, {GetParam().hourLine}, CallerWithoutAnsi());
  FreezeAt(kCoSysopStartMs + 4000);
  EXPECT_EQ(pc.CallerSees().BellCount(), callerBellsOfPage + 1);
  EXPECT_EQ(pc.SysopBells(), GetParam().consoleBells);
}

INSTANTIATE_TEST_SUITE_P(Pages, BellTest,
                         ::testing::Values(BellCase{"Audible", "HOUR14 Back soon", 0},
                                           BellCase{"Silent", "HOUR14-Back soon", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- questions, replies and jumps -------------------------------------------------------------

const std::vector<std::string> kPizzaQuestion = {
    kNameLine,
    "[QUESTION]Pizza?",
    "[REPLY][YES]Me too!",
    "[REPLY][PLEASE]Please yourself.",
    "[REPLY][NOANSWER]Cat got your tongue?",
    "[REPLY][DEFAULT]Oh well. [GOTO][LAST]",
    "[ENDQUESTION]-Back to work.",
    "Bye now.",
    "[LAST] Last words.",
    "[DELAY][9000]",
};

struct AnswerCase {
  const char* name;
  const char* answer;  // typed by the caller 1 s into the question
  const char* callerSees;
};

class AnswerTest : public CoSysopTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, TheFirstMatchingReplyAnswers) {
  Install(kPizzaQuestion);
  pc.CallerTypes(kCoSysopStartMs + 1000, GetParam().answer, 50);
  FreezeAt(kCoSysopStartMs + 8000);
  EXPECT_EQ(CallerScriptText(), GetParam().callerSees);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    ::testing::Values(
        // Both YES and PLEASE are in the answer; the first reply wins, and the
        // script goes on after the question block.
        AnswerCase{
            "FirstOfTwoMatches", "yes please\r",
            "\n\nPizza?\n\nyes please\n\n\nMe too!\n\nBack to work.\nBye now.\n Last words."},
        AnswerCase{"ContainedWord", "eyes\r",
                   "\n\nPizza?\n\neyes\n\n\nMe too!\n\nBack to work.\nBye now.\n Last words."},
        AnswerCase{
            "NoAnswer", "",
            "\n\nPizza?\n\n\n\nCat got your tongue?\n\nBack to work.\nBye now.\n Last words."},
        // DEFAULT takes the rest; its jump lands on the script's last line.
        AnswerCase{"DefaultJumps", "pizza\r", "\n\nPizza?\n\npizza\n\n\nOh well.\n\n Last words."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoSysopTest, AnAnswerIsLoggedAsTheCallersAndTheCoSysopTakesTheTurnBack) {
  Install({kNameLine, "[QUESTION]Pizza?", "[REPLY][YES]Me too!", "[ENDQUESTION]", "Bye."});
  pc.CallerTypes(kCoSysopStartMs + 1000, "yes\r", 50);
  ASSERT_EQ(Run(), kExitPageUnanswered);
  // The question and the answer are logged as typed, each side marked.
  EXPECT_EQ(Log(), ChatStarts("14:30:06") + " C> \r\n\r\nPizza?\r\n\r\n U> yes\r\n" +
                       " C> \r\n\r\nMe too!\r\n\r\nBye.\r\n\r\n" + LogClosed("14:30:08"));
}

struct MissingLabelCase {
  const char* name;
  const char* line;
  const char* subject;
};

class MissingLabelTest : public CoSysopTest,
                         public ::testing::WithParamInterface<MissingLabelCase> {};

TEST_P(MissingLabelTest, EndsTheProgramWithErrorSix) {
  Install({kNameLine, "[WAIT]", GetParam().line});
  pc.CallerTypes(kCoSysopStartMs + 500, "hi\r", 50);
  EXPECT_EQ(Run(), 6);
  EXPECT_NE(SysopRowOf(std::string("*** ERROR #6: ") + GetParam().subject + " not found! ***"), 0)
      << pc.SysopText();
}

INSTANTIATE_TEST_SUITE_P(
    Labels, MissingLabelTest,
    ::testing::Values(MissingLabelCase{"Goto", "[GOTO][NOWHERE]", "NOWHERE"},
                      MissingLabelCase{"EmptyLabelOfAResponse", "[REPLY][HI]Hi! [GOTO]", ""},
                      MissingLabelCase{"NoEndOfQuestion", "[REPLY][HI]Hi!", "[ENDQUESTION]"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the caller and the sysop during the co-sysop ------------------------------------------------

TEST_F(CoSysopTest, ACallerWhoKeepsTypingGetsTheDisturbLineAndTheWordAgain) {
  pc.RandomNumbers({100});  // 100 ms a character; the limit is 4
  Install({kNameLine, "Let me tell you a story[DELAY][5000]"},
          {"DISTURBLINE=Please let me finish!"});
  pc.CallerTypes(kCoSysopStartMs + 1950, "abcdefg", 10);
  FreezeAt(kCoSysopStartMs + 9000);
  // Each caller key counts 2 and each character the co-sysop types between
  // them gives 1 back: the fourth key passes the limit. The co-sysop answers,
  // pauses, drops what else came, and types the word again and on.
  EXPECT_EQ(CallerScriptText(), "Let me tell you aab csdt\n\nPlease let me finish!\n\nstory");
}

TEST_F(CoSysopTest, TheSysopTakesOverMidWordWithTheKeyAsTheFirstChatKey) {
  pc.RandomNumbers({100});
  Install({kNameLine, "Supercalifragilistic"});
  const uint64_t keyMs = kCoSysopStartMs + 550;
  pc.Key(keyMs, "x");
  pc.ExtendedKey(keyMs + 3000, kScanAltX);
  ASSERT_EQ(Run(), kExitNormal);
  // The chat opens with the sysop's own name and the key typed in it.
  const std::string sent = pc.SentTextSince(keyMs);
  EXPECT_NE(sent.find(" SysOp: \x1b[1;33mSam Sysop"), std::string::npos);
  EXPECT_EQ(Log(), ChatStarts("14:30:06") + " C> Superc\r\n" + ChatStarts("14:30:07") +
                       " S> x\r\n" + LogClosed("14:30:10"));
}

// A slow co-sysop pauses seconds before each character: a hang-up in such a
// pause ends the session then, not once the pause has run out.
TEST_F(CoSysopTest, AHangUpCutsALongTypingPauseShort) {
  pc.RandomNumbers({30000});
  Install({kNameLine, "Super"}, {"TYPESPEED=32000"});
  const uint64_t hangUpMs = kCoSysopStartMs + 5000;
  pc.Carrier(hangUpMs, false);
  EXPECT_EQ(Run(), kExitPageUnanswered);
  EXPECT_LT(pc.Now(), hangUpMs + 1000);
}

struct EndCase {
  const char* name;
  std::vector<std::string> script;
  // What the test does at the co-sysop's start plus 550 ms.
  enum { kNothing, kEsc, kCarrierLost } event;
  const char* logged;  // the co-sysop's last log line
  const char* closedAt;
};

class CoSysopEndTest : public CoSysopTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CoSysopEndTest, EndsTheSessionAsAnUnansweredPage) {
  const EndCase& c = GetParam();
  pc.RandomNumbers({100});
  std::vector<std::string> script = {kNameLine};
  script.insert(script.end(), c.script.begin(), c.script.end());
  Install(script);
  const uint64_t eventMs = kCoSysopStartMs + 550;
  if (c.event == EndCase::kEsc) pc.Key(eventMs, "\x1b");
  if (c.event == EndCase::kCarrierLost) pc.Carrier(eventMs, false);
  EXPECT_EQ(Run(), kExitPageUnanswered);
  EXPECT_LT(pc.Now(), eventMs + 1000);
  EXPECT_EQ(Log(), ChatStarts("14:30:06") + c.logged + "\r\n" + LogClosed(c.closedAt));
}

INSTANTIATE_TEST_SUITE_P(Ends, CoSysopEndTest,
                         ::testing::Values(EndCase{"EscAtTheConsole",
                                                   {"Supercalifragilistic"},
                                                   EndCase::kEsc,
                                                   " C> Superc",
                                                   "14:30:07"},
                                           EndCase{"CarrierLost",
                                                   {"Supercalifragilistic"},
                                                   EndCase::kCarrierLost,
                                                   " C> Superc",
                                                   "14:30:07"},
                                           EndCase{"VerticalTabInTheScript",
                                                   {"Bye\x0bnot typed"},
                                                   EndCase::kNothing,
                                                   " C> Bye",
                                                   "14:30:06"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoSysopTest, AMissingScriptStartsTheChatAsIfTheSysopAnswered) {
  InstallBbs({"USERCOL=11", "SYSCOL=14", "COSYSOPNAME=Otto Matic"});
  pc.ExtendedKey(100, keys::ScanF(1));
  pc.ExtendedKey(5000, kScanAltX);
  ASSERT_EQ(RunGabby({"-U"}), kExitNormal);
  EXPECT_NE(pc.SentText().find(" SysOp: \x1b[1;33mSam Sysop"), std::string::npos);
  EXPECT_EQ(pc.SentText().find("Otto"), std::string::npos);
  EXPECT_EQ(Log(), ChatStarts("14:30:06") + " S> \r\n" + LogClosed("14:30:10"));
}

TEST_F(CoSysopTest, InTestModeLocalKeysAreTheCallersAndTheScriptRunsToItsEnd) {
  pc.RandomNumbers({100});
  Install({kNameLine, "One two three four"});
  pc.Key(kCoSysopStartMs + 550, "x");
  ASSERT_EQ(RunGabby({"-U", "-T"}), kExitPageUnanswered);
  EXPECT_EQ(CallerScriptText().substr(0, 19), "One txwo three four");
}

struct CircleCase {
  const char* name;
  enum { kSysopKey, kEsc, kCarrierLost } event;
};

class CircleTest : public CoSysopTest, public ::testing::WithParamInterface<CircleCase> {};

// A label with a jump to itself types nothing and waits for nothing; the
// simulated PC fails a run that spins.
TEST_P(CircleTest, AScriptGoingRoundInACircleStillHearsTheConsoleAndTheLine) {
  Install({kNameLine, "Hi", "[LOOP]", "[GOTO][LOOP]"});
  const uint64_t eventMs = kCoSysopStartMs + 5000;
  switch (GetParam().event) {
    case CircleCase::kSysopKey:
      pc.Key(eventMs, "x");
      pc.StopAt(eventMs + 1000);
      ASSERT_EQ(Run(), sim::SimulatedPc::kStopped);
      EXPECT_NE(pc.SentTextSince(eventMs).find(" SysOp: \x1b[1;33mSam Sysop"), std::string::npos);
      return;
    case CircleCase::kEsc: pc.Key(eventMs, "\x1b"); break;
    case CircleCase::kCarrierLost: pc.Carrier(eventMs, false); break;
  }
  EXPECT_EQ(Run(), kExitPageUnanswered);
  EXPECT_LT(pc.Now(), eventMs + 1000);
}

INSTANTIATE_TEST_SUITE_P(Events, CircleTest,
                         ::testing::Values(CircleCase{"SysopKey", CircleCase::kSysopKey},
                                           CircleCase{"Esc", CircleCase::kEsc},
                                           CircleCase{"CarrierLost", CircleCase::kCarrierLost}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the StoryBox -------------------------------------------------------------------------------

constexpr uint64_t kStoryStartMs = 1000;  // Alt-S in a sysop's chat
constexpr uint64_t kChatEndMs = 30000;    // Alt-X

const std::vector<std::string> kStory = {"[COSYSOP]Once upon a time.", "The end."};

struct StoryCase {
  const char* name;
  const char* callerTypes;  // 300 ms into the story, one key a second
  int exitCode;
  const char* callerSees;  // below the chat header, up to the closing banner
  uint64_t carrierLostMs = 0;
};

class StoryBoxTest : public BbsTest, public ::testing::WithParamInterface<StoryCase> {
 protected:
  int RunStory(const StoryCase& c) {
    pc.RandomNumbers({50});
    InstallBbs({"USERCOL=11", "SYSCOL=14", "STORYBOX=C:\\GABBY\\STORY.TXT"});
    pc.WriteFile("C:\\GABBY\\STORY.TXT", DosText(kStory));
    pc.ExtendedKey(kStoryStartMs, keys::kScanAltS);
    pc.CallerTypes(kStoryStartMs + 300, c.callerTypes, 1000);
    if (c.carrierLostMs != 0) pc.Carrier(c.carrierLostMs, false);
    pc.Type(20000, "ok", 100);
    pc.ExtendedKey(kChatEndMs, kScanAltX);
    return RunGabby({"-S"});
  }
};

TEST_P(StoryBoxTest, PlayedHaltedOrLeft) {
  const StoryCase& c = GetParam();
  EXPECT_EQ(RunStory(c), c.exitCode);
  const std::string text = pc.CallerSees().Text();
  const std::size_t at = text.find("SysOp: ");
  ASSERT_NE(at, std::string::npos);
  const std::size_t from = text.find('\n', at) + 1;
  EXPECT_EQ(text.substr(from, text.find("\n\n **** Chatmode Ends") - from), c.callerSees);
}

TEST_F(CoSysopTest, TheStoryIsNotLoggedAndTheChatGoesOnInTheSysopsColour) {
  pc.RandomNumbers({50});
  InstallBbs({"USERCOL=11", "SYSCOL=14", "STORYBOX=C:\\GABBY\\STORY.TXT"});
  pc.WriteFile("C:\\GABBY\\STORY.TXT", DosText(kStory));
  pc.Type(500, "hi ", 100);
  pc.ExtendedKey(kStoryStartMs, keys::kScanAltS);
  pc.Type(20000, "ok", 100);
  pc.ExtendedKey(kChatEndMs, kScanAltX);
  ASSERT_EQ(RunGabby({"-S"}), kExitNormal);
  const int row = CallerRowOf("hi Once upon");
  ASSERT_NE(row, 0);
  EXPECT_EQ(pc.CallerSees().Cell(4, row).PcColour(), 15);  // colour 10's sequence: bold white
  EXPECT_EQ(pc.CallerSees().Row(row + 2), "ok");
  EXPECT_EQ(pc.CallerSees().Cell(1, row + 2).PcColour(), 14);
  // The line the sysop had begun is logged before the story, which is not.
  EXPECT_EQ(Log(), ChatStarts("14:30:05") + " S> hi \r\nok\r\n" + LogClosed("14:30:35"));
}

INSTANTIATE_TEST_SUITE_P(
    Stories, StoryBoxTest,
    ::testing::Values(StoryCase{"ToItsEnd", "", 0, "\nOnce upon a time.\nThe end.\nok"},
                      StoryCase{"GoesOnAfterNo", "xn", 0,
                                "\nOnce Halt StoryBox (Y/n)N\nupon a time.\nThe end.\nok"},
                      StoryCase{"HaltedAfterYesAndNo", "xyn", 0,
                                "\nOnce Halt StoryBox (Y/n)YExit Chat to OPUS (Y/n)N\nok"},
                      StoryCase{"LeftWithEnterAndYes", "x\ry", 0,
                                "\nOnce Halt StoryBox (Y/n)Exit Chat to OPUS (Y/n)Y"},
                      StoryCase{"CallerLostAtTheQuestion", "x", 0, "\nOnce Halt StoryBox (Y/n)",
                                kStoryStartMs + 3000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gabby::testing
