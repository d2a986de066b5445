// gabbyhelp's check of the co-sysop's scripts on the simulated PC: one small
// script per kind of finding, with the exact lines the check prints and
// whether it fails; and the check as the program runs it after the listing.
#include "gabbyhelp/script_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gabbyhelp/script_index_builder.h"
#include "hostkit/hostkit_state.h"
#include "platform/sim/simulated_pc.h"
#include "support/bbs_files.h"
#include "tools/host_files_writer.h"

namespace gabby::testing {
namespace {

constexpr const char* kHead = "[COSYSOPNAME]Robo Op";
constexpr const char* kTitle = "[GABNAME]Test";

// One row of the table: a script, the findings it must give and the verdict. The test compares
// whole lines, so changing a message's wording in the check means changing it here too.
struct CheckCase {
  const char* what;
  std::vector<std::string> lines;
  // The order counts, because the vector is compared as a whole. An empty vector means no findings
  // at all, not that the report is left uncompared.
  std::vector<std::string> report;  // without the typing time's line
  // A finding alone does not make a script fail: rows whose findings are all marked "note:" expect
  // false, and one finding without that mark is enough for true, as in "a leading part", which has
  // one of each.
  bool fails;
};

// Neighbouring string literals join into one string, so only a comma starts a new finding; losing
// one would merge two findings into a single line. Pauses wrap at 16 bits: 70000 - 65536 gives the
// 4464 ms of the report, and -1 becomes 65535. Labels are reported in capitals, so [grin] comes
// back as [GRIN].
const CheckCase kCases[] = {
    {"clean",
     {kHead, kTitle, "Hi [USER]![BELL]", "[QUESTION]Pizza?", "[REPLY][YES]Yum! [GOTO][LIKES]",
      "[REPLY][DEFAULT]Oh.", "[ENDQUESTION]", "[GOTO][DONE]", "[LIKES]", "Me too.", "[DONE]"},
     {},
     false},
    {"a label found nowhere",
     {kHead, kTitle, "[GOTO][SALAD]"},
     {"T:3: [GOTO][SALAD] finds no line holding SALAD: the door ends with error 6 in front of the "
      "caller; "
      "add the label line [SALAD]"},
     true},
    {"a label inside text",
     {kHead, kTitle, "Do you like pizza?", "[GOTO][PIZZA]", "[PIZZA]"},
     {"T:4: [GOTO][PIZZA] lands on line 3 (text), where PIZZA first stands, not on the label "
      "[PIZZA] of "
      "line 5; choose a label that stands nowhere else"},
     true},
    {"a label inside a question",
     {kHead, kTitle, "[QUESTION]Pizza?", "[REPLY][YES]Yes! [GOTO][PIZZA]", "[ENDQUESTION]",
      "[PIZZA]"},
     {"T:4: the reply's [GOTO][PIZZA] lands on line 3 (a question), where PIZZA first stands, not "
      "on the "
      "label [PIZZA] of line 6; choose a label that stands nowhere else"},
     true},
    {"a leading part",
     {kHead, kTitle, "[SYS] and [S] here"},
     {"T:3: [SYS] acts as [SYSOP] (it types the sysop's first name); write [SYSOP] for that, or a "
      "label "
      "that is not the start of a keyword's name",
      "T:3: note: [S] is a label nothing jumps to and does nothing; if it is meant as a keyword, "
      "check its "
      "spelling"},
     true},
    {"a label nothing jumps to",
     {kHead, kTitle, "[grin] ok"},
     {"T:3: note: [GRIN] is a label nothing jumps to and does nothing; if it is meant as a "
      "keyword, check "
      "its spelling"},
     false},
    {"a keyword left open",
     {kHead, kTitle, "Ring [bell"},
     {"T:3: note: [BELL has no \"]\" before the line's end, so it is typed as text (BELL); close "
      "it: [BELL]"},
     false},
    {"no end of the question",
     {kHead, kTitle, "[QUESTION]Pizza?", "[REPLY][YES]Yum.", "Bye."},
     {"T:3: no [ENDQUESTION] follows the replies of this question: a matching reply without a "
      "[GOTO] ends "
      "the door with error 6; end the replies with [ENDQUESTION]"},
     true},
    {"one end for two questions",
     {kHead, kTitle, "[QUESTION]Pizza?", "[REPLY][YES]Yum.", "[QUESTION]Salad?", "[REPLY][NO]Fine.",
      "[ENDQUESTION]"},
     {"T:3: the replies of this question are not followed by an [ENDQUESTION] before the next "
      "question "
      "(line 5): a matching reply skips to line 7; end the replies with [ENDQUESTION]"},
     true},
    // The search for a block's end passes over an [ENDQUESTION] right after
    // another word's "]!", and so does the check.
    {"an end the search passes over",
     {kHead, kTitle, "[WAIT]", "[REPLY][YES]Yes!", "Bye [USER]![ENDQUESTION]", "[REPLY][NO]No."},
     {"T:3: no [ENDQUESTION] follows the replies of this question: a matching reply without a "
      "[GOTO] ends "
      "the door with error 6; end the replies with [ENDQUESTION]"},
     true},
    {"a reply after DEFAULT",
     {kHead, kTitle, "[WAIT]", "[REPLY][DEFAULT]Hm.", "[REPLY][YES]Yes!", "[ENDQUESTION]"},
     {"T:5: this REPLY is never reached: the [REPLY][DEFAULT] of line 4 answers every answer "
      "first; put "
      "the DEFAULT reply last"},
     true},
    {"a reply outside a question",
     {kHead, kTitle, "[REPLY][YES]Yes!"},
     {"T:3: this REPLY stands outside a question block and compares the answer of an earlier "
      "question, if "
      "any; put it between a [QUESTION] and its [ENDQUESTION]"},
     true},
    {"pauses and colours",
     {kHead, kTitle, "[DELAY][abc][DELAY][-1][DELAY][70000][DELAY][900]",
      "[COLOR][16][COLOR][normal][COLOR][9]"},
     {"T:3: note: [DELAY][ABC] waits nothing; write the pause in milliseconds, as in [DELAY][1500]",
      "T:3: note: [DELAY][-1] waits 65535 ms; the longest pause is [DELAY][65535]",
      "T:3: note: [DELAY][70000] waits 4464 ms; the longest pause is [DELAY][65535]",
      "T:4: note: [COLOR][16] changes nothing; write a colour from [COLOR][1] to [COLOR][15], or "
      "[COLOR][NORMAL]"},
     false},
    {"a keyword without its word",
     {kHead, kTitle, "[DELAY] 500"},
     {"T:3: note: [DELAY] has no [word] right after it, so it does nothing and the character after "
      "it is "
      "shown; write [DELAY][word], with nothing between"},
     false},
    {"no name, no title",
     {"Robo Op", "Hello."},
     {"T:1: note: the first line is never typed, and the co-sysop bears COSYSOPNAME= of GABBY.CTL; "
      "start "
      "the script with [COSYSOPNAME]name",
      "T:1: note: no [GABNAME] line, so the script stays out of the function-key legend; add "
      "[GABNAME]title"},
     false},
};

// All cases share one simulated PC and one file name, each script taking the place of the one
// before. The "T" given to CheckReport is what the lines begin with, not a path, so the expected
// texts hold no directory.
TEST(ScriptCheckTest, EachKindOfFindingWithItsLinesAndWhetherItFails) {
  sim::SimulatedPc pc;
  for (const CheckCase& c : kCases) {
    pc.WriteFile("C:\\T.GAB", DosText(c.lines));
    // Declared outside the lambda so that the findings outlive the run and can be examined after
    // it.
    ScriptCheck check;
    pc.Run([&] { check = CheckScript("C:\\T.GAB", 400); });
    std::vector<std::string> report = CheckReport("T", check);
    // The report must hold at least the typing time, even for a clean script, and pop_back on an
    // empty vector is undefined. ASSERT leaves the whole test here, whereas the EXPECTs below let
    // the remaining cases run.
    ASSERT_FALSE(report.empty()) << c.what;
    report.pop_back();  // the typing time
    EXPECT_EQ(report, c.report) << c.what;
    EXPECT_EQ(HasProblem(check), c.fails) << c.what;
  }
}

// The estimate: each character at half the longest pause on average, a
// blank 100 ms more, a full stop about 550 ms, a doubled letter 80 ms, and
// the pauses the script asks for.
TEST(ScriptCheckTest, TheTypingTimeFollowsTheInterpretersPauses) {
  // At speed 401 the longest pause is 400 ms, so a character counts 200: "ab" gives 400, and "a b"
  // gives 3 * 200 + 100 = 700. In "aa." the second a counts 80 in place of 200. At speed 0 the x
  // adds nothing to the 1500 of the delay. In the question, at 1 ms a character, 2 stands for "Hi"
  // and 3 for "abc"; the shorter reply "a" is not added, since a caller gets only one of them.
  struct Case {
    std::vector<std::string> lines;
    int typeSpeed;
    uint32_t ms;
  } cases[] = {
      {{kHead, "ab"}, 401, 400},
      {{kHead, "a b"}, 401, 700},
      {{kHead, "aa."}, 401, 200 + 80 + 550},
      {{kHead, "[DELAY][1500]x"}, 0, 1500},
      {{kHead, "[QUESTION]Hi", "[REPLY][A]abc", "[REPLY][B]a", "[ENDQUESTION]"},
       3,
       (8 + 2) + (8 + 3)},
  };
  sim::SimulatedPc pc;
  for (const Case& c : cases) {
    pc.WriteFile("C:\\T.GAB", DosText(c.lines));
    ScriptCheck check;
    pc.Run([&] { check = CheckScript("C:\\T.GAB", c.typeSpeed); });
    EXPECT_EQ(check.typingMs, c.ms) << c.lines[1];
  }
}

// After the listing and GABBY.DAT: the scripts of the language, or the
// files named after the option, with the exit code of the findings.
TEST(ScriptCheckTest, GabbyHelpChecksAfterTheListing) {
  sim::SimulatedPc pc;
  pc.SetEnv("GABBY", "C:\\GABBY");
  // PRMPATH must name the parameter file written next, and TYPESPEED=0 comes back in the heading
  // that is looked for on the screen below.
  pc.WriteFile("C:\\GABBY\\GABBY.CTL", DosText({"PRMPATH=C:\\BBS\\OPUS.PRM", "TYPESPEED=0"}));
  pc.WriteFile("C:\\BBS\\OPUS.PRM", tools::BuildParameterFile(DefaultParameters()));
  tools::UserSpec sysop;
  sysop.name = "Sam Sysop";
  sysop.language = 1;
  pc.WriteFile("C:\\BBS\\USER.DAT", tools::BuildUserFile({sysop}));
  pc.WriteFile("C:\\GABBY\\COSYS101.GAB", DosText({kHead, "[GABNAME]Fine", "Hi."}));
  // The jump fails only because no other line holds an X; a title with that letter in it would
  // give a different finding.
  pc.WriteFile("C:\\DRAFT.GAB", DosText({kHead, "[GABNAME]Draft", "[GOTO][X]"}));
  // The three runs share one process and one PC, so module state and report lines are cleared
  // first; otherwise a run would see the options and lines of the one before. Files and screen
  // text stay, so GABBY.DAT can be read after a later run.
  const auto run = [&](std::vector<std::string> arguments) {
    ResetHostKitState();
    ResetGabbyHelpState();
    pc.reportLines.clear();
    pc.Arguments(std::move(arguments));
    return pc.Run([] { BuildScriptIndex(); });
  };

  EXPECT_EQ(run({"--Check"}), 0);
  EXPECT_EQ(pc.reportLines,
            (std::vector<std::string>{
                "COSYS101.GAB: types for about 1 s, the caller's answers not counted",
                "Nothing would go wrong for a caller"}));
  // The heading directly after the "Writing" line shows that the check starts only once GABBY.DAT
  // has been dealt with.
  EXPECT_NE(
      pc.SysopText().find("Writing C:\\GABBY\\Gabby.Dat\n\nChecking the scripts (TYPESPEED=0)"),
      std::string::npos)
      << pc.SysopText();

  // A file named after the option is checked in place of the language's scripts: COSYS101.GAB is
  // missing from these lines. It is reported under the path as typed, and its one problem turns
  // the exit code to 1.
  EXPECT_EQ(run({"-K", "C:\\DRAFT.GAB", "-L1"}), 1);
  EXPECT_EQ(pc.reportLines,
            (std::vector<std::string>{
                "C:\\DRAFT.GAB:3: [GOTO][X] finds no line holding X: the door ends with error 6 in "
                "front of "
                "the caller; add the label line [X]",
                "C:\\DRAFT.GAB: types for about 0 s, the caller's answers not counted",
                "1 script would go wrong for a caller"}));
  // The draft was checked but did not enter the index, which still lists only the script in the
  // GABBY directory.
  EXPECT_EQ(pc.ReadFile("C:\\GABBY\\GABBY.DAT"), "1 Fine\r\n");

  // Without the option there is no check, so nothing is reported and the code stays 0.
  EXPECT_EQ(run({}), 0);
  EXPECT_TRUE(pc.reportLines.empty());
}

}  // namespace
}  // namespace gabby::testing
