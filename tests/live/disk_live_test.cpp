// GABBY's files on a real disk with real processes: several nodes writing
// one log, a file-size limit, errors nobody sees on a console.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "live/live_support.h"

namespace gabby::live {
namespace {

// One node of the BBS: `gabby -s` with no console, its caller on a socket
// pair whose other end the test holds.
class Node {
 public:
  // Standard error is a pipe: a file there would have the file-size limit
  // too.
  explicit Node(const DemoSystem& demo, rlim_t fileSizeLimit = RLIM_INFINITY) {
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    int err[2];
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    caller_ = pair[0];
    stderr_ = err[0];
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pair[1], 3);  // dup2 clears close-on-exec on the copy
      const int devNull = open("/dev/null", O_RDWR);
      dup2(devNull, 0);
      dup2(devNull, 1);
      dup2(err[1], 2);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      ExecGabbyOnLine(demo.Dir(), "socket:3", "none");
    }
    close(pair[1]);
    close(err[1]);
  }
  ~Node() {
    HangUp();
    close(stderr_);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // What the caller has received so far.
  const std::string& Seen() {
    Drain(caller_, seen_);
    return seen_;
  }
  bool WaitToSee(const std::string& text) {
    return WaitUntil([&] { return Seen().find(text) != std::string::npos; });
  }
  void Types(const std::string& text) {
    EXPECT_EQ(write(caller_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void HangUp() {
    if (caller_ >= 0) close(caller_);
    caller_ = -1;
  }
  // The exit status, or -1 when the program did not exit by itself in time.
  int ExitCode() {
    int status = 0;
    const bool ended = WaitUntil([&] {
      Drain(stderr_, stderrText_);
      return waitpid(pid_, &status, WNOHANG) == pid_;
    });
    if (!ended) return -1;
    Drain(stderr_, stderrText_);
    exited_ = true;
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // What the program wrote on standard error (all of it once it exited).
  const std::string& Stderr() {
    Drain(stderr_, stderrText_);
    return stderrText_;
  }

 private:
  static void Drain(int fd, std::string& into) {
    pollfd p{fd, POLLIN, 0};
    while (fd >= 0 && poll(&p, 1, 0) > 0) {
      char buf[4096];
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      into.append(buf, static_cast<std::size_t>(n));
    }
  }

  int caller_ = -1;
  int stderr_ = -1;
  std::string stderrText_;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string seen_;
};

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

class DiskLive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(demo.Made());
    std::filesystem::remove(LogPath());
  }
  std::string LogPath() const { return demo.Dir() + "/GABBY/GABBY.LOG"; }

  DemoSystem demo;
};

TEST_F(DiskLive, TwoNodesChattingAtOnceKeepEveryLineOfTheSharedLog) {
  // The first node makes the log; the second appends to it while the first
  // still writes.
  Node a(demo);
  ASSERT_TRUE(a.WaitToSee("SysOp: ")) << a.Seen();
  ASSERT_TRUE(WaitUntil([&] { return Count(demo.Log(), "*** Chat Starts: ") == 1; }));
  Node b(demo);
  ASSERT_TRUE(b.WaitToSee("SysOp: ")) << b.Seen();
  ASSERT_TRUE(WaitUntil([&] { return Count(demo.Log(), "*** Chat Starts: ") == 2; }));

  // The chat start drops a character that waits from before it: an empty
  // line goes first.
  a.Types("\r");
  b.Types("\r");
  std::vector<std::string> lines;
  for (int i = 10; i < 30; ++i) {
    for (Node* node : {&a, &b}) {
      const std::string line = std::string(node == &a ? "alpha " : "bravo ") + std::to_string(i);
      node->Types(line + "\r");
      EXPECT_TRUE(WaitUntil([&] { return demo.Log().find(line + "\r\n") != std::string::npos; }))
          << line;
      lines.push_back(line);
    }
  }
  a.HangUp();
  b.HangUp();
  EXPECT_EQ(a.ExitCode(), 0) << a.Stderr();
  EXPECT_EQ(b.ExitCode(), 0) << b.Stderr();

  const std::string log = demo.Log();
  for (const std::string& line : lines) {
    EXPECT_EQ(Count(log, "\r\n" + line + "\r\n"), 1u) << line << " in\n" << log;
  }
  EXPECT_EQ(Count(log, "*** Chat Starts: "), 2u) << log;
  EXPECT_EQ(Count(log, "*** Log closed: "), 2u) << log;
}

// A file-size limit (or a full disk) fails the log's write: the program ends
// with the write error's code and the terminal as it found it.
TEST_F(DiskLive, AFileSizeLimitIsAWriteErrorAndTheTerminalIsRestored) {
  Tmux tmux;
  tmux.Start("sysop", "(ulimit -f 0; " + demo.Environment("null") + " " + GABBY_BINARY + " -s -t)",
             demo.StatusFile());
  ASSERT_TRUE(WaitUntil([&] { return demo.ExitStatus() >= 0; })) << tmux.Capture("sysop");
  EXPECT_EQ(demo.ExitStatus(), 101);
  EXPECT_EQ(tmux.Format("sysop", "#{alternate_on}"), "0\n");
  EXPECT_TRUE(tmux.WaitFor("sysop", "Runtime error 101: file write failed."))
      << tmux.Capture("sysop");
}

// Without a console the sysop learns of every error from standard error:
// one that ends the program, and one the chat goes on after.
TEST_F(DiskLive, WithoutAConsoleFileErrorsReachStandardError) {
  {
    Node node(demo, 0);
    EXPECT_EQ(node.ExitCode(), 101);
    EXPECT_NE(node.Stderr().find("Runtime error 101: file write failed."), std::string::npos)
        << node.Stderr();
  }
  std::filesystem::remove(LogPath());
  std::filesystem::create_directory(LogPath());
  Node node(demo);
  ASSERT_TRUE(node.WaitToSee("SysOp: ")) << node.Seen();
  node.Types("\rstill chatting\r");
  ASSERT_TRUE(node.WaitToSee("still chatting")) << node.Seen();
  node.HangUp();
  EXPECT_EQ(node.ExitCode(), 0);
  EXPECT_NE(node.Stderr().find("*** ERROR #5: Can't open GABBY.LOG! ***"), std::string::npos)
      << node.Stderr();
}

}  // namespace
}  // namespace gabby::live
