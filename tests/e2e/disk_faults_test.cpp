// GABBY's files when the disk is not what it should be: files that are no
// regular files, a log that other nodes write too, held file errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

using keys::kScanAltX;
using keys::ScanAlt;

// A named pipe in place of one of the program's files. Should the program
// block opening or reading it, the pipe's other end is opened and closed
// every few seconds, so that the run goes on and the test fails instead of
// hanging.
class NamedPipe {
 public:
  explicit NamedPipe(std::string path) : path_(std::move(path)) {
    EXPECT_EQ(mkfifo(path_.c_str(), 0644), 0) << path_;
    watchdog_ = std::thread([this] { Watch(); });
  }
  ~NamedPipe() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    watchdog_.join();
    EXPECT_FALSE(blocked_) << path_ << " held the program up";
  }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; })) {
      blocked_ = true;
      for (int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
        const int end = open(path_.c_str(), flags);
        if (end >= 0) close(end);
      }
    }
  }

  std::string path_;
  std::thread watchdog_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  bool blocked_ = false;
};

class DiskFaultsTest : public BbsTest {
 protected:
  // A released pipe's writer gets EPIPE, not a signal that ends the test.
  void SetUp() override {
    BbsTest::SetUp();
    signal(SIGPIPE, SIG_IGN);
  }

  int RunChat(uint64_t endMs = 5000) {
    pc.ExtendedKey(endMs, kScanAltX);
    return RunGabby({"-S"});
  }
};

TEST_F(DiskFaultsTest, AConfigurationThatIsANamedPipeIsRefusedAndNamed) {
  InstallBbs();
  std::filesystem::remove(pc.PathOf(kCtlPath));
  int code = 0;
  {
    NamedPipe pipe(pc.PathOf(kCtlPath));
    code = RunGabby({"-S"});
  }
  EXPECT_EQ(code, 3);
  const std::string screen = pc.SysopText();
  EXPECT_NE(screen.find("*** ERROR #3: GABBY.CTL not found! ***"), std::string::npos) << screen;
  EXPECT_NE(screen.find("is a named pipe, not a regular file"), std::string::npos) << screen;
}

TEST_F(DiskFaultsTest, ALogThatIsANamedPipeIsErrorFiveAndTheChatGoesOn) {
  InstallBbs();
  pc.Key(1000, "\r");  // the sysop acknowledges the message
  pc.CallerTypes(2000, "still here\r", 20);
  pc.StopAt(4000);
  int code = 0;
  {
    NamedPipe pipe(pc.PathOf(kLogPath));
    code = RunGabby({"-S"});
  }
  EXPECT_EQ(code, sim::SimulatedPc::kStopped);
  const std::string screen = pc.SysopText();
  EXPECT_NE(screen.find("*** ERROR #5: Can't open GABBY.LOG! ***"), std::string::npos) << screen;
  EXPECT_NE(screen.find("is a named pipe, not a regular file"), std::string::npos) << screen;
  EXPECT_NE(screen.find("still here"), std::string::npos) << screen;
  EXPECT_FALSE(session.config.logEnabled);
}

// The last-user file turns unreadable while the BBS rewrites it: the caller
// panel cannot read it, at chat start or on Alt-U. Its error is no business
// of the log's, which keeps every chat before.
struct HeldErrorCase {
  const char* name;
  uint32_t opensBeforeFault;  // the start-up reads the file once, the chat start once
  bool altU;
};

class HeldErrorTest : public DiskFaultsTest, public ::testing::WithParamInterface<HeldErrorCase> {};

TEST_P(HeldErrorTest, NeverWipesTheLog) {
  const HeldErrorCase& c = GetParam();
  InstallBbs();
  pc.WriteFile(kLogPath, "years of chats\r\n");
  pc.MakeUnreadable(kLastUserPath, c.opensBeforeFault);
  pc.CallerTypes(1000, "first\r", 20);
  pc.ExtendedKey(2000, ScanAlt('L'));  // off
  if (c.altU) pc.ExtendedKey(3000, ScanAlt('U'));
  pc.ExtendedKey(4000, ScanAlt('L'));  // on again
  pc.CallerTypes(5000, "second\r", 20);
  ASSERT_EQ(RunChat(8000), 0);
  const std::string log = Log();
  EXPECT_EQ(log.rfind("years of chats\r\n\r\n*** Chat Starts: ", 0), 0u) << log;
  EXPECT_NE(log.find("first\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("*** Log Begin: "), std::string::npos) << log;
  EXPECT_NE(log.find("second\r\n"), std::string::npos) << log;
  EXPECT_EQ(pc.SysopText().find("ERROR #5"), std::string::npos) << pc.SysopText();
}

INSTANTIATE_TEST_SUITE_P(Panels, HeldErrorTest,
                         ::testing::Values(HeldErrorCase{"AtChatStart", 1, false},
                                           HeldErrorCase{"OnAltU", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiskFaultsTest, ALogThatIsThereButCannotBeAppendedToEndsTheProgram) {
  InstallBbs();
  pc.WriteFile(kLogPath, "years of chats\r\n");
  pc.MakeUncreatable(kLogPath);
  EXPECT_EQ(RunChat(), 5);
  EXPECT_NE(pc.SysopText().find("Runtime error 5: file access failed."), std::string::npos);
  EXPECT_EQ(Log(), "years of chats\r\n");
}

}  // namespace
}  // namespace gabby::testing
