// The sysop's tools for real: the shell on the sysop's terminal, a file
// sent to a telnet caller, the telephone menu on a network line and ATD on
// a serial line (a pty pair: it has no modem lines, so DTR and carrier are
// the simulated PC's to show).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "live/live_support.h"
#include "support/pty_pair.h"

namespace gabby::live {
namespace {

// Runs gabby -s in a tmux pane while the test itself holds the other end of the line, a raw
// loopback socket or the master of a pty pair, so the exact bytes sent can be compared and not
// what a terminal made of them. Tests with a caller begin with StartWithCaller, which waits until
// the chat is up at both ends; then keys go to the pane, and the pane, the line or the log shows
// the result. Received bytes pile up in one string, so a search from its start also finds earlier
// output.
class ToolsLive : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(demo.Made()); }
  ~ToolsLive() override {
    if (caller >= 0) close(caller);
  }

  // gabby -s in the "sysop" window, the caller on a raw loopback socket.
  void StartWithCaller(const std::string& extraEnvironment = "") {
    const int port = FreePort();
    // Spelled out instead of using StartSysop, which has no place for extra environment entries in
    // front of the binary.
    tmux.Start("sysop",
               demo.Environment("listen:" + std::to_string(port)) + " " + extraEnvironment + " " +
                   GABBY_BINARY + " -s",
               demo.StatusFile());
    ASSERT_TRUE(tmux.WaitFor("sysop", "Waiting for a caller")) << tmux.Capture("sysop");
    caller = ConnectLoopback(port);
    ASSERT_GE(caller, 0);
    ASSERT_TRUE(ReadUntil(caller, "SysOp: ", fromGabby));
    ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");
  }
  bool Exited() const {
    return WaitUntil([&] { return demo.ExitStatus() >= 0; });
  }

  // The order matters at the end: members are destroyed in reverse, so tmux kills its server
  // before demo removes the directory.
  DemoSystem demo;
  Tmux tmux;
  // Stays -1 in a test that never connects, and the destructor then closes nothing.
  int caller = -1;
  std::string fromGabby;
};

TEST_F(ToolsLive, TheShellRunsOnTheSysopsTerminalAndTheChatComesBack) {
  StartWithCaller("COMSPEC=/bin/sh");
  // Typed without Enter; finding it again after the shell shows that the chat's screen was
  // restored and not begun anew.
  tmux.Type("sysop", "before the shell");
  ASSERT_TRUE(tmux.WaitFor("sysop", "before the shell"));
  tmux.Keys("sysop", "M-f");
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)hell"));
  tmux.Keys("sysop", "M-s");
  ASSERT_TRUE(tmux.WaitFor("sysop", "Type EXIT to return to GABBY ...")) << tmux.Capture("sysop");
  ASSERT_TRUE(ReadUntil(caller, "Please stand by ... SysOp now in the DOSSHELL ...", fromGabby));
  // tmux reports 0 while the pane shows its normal screen, so the chat has left the alternate one
  // to the shell; the newline is from display -p.
  EXPECT_EQ(tmux.Format("sysop", "#{alternate_on}"), "0\n");
  tmux.Type("sysop", "echo hi from the; echo shell");
  tmux.Keys("sysop", "Enter");
  // The typed command holds "hi from the; echo shell" on one line, so the text with a line break
  // between can only be the shell's output.
  ASSERT_TRUE(tmux.WaitFor("sysop", "hi from the\nshell")) << tmux.Capture("sysop");
  tmux.Keys("sysop", "C-c");  // the shell's, not the chat's
  tmux.Type("sysop", "exit");
  tmux.Keys("sysop", "Enter");

  ASSERT_TRUE(tmux.WaitFor("sysop", "S)hell     ASCII D)ownload")) << tmux.Capture("sysop");
  EXPECT_TRUE(tmux.Shows("sysop", "before the shell")) << tmux.Capture("sysop");
  EXPECT_EQ(tmux.Format("sysop", "#{alternate_on}"), "1\n");
  ASSERT_TRUE(ReadUntil(caller, "Ok, the SysOp is back now ...\a", fromGabby));
  // ReadUntil looked only for the last message; this checks that the question came straight before
  // it, with nothing in between.
  EXPECT_NE(fromGabby.find("\aStill online? ... \aOk, the SysOp is back now ...\a"),
            std::string::npos);
  // Still the chat: a typed line reaches the caller.
  tmux.Type("sysop", "back again");
  ASSERT_TRUE(ReadUntil(caller, "back again", fromGabby));
  // Below 0 means the status file is still empty: the end of the shell did not end gabby.
  EXPECT_LT(demo.ExitStatus(), 0);
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited());
  EXPECT_EQ(demo.ExitStatus(), 0);
}

TEST_F(ToolsLive, AShellThatCannotStartIsShownToTheSysopOnly) {
  StartWithCaller("COMSPEC=/nonexistent/sh");
  tmux.Keys("sysop", "M-f");
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)hell"));
  tmux.Keys("sysop", "M-s");
  ASSERT_TRUE(tmux.WaitFor(
      "sysop", "*** The shell did not start: /nonexistent/sh: No such file or directory"))
      << tmux.Capture("sysop");
  // Waiting for the return message first gives the check for "nonexistent" below everything sent
  // up to that point to search.
  ASSERT_TRUE(ReadUntil(caller, "Ok, the SysOp is back now ...\a", fromGabby));
  EXPECT_NE(fromGabby.find("Please stand by ... SysOp now in the DOSSHELL ..."), std::string::npos);
  EXPECT_EQ(fromGabby.find("nonexistent"), std::string::npos);
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited());
}

TEST_F(ToolsLive, AFileOfAFewHundredLinesArrivesWhole) {
  std::string lines;
  for (int i = 0; i < 400; ++i) lines += "line " + std::to_string(i) + " of the news\r\n";
  const std::string path = demo.Dir() + "/NEWS.TXT";
  std::ofstream(path, std::ios::binary) << lines;
  StartWithCaller();
  tmux.Keys("sysop", "M-f");
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)hell"));
  tmux.Keys("sysop", "M-d");
  ASSERT_TRUE(tmux.WaitFor("sysop", "Enter the DOWNLoad-Filename:"));
  tmux.Type("sysop", path);
  tmux.Keys("sysop", "Enter");
  ASSERT_TRUE(ReadUntil(caller, "line 399 of the news\r\n", fromGabby));
  // One search for the colour code and all 400 lines as a single run: a byte missing, doubled or
  // slipped in between makes it fail.
  EXPECT_NE(fromGabby.find("\x1b[0;36m" + lines), std::string::npos);
  ASSERT_TRUE(tmux.WaitFor("sysop", "line 399 of the news")) << tmux.Capture("sysop");
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited());
  EXPECT_NE(demo.Log().find("*** DOWNLoading: " + path + " ***"), std::string::npos);
}

TEST_F(ToolsLive, VoiceOnATelnetLineLeavesTheCallerConnected) {
  StartWithCaller();
  tmux.Keys("sysop", "M-t");
  ASSERT_TRUE(tmux.WaitFor("sysop", "Jump to V)oice"));
  // Marks where the output after Alt-V begins, so the search for PHONE skips what was read
  // earlier.
  const std::size_t before = fromGabby.size();
  tmux.Keys("sysop", "M-v");
  ASSERT_TRUE(tmux.WaitFor("sysop", "VOICE needs a modem line")) << tmux.Capture("sysop");
  const std::string words = "still here\r";
  ASSERT_EQ(write(caller, words.data(), words.size()), static_cast<ssize_t>(words.size()));
  ASSERT_TRUE(tmux.WaitFor("sysop", "still here"));
  // The echo comes after whatever Alt-V sent down the line, so once it is read the check for PHONE
  // has those bytes too.
  ASSERT_TRUE(ReadUntil(caller, "still here", fromGabby));
  EXPECT_EQ(fromGabby.find("PHONE", before), std::string::npos);
  EXPECT_LT(demo.ExitStatus(), 0);
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited());
  EXPECT_EQ(demo.ExitStatus(), 0);
}

// The modem line on a pty pair whose master plays the modem.
TEST_F(ToolsLive, TheReturnFromVoiceSendsAtdOnASerialLine) {
  testing::PtyPair pty;
  ASSERT_FALSE(pty.slave.empty());
  const int master = pty.master;
  const std::string& slave = pty.slave;
  StartSysop(tmux, demo, "serial:" + slave);
  // A string of its own, since the bytes come from the pty master and the fixture's caller stays
  // unconnected.
  std::string seen;
  ASSERT_TRUE(ReadUntil(master, "SysOp: ", seen));
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");
  tmux.Keys("sysop", "M-t");
  ASSERT_TRUE(tmux.WaitFor("sysop", "Jump to V)oice"));
  tmux.Keys("sysop", "M-r");
  ASSERT_TRUE(tmux.WaitFor("sysop", "hangup your PHONE after CONNECT ..."))
      << tmux.Capture("sysop");
  // A pty has no carrier line: it counts as there, so the chat is back at
  // once.
  ASSERT_TRUE(ReadUntil(master, "**** Connection reactivated ****", seen)) << seen;
  // ATD, its carriage return, the colour code and the message must be adjacent: nothing else may
  // go to the modem in between.
  EXPECT_NE(seen.find("ATD\r\x1b[0;32m**** Connection reactivated ****"), std::string::npos);
  ASSERT_TRUE(tmux.WaitFor("sysop", "**** Connection reactivated ****"));
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited());
  EXPECT_EQ(demo.ExitStatus(), 0);
  // The search stops at "at " because the rest of the log line varies from run to run.
  EXPECT_NE(demo.Log().find("*** Return to CHAT from VOICE at "), std::string::npos);
}

}  // namespace
}  // namespace gabby::live
