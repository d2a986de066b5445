// An idle chat of the real program, on a telnet line with a console, makes
// no system call at all: it sleeps in one poll() until something happens.
// Seen from outside by the process's context switches, and by strace where
// it is installed. A paste at the console is read in blocks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "live/live_support.h"
#include "support/pty_pair.h"

namespace gabby::live {
namespace {

constexpr int kLineFd = 5;

// Both ends of a TCP connection on 127.0.0.1: [0] the caller's, [1] the line's.
bool LoopbackTcpPair(int pair[2]) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool listening =
      listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  pair[0] = listening ? socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
  const bool connected =
      pair[0] >= 0 && connect(pair[0], reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  pair[1] = connected ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
  if (listener >= 0) close(listener);
  return pair[1] >= 0;
}

class IdleLive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(demo.Made());
    // A TCP connection on loopback, as a telnet BBS gives the door.
    int pair[2];
    ASSERT_TRUE(LoopbackTcpPair(pair));
    caller_ = pair[0];
    fcntl(caller_, F_SETFL, O_NONBLOCK);
    ASSERT_FALSE(console_.slave.empty());
    console_.Resize(25, 80);
    console_.NonBlocking();
    const std::string pts = console_.slave;
    const std::string dir = demo.Dir();
    pid_ = fork();
    if (pid_ == 0) {
      InheritAt(pair[1], kLineFd);
      setenv("TERM", "xterm-256color", 1);
      ExecGabbyOnLine(dir, "telnet:" + std::to_string(kLineFd), pts);
    }
    close(pair[1]);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (caller_ >= 0) close(caller_);
  }
  // Reading both keeps neither the line nor the console from filling up.
  const std::string& Drain() {
    ReadSome(console_.master, drawn_);
    ReadSome(caller_, callerGot_);
    return callerGot_;
  }
  // The process's context switches so far: each is a wake-up.
  long Switches() const {
    const std::string status = ReadText("/proc/" + std::to_string(pid_) + "/status");
    long total = 0;
    for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      const std::size_t at = status.find(key);
      if (at != std::string::npos) total += std::atol(status.c_str() + at + std::strlen(key));
    }
    return total;
  }
  // Waits (bounded) until the process has gone a while without waking.
  bool SettlesAsleep() {
    return WaitUntil([&] {
      Drain();
      const long before = Switches();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      return Switches() == before;
    });
  }

  DemoSystem demo;
  pid_t pid_ = -1;
  int caller_ = -1;
  testing::PtyPair console_;
  std::string callerGot_;
  std::string drawn_;
};

TEST_F(IdleLive, AnIdleChatNeitherWakesNorCallsTheSystem) {
  ASSERT_TRUE(WaitUntil([&] { return Drain().find("SysOp: ") != std::string::npos; }))
      << "the caller got: " << callerGot_
      << "\nthe console shows: " << drawn_.substr(drawn_.size() > 2000 ? drawn_.size() - 2000 : 0);
  ASSERT_TRUE(SettlesAsleep()) << "the idle chat keeps waking up";
  const long before = Switches();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(Switches(), before) << "wake-ups of an idle chat over 2 s";

  if (Shell("command -v strace").empty()) {
    GTEST_SKIP() << "strace is not installed: system calls not counted";
  }
  const std::string counted =
      Shell("timeout -s INT 2 strace -f -c -p " + std::to_string(pid_) + " 2>&1 >/dev/null");
  if (counted.find("Operation not permitted") != std::string::npos) {
    GTEST_SKIP() << "strace may not attach here: " << counted;
  }
  EXPECT_EQ(counted.find("total"), std::string::npos) << "system calls of an idle chat:\n"
                                                      << counted;

  // Still awake to the caller: a byte wakes it and is echoed.
  ASSERT_EQ(write(caller_, "z", 1), 1);
  EXPECT_TRUE(WaitUntil([&] { return Drain().rfind('z') != std::string::npos; }));
}

// The read() calls of the process so far (the terminal's; the socket is
// read with recv), from /proc.
long TerminalReads(pid_t pid) {
  const std::string io = ReadText("/proc/" + std::to_string(pid) + "/io");
  const std::size_t at = io.find("syscr: ");
  return at == std::string::npos ? -1L : std::atol(io.c_str() + at + 7);
}

// The sysop pastes a page of text: it is read from the terminal in blocks,
// not a byte a read, and reaches the caller whole.
TEST_F(IdleLive, APasteIsReadInBlocksAndReachesTheCaller) {
  ASSERT_TRUE(WaitUntil([&] { return Drain().find("SysOp: ") != std::string::npos; }))
      << callerGot_;
  callerGot_.clear();
  std::string paste;
  for (int i = 0; paste.size() < 20000; ++i) paste += "word" + std::to_string(i % 10) + ' ';
  const long readsBefore = TerminalReads(pid_);
  ASSERT_GE(readsBefore, 0) << "no /proc/PID/io here";
  std::size_t typed = 0;
  const bool arrived = WaitUntil([&] {
    if (typed < paste.size()) {
      const ssize_t n = write(console_.master, paste.data() + typed, paste.size() - typed);
      if (n > 0) typed += static_cast<std::size_t>(n);
    }
    Drain();
    return typed == paste.size() && callerGot_.find("word9 word0 word1") != std::string::npos &&
           std::count(callerGot_.begin(), callerGot_.end(), 'w') >= 2000;
  });
  ASSERT_TRUE(arrived) << callerGot_.size() << " bytes reached the caller";
  const long perCharacter = static_cast<long>(paste.size());
  EXPECT_LT(TerminalReads(pid_) - readsBefore, perCharacter / 20);
}

}  // namespace
}  // namespace gabby::live
