// Where the Linux platform stops waiting for a side that is gone or will
// not take more: the wait for a caller when the sysop's terminal goes away.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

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

}  // namespace
}  // namespace gabby
