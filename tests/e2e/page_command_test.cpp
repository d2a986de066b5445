// The page's message to a sysop elsewhere and the console offered for
// attaching: what the program is started with, that the page never waits
// for it, and what the sysop is told when it cannot be started.
#include "cosysop/page_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "session/session_end.h"
#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

// Plays whole pages on the simulated PC, which records the side program and the console offer so
// that the tests can inspect them afterwards. Lines of GABBY.CTL go in through InstallBbs, keys
// are scheduled by the millisecond, and RunGabby plays the session to its end. The last test calls
// SplitCommandWords directly, the step that turns a command line into arguments.
constexpr uint64_t kRoundMs = 8 * 110 + 710;

// The equals sign is part of the comparison, so a longer name with the same beginning does not
// match. The fallback text keeps a missing variable apart from an empty one.
std::string EnvironmentValue(const SideProgram& program, const std::string& name) {
  for (const std::string& entry : program.environment) {
    if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
  }
  return "(missing)";
}

class PageCommandTest : public BbsTest {
 protected:
  // A yell the sysop answers in the second round, then ends with Alt-X.
  int AnsweredPage(const std::vector<std::string>& ctl,
                   const tools::UserSpec& caller = DefaultCaller()) {
    InstallBbs(ctl, caller);
    // A round lasts 8 * 110 + 710 = 1590 ms, so the blank arrives at 1790, 200 ms into the second
    // round, and Alt-X at 4770.
    pc.Key(kRoundMs + 200, " ");
    pc.ExtendedKey(3 * kRoundMs, keys::kScanAltX);
    return RunGabby({"-U"});
  }
};

TEST_F(PageCommandTest, RunsOnceAsThePageStartsWithThePageInItsEnvironment) {
  pc.AttachCommandIs("gabby --attach 1");
  EXPECT_EQ(AnsweredPage({"HOUR14 Back at three",
                          "PAGECOMMAND=notify-send \"GABBY page\" -u critical", "PAGETIMEOUT=5"}),
            kExitNormal);
  // Has to stop the test when it fails, because the next line takes the first element.
  ASSERT_EQ(pc.SideRuns().size(), 1u);
  const sim::SideRun& run = pc.SideRuns()[0];
  EXPECT_LT(run.ms, 100u) << "started as the page starts";
  // The quotes hold "GABBY page" together as one argument and are themselves dropped.
  EXPECT_EQ(run.program.arguments,
            (std::vector<std::string>{"notify-send", "GABBY page", "-u", "critical"}));
  EXPECT_EQ(EnvironmentValue(run.program, "GABBY_CALLER"), "JOHN SMITH");
  EXPECT_EQ(EnvironmentValue(run.program, "GABBY_NODE"), "1");
  EXPECT_EQ(EnvironmentValue(run.program, "GABBY_SYSOP"), "Sam Sysop");
  EXPECT_EQ(EnvironmentValue(run.program, "GABBY_SCHEDULE"), "Back at three");
  EXPECT_EQ(EnvironmentValue(run.program, "GABBY_ATTACH"), "gabby --attach 1");
  EXPECT_EQ(run.program.outputPath, "C:\\GABBY\\PAGECMD.LOG");
  // PAGETIMEOUT= is in seconds, the limit in milliseconds: 5 becomes 5000.
  EXPECT_EQ(run.program.limitMs, 5000u);
  EXPECT_NE(Log().find("*** Chat Starts"), std::string::npos) << "the page went on to the chat";
}

// The caller's name is outside input: it reaches the program as a value of
// its environment, never as part of what is run.
TEST_F(PageCommandTest, AHostileCallerNameIsPlainText) {
  tools::UserSpec caller = DefaultCaller();
  caller.name = "$(reboot); \"x";
  AnsweredPage({"PAGECOMMAND=/usr/bin/logger -t gabby"}, caller);
  ASSERT_EQ(pc.SideRuns().size(), 1u);
  const SideProgram& program = pc.SideRuns()[0].program;
  EXPECT_EQ(EnvironmentValue(program, "GABBY_CALLER"), "$(reboot); \"x");
  // The arguments are exactly the words of PAGECOMMAND=; nothing from the name was added or split
  // off.
  EXPECT_EQ(program.arguments, (std::vector<std::string>{"/usr/bin/logger", "-t", "gabby"}));
}

TEST_F(PageCommandTest, OneThatCannotStartIsLoggedAndThePageGoesOn) {
  pc.SideProgramCannotStart("no-such-notifier: No such file or directory");
  InstallBbs({"PAGECOMMAND=no-such-notifier"});
  EXPECT_EQ(RunGabby({"-U"}), kExitPageUnanswered);
  // The failed attempt is recorded too, so 1 means it was tried once and not again in later
  // rounds.
  EXPECT_EQ(pc.SideRuns().size(), 1u);
  EXPECT_NE(Log().find("*** GABBY: the page command did not start: no-such-notifier: No such file "
                       "or directory ***"),
            std::string::npos)
      << Log();
  const std::string sent = pc.SentText();
  // Each round sends the caller one bell, so the count shows that the failed start cut no round
  // short.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), '\a'), kPageRounds) << "every round of the page";
}

TEST_F(PageCommandTest, NoneWithoutTheKeyNorForTheSysopsOwnChat) {
  AnsweredPage({});
  EXPECT_TRUE(pc.SideRuns().empty());
  InstallBbs({"PAGECOMMAND=notify-send x"});
  // Ends the sysop's own chat after half a second. The command is configured this time, so only
  // the kind of session keeps it from running.
  pc.ExtendedKey(500, keys::kScanAltX);
  RunGabby({"-S"});
  EXPECT_TRUE(pc.SideRuns().empty());
}

// CONSOLEUSERS= may separate names by commas, blanks or several of them, and no empty name
// results.
TEST_F(PageCommandTest, TheConsoleOfferNamesTheNodeTheCallerAndTheUsers) {
  AnsweredPage({"CONSOLE=tmux", "CONSOLEUSERS=sysop, helper  night"});
  const AttachableConsole& offer = pc.OfferedConsole();
  EXPECT_TRUE(offer.wanted);
  EXPECT_EQ(offer.node, "1");
  EXPECT_EQ(offer.caller, "JOHN SMITH");
  EXPECT_EQ(offer.activity, "paging");
  EXPECT_EQ(offer.allowedUsers, (std::vector<std::string>{"sysop", "helper", "night"}));
}

// An empty pair of quotes still makes a word, and an unclosed quote runs to the end of the text.
// Characters that mean something to a shell, such as $( and the semicolon, stay ordinary parts of
// a word.
TEST(SplitCommandWords, BlanksPartWordsAndQuotesKeepThem) {
  const struct {
    const char* value;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"notify-send", {"notify-send"}},
      {"  mail  -s  page   sysop@example.org ", {"mail", "-s", "page", "sysop@example.org"}},
      {"curl -d \"A caller yells\" https://ntfy.sh/x",
       {"curl", "-d", "A caller yells", "https://ntfy.sh/x"}},
      {"a \"\" b", {"a", "", "b"}},
      {"say \"unclosed quote", {"say", "unclosed quote"}},
      {"$(reboot); x", {"$(reboot);", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandWords(c.value), c.words) << c.value;
}

}  // namespace
}  // namespace gabby::testing
