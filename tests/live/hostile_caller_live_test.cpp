// Callers who mean harm, or whose terminal broke, against the real program:
// a caller who floods, one who sends a compression bomb, one who stops
// reading. The sysop is in a tmux pane; the caller is a raw loopback socket.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "live/live_support.h"
#include "support/deflate_bomb.h"

namespace gabby::live {
namespace {

using namespace std::chrono_literals;

// Writes all of bytes, waiting for room while the other side is slow.
bool SendAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 20000) <= 0) return false;
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The caller's terminal: reads and forgets what the door sends, as long as
// the test wants it to.
class Reader {
 public:
  explicit Reader(int fd)
      : thread_([this, fd] {
          char buffer[65536];
          while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0 && recv(fd, buffer, sizeof buffer, 0) <= 0) return;
          }
        }) {}
  ~Reader() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

class HostileCaller : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(demo.Made()); }
  void TearDown() override {
    if (caller >= 0) close(caller);
  }

  // gabby -s in the sysop's pane, waiting on a port; its process id is
  // noted so its memory can be read.
  void StartSysopSession(const std::string& environment = "") {
    port = FreePort();
    const std::string pidFile = demo.Dir() + "/pid";
    tmux.Start("sysop",
               demo.Environment("listen:" + std::to_string(port)) + " " + environment + " " +
                   GABBY_BINARY + " -s & echo $! > " + Quote(pidFile) + "; wait $!",
               demo.StatusFile());
    ASSERT_TRUE(tmux.WaitFor("sysop", "Waiting for a caller")) << tmux.Capture("sysop");
    pid = std::atoi(ReadText(pidFile).c_str());
    ASSERT_GT(pid, 0);
  }
  // A caller whose terminal takes little at a time (a small receive
  // window), so a caller who stops reading is soon stuck.
  void Connect(int receiveBuffer = 0) {
    WaitUntil([&] {
      caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (receiveBuffer > 0)
        setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
      const sockaddr_in address = LoopbackAddress(port);
      if (connect(caller, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
      close(caller);
      caller = -1;
      return false;
    });
    ASSERT_GE(caller, 0);
    ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");
  }
  // The most memory the program has held, in kB.
  long PeakMemoryKb() const {
    const std::string status = ReadText("/proc/" + std::to_string(pid) + "/status");
    const std::size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
  }
  // Sends text for as long as the door takes it, up to about `span`.
  std::size_t Flood(std::chrono::milliseconds span) {
    const std::string text = [] {
      std::string line;
      for (int i = 0; i < 200; ++i) line += "flood ";
      return line + "\r";
    }();
    std::size_t sent = 0;
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{caller, POLLOUT, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = send(caller, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    return sent;
  }
  bool Exited(std::chrono::milliseconds deadline = 20s) const {
    return WaitUntil([&] { return demo.ExitStatus() >= 0; }, deadline);
  }
  bool LogHas(const std::string& text) const {
    return WaitUntil([&] { return demo.Log().find(text) != std::string::npos; });
  }

  DemoSystem demo;
  Tmux tmux;
  int port = -1;
  int pid = -1;
  int caller = -1;
};

// What a door holds for a flooding caller is bounded; the chat carries on.
// The address sanitizer keeps freed memory in quarantine, so its builds
// bound nothing the test could measure.
#if defined(GABBY_SANITIZED)
constexpr long kBoundedMemoryKb = 1024 * 1024;
#else
constexpr long kBoundedMemoryKb = 64 * 1024;
#endif

TEST_F(HostileCaller, AFloodLeavesMemoryBoundedAndTheChatWorking) {
  StartSysopSession();
  Connect();
  {
    Reader reader(caller);
    const std::size_t sent = Flood(2s);
    EXPECT_GT(sent, 0u);
    EXPECT_LT(PeakMemoryKb(), kBoundedMemoryKb);
    ASSERT_TRUE(SendAll(caller, "\rafter the flood\r"));
    ASSERT_TRUE(LogHas("after the flood")) << tmux.Capture("sysop");
    EXPECT_LT(PeakMemoryKb(), kBoundedMemoryKb);
    tmux.Type("sysop", "still chatting");
    ASSERT_TRUE(tmux.WaitFor("sysop", "still chatting")) << tmux.Capture("sysop");
    tmux.Keys("sysop", "M-x");
    ASSERT_TRUE(Exited()) << tmux.Capture("sysop");
  }
  EXPECT_EQ(demo.ExitStatus(), 0);
  EXPECT_NE(demo.Log().find("*** Log closed: "), std::string::npos);
}

TEST_F(HostileCaller, ACompressionBombIsNeverInflated) {
  StartSysopSession();
  Connect();
  Reader reader(caller);
  // Start-of-compression, then a megabyte of A's in six kilobytes.
  const std::string bomb = std::string("\xFF\xFA\x56\xFF\xF0", 5) + testing::DeflateBomb('A', 4000);
  ASSERT_TRUE(SendAll(caller, bomb + "\rafter the bomb\r"));
  ASSERT_TRUE(LogHas("after the bomb")) << tmux.Capture("sysop");
  EXPECT_TRUE(tmux.WaitFor("sysop", "after the bomb")) << tmux.Capture("sysop");
  EXPECT_EQ(demo.Log().find(std::string(64, 'A')), std::string::npos);
  EXPECT_LT(demo.Log().size(), 64u * 1024);
  EXPECT_LT(PeakMemoryKb(), kBoundedMemoryKb);
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(Exited()) << tmux.Capture("sysop");
  EXPECT_EQ(demo.ExitStatus(), 0);
}

// A caller who reads nothing, fed until every buffer on the way is full:
// the echo of what they send fills them.
TEST_F(HostileCaller, ACallerWhoStopsReadingNeverHoldsUpTheSysop) {
  StartSysopSession();
  Connect(4096);
  Flood(3s);
  ASSERT_TRUE(SendAll(caller, "\rend of the flood\r"));
  ASSERT_TRUE(tmux.WaitFor("sysop", "end of the flood")) << tmux.Capture("sysop");
  // Each key shows as it is typed, not after a wait for the caller.
  for (const char* word : {"Alpha", "Bravo", "Charlie"}) {
    tmux.Type("sysop", word);
    EXPECT_TRUE(WaitUntil([&] { return tmux.Shows("sysop", word); }, 5s))
        << word << tmux.Capture("sysop");
  }
  tmux.Keys("sysop", "M-x");
  EXPECT_TRUE(Exited(10s)) << tmux.Capture("sysop");
  EXPECT_EQ(demo.ExitStatus(), 0);
  EXPECT_NE(demo.Log().find("*** Log closed: "), std::string::npos);
}

// GABBY_STALL_SECONDS shortens the 60 s a full queue may go untouched.
TEST_F(HostileCaller, ACallerStuckForTheStallLimitIsGone) {
  StartSysopSession("GABBY_STALL_SECONDS=2");
  Connect(4096);
  Flood(3s);
  ASSERT_TRUE(Exited()) << tmux.Capture("sysop");
  EXPECT_EQ(demo.ExitStatus(), 0);
  EXPECT_NE(demo.Log().find("*** Log closed: "), std::string::npos) << demo.Log().substr(0, 200);
}

}  // namespace
}  // namespace gabby::live
