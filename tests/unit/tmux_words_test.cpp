// The words the tmux console hands on: the attach command a sysop's shell
// runs, the name it attaches by, the user names given to tmux's access list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/tmux_console.h"
#include "platform/linux/tmux_server.h"

namespace gabby {
namespace {

// What a shell makes of the words: each printed between brackets.
std::string ThroughTheShell(const std::vector<std::string>& words) {
  // The shell's printf repeats its format until the arguments run out, so each word gets its own
  // pair of brackets and an empty word still shows as [].
  std::string command = "printf '[%s]'";
  for (const std::string& word : words) command += " " + ShellWord(word);
  FILE* shell = popen(command.c_str(), "r");
  // This text matches no expected output, so a shell that cannot be started fails the test.
  if (shell == nullptr) return "no shell";
  std::string out;
  char buffer[256];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, shell)) > 0) out.append(buffer, n);
  pclose(shell);
  return out;
}

TEST(ShellWord, EveryWordComesBackFromTheShellAsItWas) {
  // Each word holds something a shell would act on if it were left bare: blanks, quotes, a line
  // end, a substitution, a tilde, a pattern or nothing at all.
  const std::vector<std::string> words = {
      "",
      "/tmp/gabby-console-ab12/console",
      "with blank",
      "it's",
      "a\nb; echo injected",
      "tab\there",
      "$(id)",
      "`id`",
      "~root",
      "a\rb",
      "\x01\x1b[2J",
      "*",
      "x=1",
      "-- -x",
  };
  std::string expected;
  for (const std::string& word : words) expected += "[" + word + "]";
  EXPECT_EQ(ThroughTheShell(words), expected);
}

TEST(ShellWord, OrdinaryWordsStayAsTheyAre) {
  for (const std::string word :
       {"/usr/local/bin/gabby", "/run/gabby/console", "1", "node_2-a", "gabby-node1-4711"}) {
    EXPECT_EQ(ShellWord(word), word);
  }
  // Without the quotes an empty word would vanish from the command and the later arguments would
  // move up.
  EXPECT_EQ(ShellWord(""), "''");
}

TEST(AttachName, TheNodeForItsOwnSessionElseTheSession) {
  // The short name is used only if the session is exactly "gabby-node" and the node; a suffix
  // makes it another session, which needs its full name.
  EXPECT_EQ(AttachName("1", "gabby-node1"), "1");
  EXPECT_EQ(AttachName("1", "gabby-node1-4711"), "gabby-node1-4711");
  EXPECT_EQ(AttachName("12", "gabby-node12"), "12");
}

TEST(PlausibleUserName, RefusesWhatTmuxWouldTakeForSomethingElse) {
  // A leading dash would read as an option and a semicolon can end a tmux command; blanks and
  // control characters are refused too. A dash, dot or underscore inside a name is fine.
  const struct {
    std::string name;
    bool plausible;
  } cases[] = {
      {"alice", true},
      {"bbs-sysop", true},
      {"j.smith", true},
      {"user_2", true},
      {"", false},
      {"-r", false},
      {"-", false},
      {"alice;", false},
      {"a;kill-server", false},
      {"al ice", false},
      {"al\tice", false},
      {"al\nice", false},
      {std::string("a\x7f"), false},
      {std::string("a\x01"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(PlausibleUserName(c.name), c.plausible) << c.name;
}

}  // namespace
}  // namespace gabby
