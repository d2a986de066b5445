// The Linux platform's idle wait on a real socket line: it blocks in poll()
// without a timeout, and only what matters ends it (a caller byte, the
// caller hanging up, a signal, a stalled output queue's deadline). Output
// leaves in blocks: a look at the carrier sends nothing, the wait does.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "platform/linux/line.h"
#include "platform/linux/linux_platform.h"
#include "support/pty_pair.h"

namespace gabby {
namespace {

using namespace std::chrono_literals;

// What a thread is blocked in, from /proc: the system call's number and
// its arguments.
struct BlockedCall {
  long number = -1;
  unsigned long long args[6] = {};
};

BlockedCall ReadBlockedCall(pid_t tid) {
  BlockedCall call;
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return call;
  char text[512] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  std::istringstream in(std::string(text, n));
  in >> call.number;
  for (auto& arg : call.args) in >> std::hex >> arg;
  return call;
}

// poll() with an infinite timeout, as the kernel sees it (glibc may issue
// poll or ppoll; ppoll's timeout is a pointer, null for none).
bool IsPollWithoutTimeout(const BlockedCall& call) {
#ifdef SYS_poll
  if (call.number == SYS_poll) return static_cast<int>(call.args[2]) == -1;
#endif
  return call.number == SYS_ppoll && call.args[2] == 0;
}

// A thread's idle wait, and the thread's id to look at it by.
class IdleWait {
 public:
  explicit IdleWait(LinuxPlatform& platform)
      : IdleWait([&platform] { platform.WaitForInput(kWaitWithoutLimit); }) {}
  explicit IdleWait(std::function<void()> wait) {
    std::promise<pid_t> started;
    tid_ = started.get_future();
    done_ = std::async(std::launch::async, [wait, p = std::move(started)]() mutable {
      p.set_value(static_cast<pid_t>(syscall(SYS_gettid)));
      wait();
    });
  }
  // Waits (bounded) until the thread sits in a poll() without a timeout.
  bool BlocksWithoutTimeout() {
    if (tid_.valid()) tid = tid_.get();
    for (int i = 0; i < 500; ++i) {
      if (IsPollWithoutTimeout(ReadBlockedCall(tid))) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  // A wait that never ended is ended the way the machine would end it, so
  // that a failing test does not hang.
  ~IdleWait() {
    if (done_.wait_for(0s) != std::future_status::ready) kill(getpid(), SIGTERM);
  }
  // The wait ended; a wait still running after a generous deadline never
  // will.
  bool Ended() { return done_.wait_for(10s) == std::future_status::ready; }

 private:
  std::future<pid_t> tid_;
  pid_t tid = 0;
  std::future<void> done_;
};

class IdleWaits : public ::testing::Test {
 public:
  void SetUp() override { Open("none", "socket:"); }
  // The platform on a socket line of the given kind, with the console named.
  void Open(const std::string& console, const std::string& kind) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    line = sv[0];
    peer = sv[1];
    setenv("TERM", "xterm", 1);
    setenv("GABBY_CONSOLE", console.c_str(), 1);
    setenv("GABBY_LINE", (kind + std::to_string(line)).c_str(), 1);
    platform = std::make_unique<LinuxPlatform>(1, argv);
    ASSERT_EQ(platform->FossilInit(0), kFossilSignature);
  }
  void TearDown() override {
    platform->FossilDeinit(0);
    platform.reset();
    unsetenv("GABBY_STALL_SECONDS");
    unsetenv("GABBY_CONSOLE");
    SetOutputStallLimitMs(kDefaultOutputStallLimitMs);
    close(line);
    if (peer >= 0) close(peer);
  }
  void HangUp() {
    close(peer);
    peer = -1;
  }
  bool Carrier() { return (platform->FossilStatus(0) & kFossilStatusCarrier) != 0; }
  // What the caller has been sent and not read.
  int CallerUnread() const {
    int waiting = 0;
    ioctl(peer, FIONREAD, &waiting);
    return waiting;
  }

  int line = -1, peer = -1;
  char name[6] = "gabby";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<LinuxPlatform> platform;
};

// Each of what ends an idle wait, after the wait was seen blocking without
// a timeout.
struct Wake {
  const char* what;
  void (*cause)(IdleWaits&);
  bool carrierAfter;
  bool endRequestedAfter;
};

class WhatEndsAnIdleWait : public IdleWaits, public ::testing::WithParamInterface<Wake> {};

TEST_P(WhatEndsAnIdleWait, BlocksWithoutTimeoutUntilItComes) {
  IdleWait wait(*platform);
  ASSERT_TRUE(wait.BlocksWithoutTimeout());
  GetParam().cause(*this);
  ASSERT_TRUE(wait.Ended());
  EXPECT_EQ(Carrier(), GetParam().carrierAfter);
  EXPECT_EQ(platform->EndRequested(), GetParam().endRequestedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Wakes, WhatEndsAnIdleWait,
    ::testing::Values(Wake{"CallerByte", [](IdleWaits& t) { ASSERT_EQ(write(t.peer, "x", 1), 1); },
                           true, false},
                      Wake{"CallerHangsUp", [](IdleWaits& t) { t.HangUp(); }, false, false},
                      Wake{"Terminate", [](IdleWaits&) { kill(getpid(), SIGTERM); }, false, true}),
    [](const auto& info) { return std::string(info.param.what); });

// A caller who reads nothing while the queue is full: the endless wait
// still ends once the stall limit says the caller is gone.
TEST_F(IdleWaits, AStalledCallerEndsAnEndlessWait) {
  SetOutputStallLimitMs(300);
  const std::string block(4096, 'o');
  for (int i = 0; i < 1000 && (platform->FossilStatus(0) & kFossilStatusOutputRoom) != 0; ++i) {
    platform->FossilTransmitBlock(0, reinterpret_cast<const uint8_t*>(block.data()), block.size());
  }
  ASSERT_EQ(platform->FossilStatus(0) & kFossilStatusOutputRoom, 0);
  IdleWait wait(*platform);
  ASSERT_TRUE(wait.Ended());
  EXPECT_FALSE(Carrier());
}

TEST_F(IdleWaits, ALookAtTheCarrierSendsNothingTheWaitSendsTheBlock) {
  const std::string text = "Hello, caller: one block, not one packet a character.";
  for (char c : text) {
    platform->FossilTransmit(0, static_cast<uint8_t>(c));
    ASSERT_TRUE(Carrier());
  }
  EXPECT_EQ(CallerUnread(), 0);
  platform->WaitForInput(0);
  EXPECT_EQ(CallerUnread(), static_cast<int>(text.size()));
}

// A question put to the sysop waits for the key without a time limit: the
// caller's bytes meanwhile do not end it (not even bytes that are only
// telnet's), a key, the caller hanging up and an end request do.
class SysopQuestionWait : public IdleWaits {
 public:
  void SetUp() override {
    ASSERT_FALSE(console.slave.empty());
    Open(console.slave, "telnet:");
  }

  testing::PtyPair console;
};

struct QuestionEnd {
  const char* what;
  void (*cause)(SysopQuestionWait&);
  bool keyAfter;
  bool carrierAfter;
};

class WhatEndsASysopQuestion : public SysopQuestionWait,
                               public ::testing::WithParamInterface<QuestionEnd> {};

TEST_P(WhatEndsASysopQuestion, BlocksWithoutTimeoutUntilItComes) {
  bool key = false;
  IdleWait wait([&] { key = platform->WaitForKeyUnlessEnded(250); });
  ASSERT_TRUE(wait.BlocksWithoutTimeout());
  ASSERT_EQ(write(peer, "c", 1), 1);
  std::this_thread::sleep_for(50ms);
  const std::string protocolOnly = {'\xFF', '\xF1'};  // IAC NOP: no byte of the caller's
  ASSERT_EQ(write(peer, protocolOnly.data(), protocolOnly.size()), 2);
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(wait.BlocksWithoutTimeout()) << "the caller's bytes ended the question";
  GetParam().cause(*this);
  ASSERT_TRUE(wait.Ended());
  EXPECT_EQ(key && platform->KeyAvailable(), GetParam().keyAfter);
  EXPECT_EQ(Carrier(), GetParam().carrierAfter);
  platform->EndRequested();  // the request is taken, for the next case
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WhatEndsASysopQuestion,
    ::testing::Values(
        QuestionEnd{"Key",
                    [](SysopQuestionWait& t) { ASSERT_EQ(write(t.console.master, "k", 1), 1); },
                    true, true},
        QuestionEnd{"CallerHangsUp", [](SysopQuestionWait& t) { t.HangUp(); }, false, false},
        // More than half the caller's queue, unread by the question, then
        // the hang-up: the line is still watched for it.
        QuestionEnd{"CallerHangsUpAfterFillingTheQueue",
                    [](SysopQuestionWait& t) {
                      const std::string much(3000, 'x');
                      ASSERT_GT(much.size(), LinuxPlatform::kInputQueueLimit / 2);
                      ASSERT_EQ(write(t.peer, much.data(), much.size()),
                                static_cast<ssize_t>(much.size()));
                      t.HangUp();
                    },
                    false, false},
        QuestionEnd{"Terminate", [](SysopQuestionWait&) { kill(getpid(), SIGTERM); }, false,
                    false}),
    [](const auto& info) { return std::string(info.param.what); });

// The page's and the co-sysop's pauses: one sleep as long as the pause,
// which the caller hanging up or an end request cuts short.
struct PauseEnd {
  const char* what;
  void (*cause)(IdleWaits&);
  bool carrierAfter;
};

class WhatEndsAPause : public IdleWaits, public ::testing::WithParamInterface<PauseEnd> {};

TEST_P(WhatEndsAPause, OneSleepAsLongAsThePause) {
  constexpr uint32_t kPauseMs = 600000;
  std::promise<pid_t> started;
  auto tid = started.get_future();
  auto paused = std::async(std::launch::async, [&] {
    started.set_value(static_cast<pid_t>(syscall(SYS_gettid)));
    return platform->PauseUnlessEnded(kPauseMs, 250);
  });
  const pid_t thread = tid.get();
  // Blocked in a poll() whose timeout is the pause, not a step of it.
  bool sleepsThePause = false;
  for (int i = 0; i < 500 && !sleepsThePause; ++i) {
    const BlockedCall call = ReadBlockedCall(thread);
#ifdef SYS_poll
    sleepsThePause = call.number == SYS_poll && static_cast<int>(call.args[2]) > 250;
#else
    sleepsThePause = call.number == SYS_ppoll;  // its timeout is behind a pointer
#endif
    if (!sleepsThePause) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(sleepsThePause);
  GetParam().cause(*this);
  ASSERT_EQ(paused.wait_for(10s), std::future_status::ready);
  EXPECT_LT(paused.get(), kPauseMs);
  EXPECT_EQ(Carrier(), GetParam().carrierAfter);
  platform->EndRequested();  // the request is taken, for the next case
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WhatEndsAPause,
    ::testing::Values(PauseEnd{"CallerHangsUp", [](IdleWaits& t) { t.HangUp(); }, false},
                      PauseEnd{"Terminate", [](IdleWaits&) { kill(getpid(), SIGTERM); }, false}),
    [](const auto& info) { return std::string(info.param.what); });

// The delay calibration waits for the tick's edge: on Linux the clock
// starts in the last millisecond of a tick, so the edge is 1 ms away.
TEST(LinuxClock, StartsInTheLastMillisecondOfATick) {
  setenv("GABBY_CONSOLE", "none", 1);
  char name[6] = "gabby";
  char* argv[2] = {name, nullptr};
  LinuxPlatform platform(1, argv);
  const uint64_t first = platform.MonotonicMs();
  EXPECT_EQ(first * 1000 / 54925, 0u);
  EXPECT_EQ((first + 1) * 1000 / 54925, 1u);
}

}  // namespace
}  // namespace gabby
