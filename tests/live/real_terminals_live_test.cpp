// GABBY on the terminals and lines a sysop really has: terminal types the
// console does not know, 8-colour terminals, keys their descriptions lack,
// the wait for a caller and a hang-up on a line without modem lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <string>

#include "live/live_support.h"
#include "support/pty_pair.h"

namespace gabby::live {
namespace {

class RealTerminals : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(demo.Made()); }
  // gabby -s -t with nothing on the line, its terminal of the given type.
  void StartTestMode(const std::string& term, const std::string& window = "sysop") {
    tmux.Start(window,
               demo.Environment("null") + " TERM=" + Quote(term) + " " + GABBY_BINARY + " -s -t",
               demo.StatusFile());
  }
  bool Exited() const {
    return WaitUntil([&] { return demo.ExitStatus() >= 0; });
  }
  std::string CaptureColours(const std::string& window) const {
    return Shell(tmux.Base() + " capture-pane -e -p -t live:" + window + " 2>/dev/null");
  }
  // Each round of a table in a window of its own, the last one's status gone.
  void NextRound() { Shell("rm -f " + Quote(demo.StatusFile())); }

  DemoSystem demo;
  Tmux tmux;
};

TEST_F(RealTerminals, AnUnknownTerminalTypeStillGetsAConsole) {
  StartTestMode("no-such-terminal-type");
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited());
  EXPECT_EQ(demo.ExitStatus(), 0);
}

// No console at all: said at once, while the chat runs, and in the log.
TEST_F(RealTerminals, AConsoleThatCannotOpenIsSaidAtOnce) {
  const std::string err = demo.Dir() + "/stderr";
  tmux.Start("sysop",
             demo.Environment("null") + " GABBY_CONSOLE=/dev/null " + GABBY_BINARY + " -s -t 2>" +
                 Quote(err) + " & echo $! > " + Quote(demo.Dir() + "/pid") + "; wait $!",
             demo.StatusFile());
  ASSERT_TRUE(WaitUntil([&] { return demo.Log().find("Chat Starts") != std::string::npos; }))
      << demo.Log();
  EXPECT_NE(ReadText(err).find("no console for the sysop: /dev/null: not a terminal"),
            std::string::npos)
      << ReadText(err);
  EXPECT_NE(demo.Log().find("*** GABBY: no console for the sysop: /dev/null"), std::string::npos)
      << demo.Log();
  const int pid = std::atoi(ReadText(demo.Dir() + "/pid").c_str());
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  EXPECT_TRUE(Exited());
}

// The menu bar is yellow on blue: blue as a background colour on the screen,
// not only bold and reverse.
TEST_F(RealTerminals, EightColourTerminalsShowColours) {
  for (const std::string term : {"linux", "screen"}) {
    SCOPED_TRACE(term);
    StartTestMode(term, term);
    ASSERT_TRUE(tmux.WaitFor(term, "S)toryBox")) << tmux.Capture(term);
    const std::string screen = CaptureColours(term);
    EXPECT_NE(screen.find("44m"), std::string::npos) << screen;  // blue background
    EXPECT_NE(screen.find("33"), std::string::npos) << screen;   // yellow (bold brown)
    tmux.Keys(term, "M-x");
    ASSERT_TRUE(Exited());
    NextRound();
  }
}

TEST_F(RealTerminals, ShiftF1UnderScreenTypesItsMacro) {
  Shell("echo 'F11 shifted hello' >> " + Quote(demo.Dir() + "/GABBY/GABBY.CTL"));
  StartTestMode("screen");
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");
  tmux.Keys("sysop", "S-F1");
  EXPECT_TRUE(tmux.WaitFor("sysop", "shifted hello")) << tmux.Capture("sysop");
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited());
  EXPECT_NE(demo.Log().find("shifted hello"), std::string::npos) << demo.Log();
}

TEST_F(RealTerminals, TheSysopEndsTheWaitForACaller) {
  for (const std::string key : {"M-x", "Escape", "C-c"}) {
    SCOPED_TRACE(key);
    const int port = FreePort();
    const std::string window = "wait" + std::to_string(port);
    StartSysop(tmux, demo, "listen:" + std::to_string(port), window);
    ASSERT_TRUE(tmux.WaitFor(window, "Alt-X, Esc or Ctrl-C ends the wait")) << tmux.Capture(window);
    EXPECT_TRUE(tmux.Shows(window, "telnet localhost " + std::to_string(port)));
    tmux.Keys(window, key);
    ASSERT_TRUE(Exited()) << tmux.Capture(window);
    EXPECT_EQ(demo.ExitStatus(), 1);
    EXPECT_TRUE(tmux.WaitFor(window, "the sysop ended the wait for a caller"))
        << tmux.Capture(window);
    NextRound();
  }
}

// A serial line on a pty pair has no modem lines: Alt-A ends the call
// without modem commands to the caller.
TEST_F(RealTerminals, AbortOnAPtyLineSendsNoModemCommand) {
  testing::PtyPair pty;
  ASSERT_FALSE(pty.slave.empty());
  const int master = pty.master;
  const std::string& slave = pty.slave;
  StartSysop(tmux, demo, "serial:" + slave);
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");
  tmux.Keys("sysop", "M-a");
  ASSERT_TRUE(tmux.WaitFor("sysop", "Abort User: Sure"));
  tmux.Type("sysop", "y");
  ASSERT_TRUE(Exited()) << tmux.Capture("sysop");
  EXPECT_EQ(demo.ExitStatus(), 0);
  std::string seen;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) seen.append(buffer, n);
  EXPECT_NE(seen.find("Chatmode Ends"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("ATH0"), std::string::npos) << seen;
}

}  // namespace
}  // namespace gabby::live
