// GABBY_LINE=serial:DEVICE:BAUD: the port runs at that speed while the door
// has it, and gets its own back afterwards; without a speed it keeps its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/linux/line.h"
#include "support/pty_pair.h"

namespace gabby {
namespace {

// A pseudo-terminal playing the serial port, with a handle of the test's own
// on the device to look at its settings, which start at 2400 baud.
struct SerialPort : testing::PtyPair {
  SerialPort() {
    if (!OpenWatch()) return;
    termios mode = Mode();
    cfsetispeed(&mode, B2400);
    cfsetospeed(&mode, B2400);
    tcsetattr(watch, TCSANOW, &mode);
  }
  speed_t Speed() const {
    const termios mode = Mode();
    return cfgetospeed(&mode);
  }
};

TEST(SerialSpeed, TheNamedSpeedHoldsWhileTheLineIsOpen) {
  const struct {
    std::string suffix;
    speed_t whileOpen;
  } cases[] = {{"", B2400}, {":9600", B9600}, {":115200", B115200}, {":300", B300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    SerialPort port;
    ASSERT_GE(port.watch, 0);
    std::string error;
    auto line = OpenLine("serial:" + port.slave + c.suffix, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(port.Speed(), c.whileOpen);
    line->Release();
    EXPECT_EQ(port.Speed(), B2400);  // handed back as found
  }
}

TEST(SerialSpeed, ASpeedThatIsNoneIsRefusedAndTheDeviceLeftAlone) {
  SerialPort port;
  ASSERT_GE(port.watch, 0);
  for (const std::string speed : {"12345", "fast", "", "-9600", "9600x"}) {
    SCOPED_TRACE(speed);
    std::string error;
    EXPECT_FALSE(OpenLine("serial:" + port.slave + ":" + speed, error));
    EXPECT_NE(error.find("needs a speed"), std::string::npos) << error;
    EXPECT_EQ(port.Speed(), B2400);
  }
  std::string error;
  EXPECT_FALSE(OpenLine("serial::9600", error));
  EXPECT_NE(error.find("needs a device"), std::string::npos) << error;
}

}  // namespace
}  // namespace gabby
