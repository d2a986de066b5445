// GABBY started by a BBS that hands it a drop file and no GABBY_LINE: the
// line comes from the drop file (an inherited socket, clean or speaking
// telnet, or standard input and output on a pseudo-terminal), and the BBS's
// parameter and last-user files are not there at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "live/live_support.h"
#include "support/pty_pair.h"

namespace gabby::live {
namespace {

enum class Carrier { kSocket, kPty };

struct HandOver {
  const char* name;
  const char* fileName;
  const char* content;  // %d stands for the descriptor the caller is on
  Carrier carrier;
  const char* ctlLine;  // added to GABBY.CTL
  bool telnet;          // the caller's side sees telnet negotiation
};

class DropFileLive : public ::testing::TestWithParam<HandOver> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(demo.Made());
    std::filesystem::remove_all(demo.Dir() + "/BBS");  // no host files at all
  }

  // The child's side: the drop file names fd, the caller is on it (and, for
  // a pty, on standard input and output).
  [[noreturn]] void ExecGabby(const std::string& dropFile, bool console) {
    const int err = open((demo.Dir() + "/stderr").c_str(), O_WRONLY | O_CREAT, 0644);
    dup2(err, 2);
    setenv("GABBY_DRIVE_C", demo.Dir().c_str(), 1);
    setenv("GABBY", "C:\\GABBY", 1);
    unsetenv("GABBY_LINE");
    setenv("TERM", "xterm-256color", 1);
    // Without GABBY_CONSOLE the console would be the controlling terminal,
    // which is the caller's pty here: the door must leave it to the caller.
    if (console) {
      unsetenv("GABBY_CONSOLE");
    } else {
      setenv("GABBY_CONSOLE", "none", 1);
    }
    const std::string option = "-D" + dropFile;
    execl(GABBY_BINARY, GABBY_BINARY, "-s", option.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  DemoSystem demo;
};

TEST_P(DropFileLive, TheCallerIsOnTheLineTheDropFileNames) {
  const HandOver& c = GetParam();
  {
    std::ofstream ctl(demo.Dir() + "/GABBY/GABBY.CTL", std::ios::app | std::ios::binary);
    ctl << c.ctlLine << "\r\n";
  }
  constexpr int kCallerFd = 5;
  char content[512];
  std::snprintf(content, sizeof content, c.content, kCallerFd);
  std::filesystem::create_directories(demo.Dir() + "/node1");
  std::ofstream(demo.Dir() + "/node1/" + c.fileName, std::ios::binary) << content;
  // The door is told the name in the other case: it finds the file anyway.
  std::string told = c.fileName;
  for (char& ch : told)
    ch = static_cast<char>(std::islower(ch) ? std::toupper(ch) : std::tolower(ch));
  const std::string dropFile = demo.Dir() + "/node1/" + told;

  int callerSide = -1;
  int doorSide = -1;
  testing::PtyPair pty;
  if (c.carrier == Carrier::kSocket) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    callerSide = pair[0];
    doorSide = pair[1];
  } else {
    ASSERT_FALSE(pty.slave.empty());
    callerSide = pty.ReleaseMaster();
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(callerSide);  // only the caller holds its end: closing it hangs up
    setsid();
    if (c.carrier == Carrier::kSocket) {
      dup2(doorSide, kCallerFd);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
    } else {
      const int fd = open(pty.slave.c_str(), O_RDWR);
      dup2(fd, 0);
      dup2(fd, 1);
    }
    ExecGabby(dropFile, c.carrier == Carrier::kPty);
  }
  if (doorSide >= 0) close(doorSide);

  std::string seen;
  ASSERT_TRUE(ReadUntil(callerSide, "SysOp: ", seen)) << seen << ReadText(demo.Dir() + "/stderr");
  EXPECT_NE(seen.find("John Smith"), std::string::npos) << seen;
  // IAC DO or IAC WILL: the door speaks telnet only when told to.
  const bool negotiates =
      seen.find("\xff\xfd") != std::string::npos || seen.find("\xff\xfb") != std::string::npos;
  EXPECT_EQ(negotiates, c.telnet) << seen;
  // The sysop's menu bar never reaches the caller.
  EXPECT_EQ(seen.find("toryBox"), std::string::npos) << seen;

  const std::string typed = "hello from the drop file\r";
  ASSERT_EQ(write(callerSide, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  EXPECT_TRUE(ReadUntil(callerSide, "hello from the drop file", seen)) << seen;
  close(callerSide);  // the caller hangs up
  int status = 0;
  ASSERT_TRUE(WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(demo.Dir() + "/stderr");
  EXPECT_NE(demo.Log().find("with: John Smith"), std::string::npos) << demo.Log();
  EXPECT_NE(demo.Log().find("hello from the drop file"), std::string::npos) << demo.Log();
}

INSTANTIATE_TEST_SUITE_P(
    HandOvers, DropFileLive,
    ::testing::Values(
        HandOver{"Door32SocketCleanBytes", "DOOR32.SYS",
                 "2\n%d\n38400\nSynchronet 3.20\n1\nJohn Smith\nJohnny\n50\n45\n1\n1\n",
                 Carrier::kSocket, "", false},
        HandOver{
            "Door32SocketTelnet", "door32.sys",
            "2\r\n%d\r\n38400\r\nMagicka BBS\r\n1\r\nJohn Smith\r\njs\r\n10\r\n60\r\n1\r\n1\r\n",
            Carrier::kSocket, "DROPSOCKET=TELNET", true},
        // Mystic's handle 0 is its pty, not a socket: standard input and output.
        HandOver{"Door32PtyAsStdio", "DOOR32.SYS",
                 "2\n0\n38400\nMystic 1.10\n1\nJohn Smith\nJohnny\n20\n60\n1\n1\n", Carrier::kPty,
                 "", false},
        HandOver{"DoorSysLocal", "DOOR.SYS",
                 "COM0:\r\n0\r\n8\r\n1\r\n0\r\nY\r\nN\r\nY\r\nY\r\nJohn Smith\r\nLewisville\r\n",
                 Carrier::kPty, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A drop file that is no drop file ends the door before anything reaches the
// line, with one line on standard error.
TEST(DropFileLiveErrors, ABinaryDropFileEndsWithExitTwoAndOneLine) {
  DemoSystem demo;
  ASSERT_TRUE(demo.Made());
  const std::string dropFile = demo.Dir() + "/DOOR32.SYS";
  std::ofstream(dropFile, std::ios::binary) << std::string(
      "2\n5\n\x7f"
      "ELF\x02\x01\x01",
      10);
  const std::string err = demo.Dir() + "/stderr";
  const std::string out =
      Shell("GABBY_DRIVE_C=" + Quote(demo.Dir()) + " GABBY='C:\\GABBY' GABBY_CONSOLE=none " +
            GABBY_BINARY + " -s -d " + Quote(dropFile) + " </dev/null >" +
            Quote(demo.Dir() + "/out") + " 2>" + Quote(err) + "; echo status=$?");
  EXPECT_NE(out.find("status=2"), std::string::npos) << out;
  // The console's 80 columns may wrap a long path.
  std::string said = ReadText(err);
  std::erase(said, '\n');
  EXPECT_NE(said.find("*** ERROR #2: drop file " + dropFile + ", line 3 holds binary data ***"),
            std::string::npos)
      << said;
  EXPECT_EQ(ReadText(demo.Dir() + "/out"), "");  // nothing reached standard output
}

}  // namespace
}  // namespace gabby::live
