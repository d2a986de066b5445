// GABBY for real where the world around it goes away or misbehaves: the
// sysop's terminal (a pty given by GABBY_CONSOLE) closing, the standard
// streams closed by the BBS, a question waiting while the caller types, a
// flood from the caller. The caller is one end of a socket pair.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "live/live_support.h"
#include "support/pty_pair.h"

namespace gabby::live {
namespace {

// The descriptor the line has in the child.
constexpr int kLineFd = 5;

// A pseudo-terminal playing the sysop's terminal emulator: 80 x 25.
class Pty : public testing::PtyPair {
 public:
  Pty() {
    Resize(25, 80);
    NonBlocking();
  }
  // What the console drew; reading also keeps the terminal from filling up.
  const std::string& Drawn() {
    if (master >= 0) ReadSome(master, drawn_);
    return drawn_;
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

 private:
  std::string drawn_;
};

class WaitsLive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(demo.Made());
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    caller_ = pair[0];
    line_ = pair[1];
    fcntl(caller_, F_SETFL, fcntl(caller_, F_GETFL) | O_NONBLOCK);
  }
  void TearDown() override {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (caller_ >= 0) close(caller_);
    if (line_ >= 0) close(line_);
  }

  // gabby -s with the line on descriptor kLineFd, the console named by
  // console ("none" for none), the standard streams in closedStreams closed.
  void Start(const std::string& console, const std::vector<int>& closedStreams = {}) {
    const std::string dir = demo.Dir();
    const std::string err = dir + "/stderr";
    pid_ = fork();
    if (pid_ == 0) {
      InheritAt(line_, kLineFd);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(errFd, STDERR_FILENO);
      for (int fd : closedStreams) close(fd);
      setenv("TERM", "xterm-256color", 1);
      ExecGabbyOnLine(dir, "socket:" + std::to_string(kLineFd), console);
    }
    close(line_);
    line_ = -1;
  }

  // What the caller received so far.
  const std::string& CallerGot() {
    ReadSome(caller_, callerGot_);
    return callerGot_;
  }
  bool CallerSees(const std::string& text, Pty* console = nullptr) {
    return WaitUntil([&] {
      if (console) console->Drawn();
      return CallerGot().find(text) != std::string::npos;
    });
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(caller_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The exit status once the program ended (bounded wait), -1 if it did not.
  int ExitStatus(Pty* console = nullptr) {
    int status = 0;
    const bool ended = WaitUntil([&] {
      if (console) console->Drawn();
      CallerGot();
      return waitpid(pid_, &status, WNOHANG) == pid_;
    });
    if (!ended) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // How many of samples looks at the process found it running rather than
  // asleep: a program that waits the way it should is nearly always asleep.
  int RunningSamples(int samples, Pty* console) {
    int running = 0;
    for (int i = 0; i < samples; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (console) console->Drawn();
      const std::string stat = ReadText("/proc/" + std::to_string(pid_) + "/stat");
      const std::size_t end = stat.rfind(')');
      if (end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'R') ++running;
    }
    return running;
  }
  std::string StreamTarget(int fd) const {
    char target[256] = {};
    const std::string link = "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(fd);
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
  }

  DemoSystem demo;
  pid_t pid_ = -1;
  bool exited_ = false;
  int caller_ = -1;
  int line_ = -1;
  std::string callerGot_;
};

TEST_F(WaitsLive, TheSysopsTerminalClosingEndsTheSessionOrderly) {
  Pty console;
  ASSERT_FALSE(console.slave.empty());
  Start(console.slave);
  ASSERT_TRUE(CallerSees("SysOp: ", &console)) << CallerGot();
  Send("before the end\r");
  ASSERT_TRUE(
      WaitUntil([&] { return console.Drawn().find("before the end") != std::string::npos; }));
  console.CloseMaster();  // the terminal goes away
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_TRUE(CallerSees("Chatmode Ends")) << CallerGot();
  const std::string log = demo.Log();
  EXPECT_NE(log.find("before the end\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("*** Log closed: "), std::string::npos) << log;
  // Nobody reads the lost screen: why the session ended goes to stderr.
  EXPECT_NE(ReadText(demo.Dir() + "/stderr").find("terminal went away"), std::string::npos);
}

// The BBS closed the streams: they become /dev/null before the program opens
// anything, so neither the signals' pipe nor a file takes their numbers.
class ClosedStreamsLive : public WaitsLive,
                          public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(ClosedStreamsLive, StandardStreamsAreNullAndTheSessionRunsAsUsual) {
  Start("none", GetParam());
  ASSERT_TRUE(CallerSees("SysOp: ")) << CallerGot() << ReadText(demo.Dir() + "/stderr");
  for (int fd : GetParam()) EXPECT_EQ(StreamTarget(fd), "/dev/null") << "descriptor " << fd;
  Send("still here\r");
  ASSERT_TRUE(WaitUntil([&] { return demo.Log().find("still here") != std::string::npos; }))
      << demo.Log();
  kill(pid_, SIGTERM);
  EXPECT_EQ(ExitStatus(), 0);
  const std::string log = demo.Log();
  EXPECT_NE(log.find("still here\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("*** Log closed: "), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Streams, ClosedStreamsLive,
                         ::testing::Values(std::vector<int>{0}, std::vector<int>{0, 1, 2}),
                         [](const auto& info) { return std::to_string(info.param.size()); });

// The Abort question open at the console while the caller types: the
// program sleeps, and the end of the line or a signal answers the question.
enum class QuestionEnd { kCallerHangsUp, kSigterm, kSighup };

class OpenQuestionLive : public WaitsLive, public ::testing::WithParamInterface<QuestionEnd> {};

TEST_P(OpenQuestionLive, SleepsWhileTheCallerTypesAndEndsWithTheWorld) {
  Pty console;
  ASSERT_FALSE(console.slave.empty());
  Start(console.slave);
  ASSERT_TRUE(CallerSees("SysOp: ", &console)) << CallerGot();
  console.Type(
      "\x1b"
      "a");  // Alt-A
  ASSERT_TRUE(WaitUntil([&] { return console.Drawn().find("Abort User") != std::string::npos; }));
  Send("typed at the question");
  EXPECT_LT(RunningSamples(20, &console), 10) << "the question spins";
  switch (GetParam()) {
    case QuestionEnd::kCallerHangsUp:
      close(caller_);
      caller_ = -1;
      break;
    case QuestionEnd::kSigterm: kill(pid_, SIGTERM); break;
    case QuestionEnd::kSighup: kill(pid_, SIGHUP); break;
  }
  EXPECT_EQ(ExitStatus(&console), 0);
  EXPECT_NE(demo.Log().find("*** Log closed: "), std::string::npos) << demo.Log();
}

std::string QuestionEndName(const ::testing::TestParamInfo<QuestionEnd>& info) {
  static constexpr const char* kNames[] = {"CallerHangsUp", "Sigterm", "Sighup"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ends, OpenQuestionLive,
                         ::testing::Values(QuestionEnd::kCallerHangsUp, QuestionEnd::kSigterm,
                                           QuestionEnd::kSighup),
                         QuestionEndName);

// A flood from the caller: the sysop's screen goes on showing it while the
// program is still far behind, not only once the flood is over.
TEST_F(WaitsLive, TheSysopsScreenIsDrawnDuringACallersFlood) {
  Pty console;
  ASSERT_FALSE(console.slave.empty());
  Start(console.slave);
  ASSERT_TRUE(CallerSees("SysOp: ", &console)) << CallerGot();
  console.Drawn();
  const std::size_t drawnBefore = console.Drawn().size();
  const std::size_t echoBefore = CallerGot().size();

  constexpr std::size_t kFlood = 8u << 20;
  const std::string chunk = [] {
    std::string text;
    while (text.size() < 65536) text += "flood ";
    return text;
  }();
  std::size_t sent = 0;
  bool drawnWhileBehind = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (sent < kFlood) {
      const ssize_t n = write(caller_, chunk.data(), chunk.size());
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    // What the program has handled shows in its echo to the caller.
    const std::size_t handled = CallerGot().size() - echoBefore;
    if (console.Drawn().find("flood", drawnBefore) != std::string::npos) {
      drawnWhileBehind = handled < kFlood / 2;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(drawnWhileBehind) << "the screen showed the flood only once it was over";
  kill(pid_, SIGTERM);
  EXPECT_EQ(ExitStatus(&console), 0);
}

}  // namespace
}  // namespace gabby::live
