// A serial line is the BBS's: handed back with the settings it had, and never
// hung up by our closing it. A pseudo-terminal stands in for the port; a
// second handle on it shows the settings it is left with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/linux/line.h"
#include "platform/linux/linux_platform.h"
#include "support/pty_pair.h"

namespace gabby {
namespace {

// The pseudo-terminal playing the port; its watch shows the settings.
using Port = testing::PtyPair;

// The port as a BBS leaves it for a door: a cooked line that hangs up on the
// last close, as Linux serial ports do by default.
termios BbsMode(const Port& port) {
  termios mode = port.Mode();
  mode.c_cflag |= HUPCL;
  mode.c_cflag &= ~CLOCAL;
  mode.c_lflag |= ICANON | ECHO;
  return mode;
}

// Everything but HUPCL, which stays off: left on, our close would drop DTR
// under a caller the BBS keeps.
void ExpectSameSettingsButHupcl(const termios& got, const termios& want) {
  EXPECT_EQ(got.c_iflag, want.c_iflag);
  EXPECT_EQ(got.c_oflag, want.c_oflag);
  EXPECT_EQ(got.c_cflag | HUPCL, want.c_cflag | HUPCL);
  EXPECT_EQ(got.c_lflag, want.c_lflag);
  EXPECT_EQ(cfgetospeed(&got), cfgetospeed(&want));
  EXPECT_EQ(std::memcmp(got.c_cc, want.c_cc, sizeof got.c_cc), 0);
}

TEST(SerialHandBack, TheFoundSettingsComeBackAndNoCloseHangsUp) {
  Port port;
  ASSERT_TRUE(port.OpenWatch());
  const termios found = BbsMode(port);
  ASSERT_EQ(tcsetattr(port.watch, TCSANOW, &found), 0);
  std::string error;
  auto line = OpenSerialLine(port.slave, error);
  ASSERT_TRUE(line) << error;
  // While we hold the port, an end we did not plan (a crash, SIGKILL) must
  // not hang the caller up either.
  EXPECT_EQ(port.Mode().c_cflag & HUPCL, 0u);
  EXPECT_EQ(port.Mode().c_lflag & ICANON, 0u);
  line->Release();
  line.reset();
  const termios after = port.Mode();
  EXPECT_EQ(after.c_cflag & HUPCL, 0u);
  ExpectSameSettingsButHupcl(after, found);
}

// A fatal error after the line was opened ends the process through
// EndProcess: the line is handed back there too.
TEST(SerialHandBack, AnExitWithoutDeinitHandsTheLineBack) {
  Port port;
  ASSERT_TRUE(port.OpenWatch());
  const termios found = BbsMode(port);
  ASSERT_EQ(tcsetattr(port.watch, TCSANOW, &found), 0);
  const pid_t child = fork();
  if (child == 0) {
    setenv("GABBY_CONSOLE", "none", 1);
    setenv("GABBY_LINE", ("serial:" + port.slave).c_str(), 1);
    char name[] = "gabby";
    char* argv[] = {name, nullptr};
    LinuxPlatform platform(1, argv);
    if (platform.FossilInit(0) != kFossilSignature) _exit(20);
    platform.EndProcess(7);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  ExpectSameSettingsButHupcl(port.Mode(), found);
}

}  // namespace
}  // namespace gabby
