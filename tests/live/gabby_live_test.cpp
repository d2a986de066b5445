// GABBY for real: in a terminal, with a telnet caller, on a socket and on a
// terminal line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "live/live_support.h"
#include "support/pty_pair.h"

namespace gabby::live {
namespace {

// Runs the gabby binary against a demo system and judges it from outside: by what tmux windows
// show, by its log, its exit status and the terminal state it leaves behind. A test starts the
// program, waits for a text that proves it has reached the wanted state, then lets a caller act
// through telnet, a bare socket or a pty. Waiting before acting matters, since program and test
// run side by side and a key sent too early could land in another state. The exit status and the
// closing log lines are read once the program has ended. GabbyLivePage builds on this fixture for
// calls that page the sysop.
class GabbyLive : public ::testing::Test {
 protected:
  // gabby -s in the "sysop" window on a listening line; returns the port.
  void SetUp() override { ASSERT_TRUE(demo.Made()); }

  // The port is picked here and handed to the program in its line setting, so the caller must
  // connect to the returned number. extraArgs goes into the command line as it stands, without
  // quoting.
  int StartSysopSession(const std::string& extraArgs = "") {
    const int port = FreePort();
    tmux.Start("sysop",
               demo.Environment("listen:" + std::to_string(port)) + " " + GABBY_BINARY + " -s " +
                   extraArgs,
               demo.StatusFile());
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // int does not allow. After a failure here the test still runs on to its own waits.
    EXPECT_TRUE(tmux.WaitFor("sysop", "Waiting for a caller")) << tmux.Capture("sysop");
    return port;
  }
  // A negative status stands for a program that has not ended yet. Any status from 0 up counts as
  // ended, so tests that care about the value compare it afterwards.
  bool Exited() const {
    return WaitUntil([&] { return demo.ExitStatus() >= 0; });
  }

  DemoSystem demo;
  Tmux tmux;
};

TEST_F(GabbyLive, ATelnetCallerAndTheSysopChatOnBothScreens) {
  const int port = StartSysopSession();
  StartTelnetCaller(tmux, demo, port);
  ASSERT_TRUE(tmux.WaitFor("caller", "Chatmode starts")) << tmux.Capture("caller");
  // Both ends must be in the chat before anyone types: the caller has seen the opening text and
  // the sysop's console is drawn.
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");

  tmux.Type("caller", "hello sysop");
  tmux.Keys("caller", "Enter");
  ASSERT_TRUE(tmux.WaitFor("sysop", "hello sysop")) << tmux.Capture("sysop");
  tmux.Type("sysop", "hi caller");
  tmux.Keys("sysop", "Enter");
  ASSERT_TRUE(tmux.WaitFor("caller", "hi caller")) << tmux.Capture("caller");

  // Character mode without local echo: each line shows once on the caller's
  // screen.
  const std::string caller = tmux.Capture("caller");
  // The first and the last match at one position mean a single appearance. If both the telnet
  // client and the door echoed the line, the two positions would differ.
  EXPECT_EQ(caller.find("hello sysop"), caller.rfind("hello sysop")) << caller;

  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited()) << tmux.Capture("sysop");
  EXPECT_EQ(demo.ExitStatus(), 0);
  // The caller's window may lag behind the program's end, so this text is waited for rather than
  // looked up once.
  EXPECT_TRUE(tmux.WaitFor("caller", "Chatmode Ends"));
  EXPECT_NE(demo.Log().find("hello sysop"), std::string::npos);
  EXPECT_NE(demo.Log().find(" S> hi caller"), std::string::npos);
}

// The sysop's window shrinks and grows while the chat sits idle: the
// console is drawn again at each size.
TEST_F(GabbyLive, TheConsoleFollowsTheSizeOfTheSysopsWindow) {
  const int port = StartSysopSession();
  // The telnet client gets a status file of its own, so its exit cannot be mistaken for the status
  // that Exited() reads.
  tmux.Start("caller", "telnet 127.0.0.1 " + std::to_string(port), demo.Dir() + "/telnet-status");
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");
  const std::string resize = tmux.Base() + " resize-window -t live:sysop";
  // 60x20 is below 80x25 in both directions. No key is pressed between the sizes, so what changes
  // on the screen comes from the resize alone.
  Shell(resize + " -x 60 -y 20");
  EXPECT_TRUE(tmux.WaitFor("sysop", "GABBY needs a terminal of 80x25")) << tmux.Capture("sysop");
  Shell(resize + " -x 100 -y 30");
  EXPECT_TRUE(WaitUntil([&] { return !tmux.Shows("sysop", "GABBY needs a terminal"); }))
      << tmux.Capture("sysop");
  // The notice being gone is not enough, as a blank screen would pass that too; the status text
  // has to be back.
  EXPECT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");
  tmux.Keys("sysop", "M-x");
  EXPECT_TRUE(Exited()) << tmux.Capture("sysop");
}

// The stock telnet client in a terminal: its Backspace (DEL) erases on both
// screens and in the log, and Alt-C really clears the caller's screen (an
// xterm-style terminal takes a bare form feed for a line feed).
TEST_F(GabbyLive, TheCallersBackspaceErasesAndAltCClearsTheCallersScreen) {
  const int port = StartSysopSession();
  StartTelnetCaller(tmux, demo, port);
  ASSERT_TRUE(tmux.WaitFor("caller", "Chatmode starts")) << tmux.Capture("caller");
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");

  tmux.Type("caller", "helpx");
  // Two erasures turn "helpx" into "hel", and "lo there" then completes it to "hello there". One
  // lost or doubled Backspace would give another line.
  tmux.Keys("caller", "BSpace BSpace");
  tmux.Type("caller", "lo there");
  tmux.Keys("caller", "Enter");
  ASSERT_TRUE(tmux.WaitFor("sysop", "hello there")) << tmux.Capture("sysop");
  EXPECT_TRUE(tmux.WaitFor("caller", "hello there")) << tmux.Capture("caller");

  tmux.Keys("sysop", "M-c");
  EXPECT_TRUE(WaitUntil([&] { return !tmux.Shows("caller", "hello there"); }))
      << tmux.Capture("caller");
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited()) << tmux.Capture("sysop");
  const std::string log = demo.Log();
  // The \r\n right after the text shows that the logged line ends there, with no leftovers of the
  // erased letters.
  EXPECT_NE(log.find(" U> hello there\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("helpx"), std::string::npos) << log;
}

// A yell: gabby -u pages the sysop; the telnet caller's bytes are kept in a
// file too, so the BELs can be seen.
class GabbyLivePage : public GabbyLive {
 protected:
  void StartYell(const std::string& extraArgs = "") {
    // Without the demo's HOUR lines the page ends on the default apology.
    const std::string ctl = demo.Dir() + "/GABBY/GABBY.CTL";
    // The control file has to be changed before the program is started below.
    Shell("sed -i '/^HOUR/d' " + Quote(ctl));
    const int port = FreePort();
    tmux.Start("sysop",
               demo.Environment("listen:" + std::to_string(port)) + " " + GABBY_BINARY + " -u " +
                   extraArgs,
               demo.StatusFile());
    ASSERT_TRUE(tmux.WaitFor("sysop", "Waiting for a caller")) << tmux.Capture("sysop");
    // tee passes the bytes on to the window while it writes the file, so a test can check the
    // screen and the raw stream of the same call.
    tmux.Start("caller", "telnet 127.0.0.1 " + std::to_string(port) + " | tee " + Quote(Raw()),
               demo.Dir() + "/telnet-status");
  }
  std::string Raw() const { return demo.Dir() + "/caller-bytes"; }
};

TEST_F(GabbyLivePage, AYellAnsweredByTheSysop) {
  StartYell();
  ASSERT_TRUE(tmux.WaitFor("caller", "Yell!")) << tmux.Capture("caller");
  ASSERT_TRUE(tmux.WaitFor("sysop", "John Smith wishes to talk to Demo Sysop!"))
      << tmux.Capture("sysop");
  EXPECT_TRUE(tmux.Shows("sysop", "Press any key to start Chat!"));
  // A screen capture holds no BEL, so the sound is looked for in the raw bytes, directly before
  // the word it belongs to.
  EXPECT_TRUE(WaitUntil([&] { return ReadText(Raw()).find("\aYell! ") != std::string::npos; }));

  tmux.Type("sysop", "x");
  ASSERT_TRUE(tmux.WaitFor("caller", "Chatmode starts")) << tmux.Capture("caller");
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");
  tmux.Type("caller", "thanks for answering");
  tmux.Keys("caller", "Enter");
  ASSERT_TRUE(tmux.WaitFor("sysop", "thanks for answering")) << tmux.Capture("sysop");
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited()) << tmux.Capture("sysop");
  EXPECT_EQ(demo.ExitStatus(), 0);
}

// F1 at the page hands the caller to the demo's greeting script; it types
// with its pauses, asks, branches on the answer, and the sysop's key takes
// the chat over.
TEST_F(GabbyLivePage, TheCoSysopTalksUntilTheSysopTakesOver) {
  // Done ahead of StartYell(), which launches the program that works with this file.
  Shell("sed -i 's/^TYPESPEED=.*/TYPESPEED=60/' " + Quote(demo.Dir() + "/GABBY/GABBY.CTL"));
  StartYell();
  ASSERT_TRUE(tmux.WaitFor("caller", "Yell!")) << tmux.Capture("caller");
  tmux.Keys("sysop", "F1");
  ASSERT_TRUE(tmux.WaitFor("caller", "SysOp: Gabby the Co-Sysop")) << tmux.Capture("caller");
  ASSERT_TRUE(tmux.WaitFor("sysop", "Cosysop 'COSYS101.GAB' is answering now"))
      << tmux.Capture("sysop");
  ASSERT_TRUE(tmux.WaitFor("caller", "Is this your first call here?")) << tmux.Capture("caller");
  EXPECT_TRUE(tmux.Shows("caller", "Hello John! This is Gabby, the co-sysop of this board."));
  // The co-sysop drops what the caller typed ahead of the question: answer
  // as a person would, after reading it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  tmux.Type("caller", "yes");
  tmux.Keys("caller", "Enter");
  ASSERT_TRUE(tmux.WaitFor("caller", "Welcome aboard!")) << tmux.Capture("caller");
  // Waiting for this text puts the sysop's key in the middle of the script. The later check that
  // "Have a nice day" is missing then shows that the script was cut off and did not run to its
  // end.
  ASSERT_TRUE(tmux.WaitFor("caller", "The files")) << tmux.Capture("caller");

  tmux.Type("sysop", "x");
  ASSERT_TRUE(tmux.WaitFor("caller", "SysOp: Demo Sysop")) << tmux.Capture("caller");
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");
  EXPECT_FALSE(tmux.Shows("caller", "Have a nice day"));
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited()) << tmux.Capture("sysop");
  EXPECT_EQ(demo.ExitStatus(), 0);
  const std::string log = demo.Log();
  EXPECT_NE(log.find(" U> yes"), std::string::npos) << log;
  EXPECT_NE(log.find("Welcome aboard!"), std::string::npos) << log;
  // The key that takes the chat over is not swallowed: it counts as the first text the sysop typed
  // and is logged as such.
  EXPECT_NE(log.find(" S> x"), std::string::npos) << log;
}

TEST_F(GabbyLivePage, AYellNobodyAnswersEndsWithExitCodeTen) {
  StartYell();
  ASSERT_TRUE(tmux.WaitFor("caller", "Yell!")) << tmux.Capture("caller");
  // Ten rounds of about 1.6 s.
  ASSERT_TRUE(WaitUntil([&] { return demo.ExitStatus() >= 0; }, std::chrono::seconds(40)))
      << tmux.Capture("sysop");
  EXPECT_EQ(demo.ExitStatus(), 10);
  EXPECT_TRUE(tmux.WaitFor("caller", "Sorry John, there is no answer ..."))
      << tmux.Capture("caller");
  // Read after the apology has reached the screen: the yells came through tee before it, so they
  // are in the file by now.
  const std::string raw = ReadText(Raw());
  std::size_t yells = 0;
  // Each search starts one byte after the last match, so no yell is counted twice. The BEL is part
  // of the pattern, so a yell without its sound would be missing from the ten.
  for (std::size_t at = raw.find("\aYell! "); at != std::string::npos;
       at = raw.find("\aYell! ", at + 1)) {
    ++yells;
  }
  EXPECT_EQ(yells, 10u);
  EXPECT_EQ(tmux.Format("sysop", "#{alternate_on}"), "0\n");
}

TEST_F(GabbyLive, SigtermDuringThePageEndsItOrderly) {
  // The program runs in the background so that $! gives its process id for the signal. The wait
  // makes its exit status that of the whole command, which is what the status file is there to
  // record.
  tmux.Start("sysop",
             demo.Environment("null") + " " + GABBY_BINARY + " -u -t & echo $! > " +
                 Quote(demo.Dir() + "/pid") + "; wait $!",
             demo.StatusFile());
  ASSERT_TRUE(tmux.WaitFor("sysop", "Press any key to start Chat!")) << tmux.Capture("sysop");
  const int pid = std::atoi(ReadText(demo.Dir() + "/pid").c_str());
  // atoi gives 0 for text without a number, and kill() with 0 would signal the test's own process
  // group.
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  ASSERT_TRUE(Exited()) << tmux.Capture("sysop");
  // A page cut short by the signal gives the same exit code as a yell that nobody answers.
  EXPECT_EQ(demo.ExitStatus(), 10);
  EXPECT_EQ(tmux.Format("sysop", "#{alternate_on}"), "0\n");
  EXPECT_TRUE(tmux.Shows("sysop", "Chatmode Ends")) << tmux.Capture("sysop");
}

TEST_F(GabbyLive, TheCallersEscapeSequencesShowAsGlyphsOnTheSysopsScreen) {
  const int port = StartSysopSession();
  // A bare socket delivers the bytes exactly as written, with no telnet client in between.
  const int caller = ConnectLoopback(port);
  ASSERT_GE(caller, 0);
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox"));
  // The text holds a clear-screen sequence and one that sets the window title, ended by BEL. The
  // literal is split before "after" because a hex escape takes in all hex digits that follow, and
  // the "af" would become part of \x07.
  const std::string hostile =
      "\x1b[2J\x1b]0;owned\x07"
      "after";
  ASSERT_EQ(write(caller, hostile.data(), hostile.size()), static_cast<ssize_t>(hostile.size()));
  ASSERT_TRUE(tmux.WaitFor("sysop", "after")) << tmux.Capture("sysop");
  const std::string screen = tmux.Capture("sysop");
  EXPECT_NE(screen.find("\u2190[2J"), std::string::npos) << screen;  // ESC shows as its glyph
  EXPECT_NE(screen.find("S)toryBox"), std::string::npos);            // nothing cleared the screen
  EXPECT_EQ(tmux.Format("sysop", "#{pane_title}").find("owned"), std::string::npos);
  close(caller);
  EXPECT_TRUE(Exited());
}

TEST_F(GabbyLive, ACallerHangingUpEndsTheSessionWithTheLogClosed) {
  const int port = StartSysopSession();
  const int caller = ConnectLoopback(port);
  ASSERT_GE(caller, 0);
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox"));
  const std::string words = "bye now\r";
  ASSERT_EQ(write(caller, words.data(), words.size()), static_cast<ssize_t>(words.size()));
  // The words must have reached the console before the socket closes, so that the hang-up meets a
  // chat already under way.
  ASSERT_TRUE(tmux.WaitFor("sysop", "bye now"));
  close(caller);
  ASSERT_TRUE(Exited()) << tmux.Capture("sysop");
  EXPECT_EQ(demo.ExitStatus(), 0);
  EXPECT_NE(demo.Log().find("*** Log closed: "), std::string::npos) << demo.Log();
}

TEST_F(GabbyLive, TheTerminalIsRestoredAfterANormalExit) {
  tmux.Start("sysop", demo.Environment("null") + " " + GABBY_BINARY + " -s -t", demo.StatusFile());
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox"));
  // Checked while the program runs, so that the 0 after the exit shows a real switch back from the
  // alternate screen.
  EXPECT_EQ(tmux.Format("sysop", "#{alternate_on}"), "1\n");
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited());
  EXPECT_EQ(demo.ExitStatus(), 0);
  EXPECT_EQ(tmux.Format("sysop", "#{alternate_on}"), "0\n");
  EXPECT_EQ(tmux.Format("sysop", "#{cursor_flag}"), "1\n");
  // What the console showed last stays readable.
  EXPECT_TRUE(tmux.Shows("sysop", "Chatmode Ends")) << tmux.Capture("sysop");
}

TEST_F(GabbyLive, TheTerminalIsRestoredAfterSigterm) {
  // The terminal settings are saved before and after the run. The program's status is kept in s
  // because the second stty would overwrite it, and (exit $s) makes it the last status again
  // without ending the shell itself.
  tmux.Start("sysop",
             "stty -a > " + Quote(demo.Dir() + "/stty-before") + "; " + demo.Environment("null") +
                 " " + GABBY_BINARY + " -s -t & echo $! > " + Quote(demo.Dir() + "/pid") +
                 "; wait $!; s=$?; stty -a > " + Quote(demo.Dir() + "/stty-after") + "; (exit $s)",
             demo.StatusFile());
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox"));
  const int pid = std::atoi(ReadText(demo.Dir() + "/pid").c_str());
  ASSERT_GT(pid, 0);
  kill(pid, SIGTERM);
  ASSERT_TRUE(Exited()) << tmux.Capture("sysop");
  EXPECT_EQ(demo.ExitStatus(), 0);
  EXPECT_EQ(tmux.Format("sysop", "#{alternate_on}"), "0\n");
  // The full listings are compared, so a single setting left changed fails the test.
  EXPECT_EQ(ReadText(demo.Dir() + "/stty-after"), ReadText(demo.Dir() + "/stty-before"));
  EXPECT_NE(demo.Log().find("*** Log closed: "), std::string::npos);
}

TEST_F(GabbyLive, WaitingForACallerEndsOnSigtermOrHangUp) {
  // Each signal gets a fresh port and a fresh process, as the first one ends with its signal.
  for (int sig : {SIGTERM, SIGHUP}) {
    const int port = FreePort();
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      // The child's standard streams all go to /dev/null, which leaves it neither the test's input
      // nor its output.
      for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
      ExecGabbyOnLine(demo.Dir(), "listen:" + std::to_string(port), "none");
    }
    // Once the port is taken, the signal finds it waiting for the caller.
    ASSERT_TRUE(WaitUntil([&] {
      const int probe = socket(AF_INET, SOCK_STREAM, 0);
      const sockaddr_in addr = LoopbackAddress(port);
      // A failing bind shows that the port is in use. The probe is closed at once in either case,
      // so it does not hold the port itself.
      const bool taken = bind(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0;
      close(probe);
      return taken;
    }));
    kill(pid, sig);
    int status = 0;
    // WNOHANG keeps the wait bounded: a program that ignores the signal fails the test at the
    // deadline and does not hang it.
    ASSERT_TRUE(WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }))
        << "signal " << sig;
    // The program has to catch the signal and exit by itself; death by the signal would make
    // WIFEXITED false.
    EXPECT_TRUE(WIFEXITED(status)) << "signal " << sig;
    EXPECT_EQ(WEXITSTATUS(status), 1) << "signal " << sig;
  }
}

TEST_F(GabbyLive, UsageAndFatalErrorsStayReadableAfterTheProgramEnds) {
  StartSysop(tmux, demo, "");
  ASSERT_TRUE(Exited());
  EXPECT_EQ(demo.ExitStatus(), 1);
  EXPECT_TRUE(tmux.WaitFor("sysop", "*** ERROR #1: Fossil not found! ***"))
      << tmux.Capture("sysop");
}

TEST_F(GabbyLive, WithoutAConsoleTheMessagesGoToStandardError) {
  const std::string err = demo.Dir() + "/stderr";
  // Standard error goes to a file, so the exit code is echoed to standard output, which is the
  // text Shell hands back here.
  const std::string out = Shell(demo.Environment("") + " GABBY_CONSOLE=none " + GABBY_BINARY +
                                " -s </dev/null 2>" + Quote(err) + "; echo status=$?");
  EXPECT_NE(out.find("status=1"), std::string::npos) << out;
  EXPECT_NE(ReadText(err).find("*** ERROR #1: Fossil not found! ***"), std::string::npos);
  EXPECT_NE(ReadText(err).find("GABBY_LINE"), std::string::npos);
}

// A line setting is outside text: quoted in the note on standard error, it
// cannot clear or retitle the terminal that shows it.
TEST_F(GabbyLive, ControlCharactersOfABadLineSettingDoNotReachTheTerminal) {
  const std::string err = demo.Dir() + "/stderr";
  Shell(demo.Environment("\x1b[2J\x1b]0;x\a") + " GABBY_CONSOLE=none " + GABBY_BINARY +
        " -s </dev/null 2>" + Quote(err));
  const std::string said = ReadText(err);
  // The setting holds three control characters, ESC, ESC and BEL. Each becomes one question mark
  // and the printable rest stays, which gives ?[2J?]0;x? in the message.
  EXPECT_NE(said.find("?[2J?]0;x?"), std::string::npos) << said;
  // Looks through the whole output for either character, not just the quoted setting.
  EXPECT_EQ(said.find_first_of("\x1b\a"), std::string::npos) << said;
}

// The caller on standard input/output, as a BBS connects a door, here over a
// pty pair whose master plays the caller's terminal.
TEST_F(GabbyLive, AStdioLineOnAPtyPair) {
  testing::PtyPair pty;
  ASSERT_FALSE(pty.slave.empty());
  const int master = pty.master;
  const std::string& slave = pty.slave;
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);  // only the caller holds the master: closing it hangs up
    // A new session has no controlling terminal, so on Linux the slave opened next becomes it.
    // Closing the master then hangs up on the program as a lost terminal would.
    setsid();
    const int fd = open(slave.c_str(), O_RDWR);
    dup2(fd, 0);
    dup2(fd, 1);
    // Standard error is kept off the pty, where its messages would mix with what the caller reads.
    const int err = open((demo.Dir() + "/stderr").c_str(), O_WRONLY | O_CREAT, 0644);
    dup2(err, 2);
    ExecGabbyOnLine(demo.Dir(), "stdio", "none");
  }
  std::string seen;
  // The prompt shows that the chat has begun, so the words typed next go into it.
  ASSERT_TRUE(ReadUntil(master, "SysOp: ", seen)) << seen;
  const std::string typed = "over the pty\r";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  EXPECT_TRUE(ReadUntil(master, "over the pty", seen)) << seen;
  // With the child's copy closed after the fork, this is the last open master, and closing it ends
  // the line.
  pty.CloseMaster();  // the caller hangs up
  int status = 0;
  ASSERT_TRUE(WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(demo.Log().find("over the pty"), std::string::npos);
}

}  // namespace
}  // namespace gabby::live
