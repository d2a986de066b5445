// The bounds of the caller's line: a caller who floods is left waiting in
// the kernel (TCP pushes back) instead of growing the door, and a caller who
// stops reading never makes the door wait, only counts as gone once the
// output queue has been full and untouched for the stall limit.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/linux/line.h"
#include "platform/linux/line_fd.h"
#include "platform/linux/linux_platform.h"

namespace gabby {
namespace {

using namespace std::chrono_literals;

// Both ends of a connected stream socket: the line's and the caller's, with
// small kernel buffers so a caller who reads nothing fills them quickly.
struct SocketPair {
  int line = -1, peer = -1;
  SocketPair() {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return;
    line = sv[0];
    peer = sv[1];
    const int small = 4096;
    setsockopt(line, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  }
  ~SocketPair() {
    close(line);
    close(peer);
  }
  // What the caller sent that the line has not read.
  int Unread() const {
    int waiting = 0;
    ioctl(line, FIONREAD, &waiting);
    return waiting;
  }
  // The caller writes until the kernel takes no more; returns how much.
  std::size_t Flood(int fd) const {
    const std::string block(4096, 'f');
    std::size_t sent = 0;
    for (ssize_t n; (n = send(fd, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL)) > 0;) {
      sent += static_cast<std::size_t>(n);
    }
    return sent;
  }
};

// A step that must not wait on the line: it runs on a thread, and a step
// still running after a generous deadline is a hang, not a slow machine.
template <typename Step>
bool FinishesWithoutWaiting(Step step) {
  auto done = std::async(std::launch::async, step);
  return done.wait_for(10s) == std::future_status::ready;
}

class LineLimits : public ::testing::Test {
 protected:
  void TearDown() override { SetOutputStallLimitMs(kDefaultOutputStallLimitMs); }
  SocketPair pair;
};

TEST_F(LineLimits, TheLineReadsNoMoreThanItIsAskedFor) {
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  const std::string sent(10000, 'x');
  ASSERT_EQ(write(pair.peer, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  std::deque<uint8_t> input;
  line->ReadAvailable(input, 300);
  EXPECT_EQ(input.size(), 300u);
  line->ReadAvailable(input, 0);
  EXPECT_EQ(input.size(), 300u);
  EXPECT_EQ(pair.Unread(), 10000 - 300);
}

TEST_F(LineLimits, WritingToACallerWhoReadsNothingNeverWaits) {
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  pair.Flood(pair.line);  // the kernel holds all it will
  // A file's worth, a byte at a time as the program sends it.
  ASSERT_TRUE(FinishesWithoutWaiting([&] {
    for (int i = 0; i < 1 << 20; ++i) {
      const uint8_t byte = 'o';
      line->Write(&byte, 1);
    }
    line->Push();
  }));
  EXPECT_TRUE(line->OutputFull());
  EXPECT_FALSE(line->OutputEmpty());
  EXPECT_TRUE(line->Carrier());  // full, but not yet for long
  EXPECT_EQ(line->PendingOutputFd(), pair.line);
}

TEST_F(LineLimits, AFullQueueTheLineTakesNothingFromIsACallerGone) {
  SetOutputStallLimitMs(200);
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  pair.Flood(pair.line);
  // Something queued but room left: a caller who is slow, not gone.
  line->Write(reinterpret_cast<const uint8_t*>("hello"), 5);
  line->Push();
  std::this_thread::sleep_for(300ms);
  line->Push();
  EXPECT_TRUE(line->Carrier());
  // The queue fills up, and nothing has been taken for longer than the
  // limit: the caller is gone, what was queued dropped.
  const std::string block(4096, 'o');
  for (int i = 0; i < 100 && line->Carrier(); ++i) {
    line->Write(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    line->Push();
  }
  EXPECT_FALSE(line->Carrier());
  EXPECT_TRUE(line->OutputEmpty());
  EXPECT_EQ(line->PendingOutputFd(), -1);
}

TEST_F(LineLimits, AFullQueueKeepsTheCallerUntilTheLimitPasses) {
  SetOutputStallLimitMs(400);
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  pair.Flood(pair.line);
  const std::string block(FdLine::kOutputQueueLimit, 'o');
  line->Write(reinterpret_cast<const uint8_t*>(block.data()), block.size());
  line->Push();
  ASSERT_TRUE(line->OutputFull());
  EXPECT_TRUE(line->Carrier());
  std::this_thread::sleep_for(500ms);
  line->Push();
  EXPECT_FALSE(line->Carrier());
}

TEST_F(LineLimits, ALineThatMovesIsNeverGoneHoweverFullItIs) {
  SetOutputStallLimitMs(200);
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  const std::string block(FdLine::kOutputQueueLimit, 'o');
  std::size_t read = 0;
  for (int round = 0; round < 6; ++round) {
    line->Write(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    line->Push();
    std::this_thread::sleep_for(100ms);
    char buffer[2048];
    const ssize_t n = recv(pair.peer, buffer, sizeof buffer, MSG_DONTWAIT);  // a slow reader
    if (n > 0) read += static_cast<std::size_t>(n);
    line->Push();
    EXPECT_TRUE(line->Carrier()) << "round " << round;
  }
  EXPECT_GT(read, 0u);
}

// The platform's FOSSIL calls on a real socket line: the input queue stops
// taking the line once full, and the status never waits for a stuck caller.
class PlatformLineLimits : public LineLimits {
 protected:
  void SetUp() override {
    setenv("GABBY_CONSOLE", "none", 1);
    setenv("GABBY_LINE", ("socket:" + std::to_string(pair.line)).c_str(), 1);
    setenv("GABBY_STALL_SECONDS", "1", 1);
    platform = std::make_unique<LinuxPlatform>(1, argv);
    ASSERT_EQ(platform->FossilInit(0), kFossilSignature);
  }
  void TearDown() override {
    platform->FossilDeinit(0);
    unsetenv("GABBY_STALL_SECONDS");
    LineLimits::TearDown();
  }
  char name[6] = "gabby";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<LinuxPlatform> platform;
};

TEST_F(PlatformLineLimits, AFloodingCallerWaitsInTheKernel) {
  // The door looks at the line pass after pass, taking nothing, while the
  // caller sends all the kernel takes.
  std::size_t sent = 0;
  for (int pass = 0; pass < 200; ++pass) {
    sent += pair.Flood(pair.peer);
    platform->FossilStatus(0);
  }
  ASSERT_GT(sent, 2 * LinuxPlatform::kInputQueueLimit);
  const std::size_t unread = static_cast<std::size_t>(pair.Unread());
  EXPECT_LE(sent - unread, LinuxPlatform::kInputQueueLimit);
  // What was taken is the caller's, in order.
  EXPECT_EQ(platform->FossilPeek(0), 'f');
  EXPECT_EQ(platform->FossilReceive(0), 'f');
}

TEST_F(PlatformLineLimits, TheStatusNeverWaitsAndAStuckCallerIsGone) {
  pair.Flood(pair.line);
  const std::string text(1000, 'o');
  ASSERT_TRUE(FinishesWithoutWaiting([&] {
    for (int i = 0; i < 200; ++i) {
      platform->FossilTransmitBlock(0, reinterpret_cast<const uint8_t*>(text.data()), text.size());
      platform->FossilStatus(0);
    }
  }));
  const uint16_t full = platform->FossilStatus(0);
  EXPECT_NE(full & kFossilStatusCarrier, 0);
  EXPECT_EQ(full & kFossilStatusOutputRoom, 0);
  EXPECT_EQ(full & kFossilStatusOutputEmpty, 0);
  // GABBY_STALL_SECONDS=1: the caller has taken nothing for longer.
  std::this_thread::sleep_for(1200ms);
  EXPECT_EQ(platform->FossilStatus(0) & kFossilStatusCarrier, 0);
}

}  // namespace
}  // namespace gabby
