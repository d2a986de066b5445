// Where the Linux platform stops waiting for a side that is gone or will
// not take more: the wait for a caller when the sysop's terminal goes away,
// the end of a call's flush once the program was asked to end.
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/linux/linux_platform.h"
#include "support/loopback.h"
#include "support/pty_pair.h"

namespace gabby {
namespace {

using namespace std::chrono_literals;

// The platform on the console and line named, for a test's own process.
std::unique_ptr<LinuxPlatform> OpenPlatform(const std::string& console, const std::string& line) {
  static char name[6] = "gabby";
  static char* argv[2] = {name, nullptr};
  setenv("TERM", "xterm", 1);
  setenv("GABBY_CONSOLE", console.c_str(), 1);
  setenv("GABBY_LINE", line.c_str(), 1);
  return std::make_unique<LinuxPlatform>(1, argv);
}

// The program ends, saying why, as it does when the terminal goes away in
// the session; a wait that never ended is cut off by the alarm.
TEST(WaitForACallerDeathTest, TheSysopsTerminalGoingAwayEndsIt) {
  const int port = testing::FreePort();
  ASSERT_GT(port, 0);
  EXPECT_EXIT(
      {
        alarm(10);
        testing::PtyPair console;
        auto platform = OpenPlatform(console.slave, "listen:" + std::to_string(port));
        std::thread([&console] {
          std::this_thread::sleep_for(200ms);
          console.CloseMaster();
        }).detach();
        platform->FossilInit(0);
        _exit(3);
      },
      ::testing::ExitedWithCode(1), "the sysop's terminal went away");
}

// The hand-back flushes what the caller is sent while the line takes it.
// A caller who has stopped reading and takes up again later still gets
// everything at the end of an ordinary call. Once the program was asked to
// end, before the flush or while it waits, the flush gives up soon and the
// rest is dropped.
enum class EndRequest { kNone, kBefore, kDuring };

struct FlushCase {
  const char* what;
  EndRequest end;
  bool everythingArrives;
};

class EndOfCallFlush : public ::testing::TestWithParam<FlushCase> {};

TEST_P(EndOfCallFlush, WaitsForASlowCallerOnlyUntilAskedToEnd) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  const int peer = sv[1];
  auto platform = OpenPlatform("none", "socket:" + std::to_string(sv[0]));
  ASSERT_EQ(platform->FossilInit(0), kFossilSignature);
  const std::string block(4096, 'o');
  std::size_t sent = 0;
  while ((platform->FossilStatus(0) & kFossilStatusOutputRoom) != 0 && sent < (64u << 20)) {
    platform->FossilTransmitBlock(0, reinterpret_cast<const uint8_t*>(block.data()), block.size());
    sent += block.size();
  }
  ASSERT_EQ(platform->FossilStatus(0) & kFossilStatusOutputRoom, 0);

  const EndRequest end = GetParam().end;
  std::atomic<bool> handedBack{false};
  std::size_t received = 0;
  std::thread caller([&] {
    // Asked to end before the flush, the caller reads only once it is
    // over; otherwise it takes up reading well within the ordinary wait.
    if (end == EndRequest::kBefore) {
      while (!handedBack) std::this_thread::sleep_for(10ms);
    } else {
      std::this_thread::sleep_for(1500ms);
    }
    char buffer[65536];
    for (;;) {
      pollfd fd{peer, POLLIN, 0};
      if (poll(&fd, 1, 200) > 0) {
        const ssize_t n = read(peer, buffer, sizeof buffer);
        if (n <= 0) break;
        received += static_cast<std::size_t>(n);
      } else if (handedBack) {
        break;
      }
    }
  });
  std::thread requester;
  if (end == EndRequest::kBefore) kill(getpid(), SIGTERM);
  if (end == EndRequest::kDuring) {
    // To this thread, whose flush waits in poll().
    requester = std::thread([flushing = pthread_self()] {
      std::this_thread::sleep_for(100ms);
      pthread_kill(flushing, SIGTERM);
    });
  }
  platform->FossilDeinit(0);
  handedBack = true;
  caller.join();
  if (requester.joinable()) requester.join();
  EXPECT_EQ(received == sent, GetParam().everythingArrives) << received << " of " << sent;
  platform.reset();
  close(sv[0]);
  close(peer);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndOfCallFlush,
    ::testing::Values(FlushCase{"OrdinaryHandBack", EndRequest::kNone, true},
                      FlushCase{"AfterAnEndRequest", EndRequest::kBefore, false},
                      FlushCase{"EndRequestedDuringTheFlush", EndRequest::kDuring, false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace gabby
