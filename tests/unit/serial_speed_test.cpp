// GABBY_LINE=serial:DEVICE:BAUD: the port runs at that speed while the door
// has it, and gets its own back afterwards; without a speed it keeps its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/linux/line.h"

namespace gabby {
namespace {

// A pseudo-terminal playing the serial port, with a handle of the test's own
// on the device to look at its settings, which start at 2400 baud.
class SerialPort {
 public:
  SerialPort() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    device_ = ptsname(master_);
    watch_ = open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode{};
    tcgetattr(watch_, &mode);
    cfsetispeed(&mode, B2400);
    cfsetospeed(&mode, B2400);
    tcsetattr(watch_, TCSANOW, &mode);
  }
  ~SerialPort() {
    if (watch_ >= 0) close(watch_);
    if (master_ >= 0) close(master_);
  }
  bool Ok() const { return watch_ >= 0; }
  const std::string& Device() const { return device_; }
  speed_t Speed() const {
    termios mode{};
    tcgetattr(watch_, &mode);
    return cfgetospeed(&mode);
  }

 private:
  int master_ = -1;
  int watch_ = -1;
  std::string device_;
};

TEST(SerialSpeed, TheNamedSpeedHoldsWhileTheLineIsOpen) {
  const struct {
    std::string suffix;
    speed_t whileOpen;
  } cases[] = {{"", B2400}, {":9600", B9600}, {":115200", B115200}, {":300", B300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix);
    SerialPort port;
    ASSERT_TRUE(port.Ok());
    std::string error;
    auto line = OpenLine("serial:" + port.Device() + c.suffix, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(port.Speed(), c.whileOpen);
    line->Release();
    EXPECT_EQ(port.Speed(), B2400);  // handed back as found
  }
}

TEST(SerialSpeed, ASpeedThatIsNoneIsRefusedAndTheDeviceLeftAlone) {
  SerialPort port;
  ASSERT_TRUE(port.Ok());
  for (const std::string speed : {"12345", "fast", "", "-9600", "9600x"}) {
    SCOPED_TRACE(speed);
    std::string error;
    EXPECT_FALSE(OpenLine("serial:" + port.Device() + ":" + speed, error));
    EXPECT_NE(error.find("needs a speed"), std::string::npos) << error;
    EXPECT_EQ(port.Speed(), B2400);
  }
  std::string error;
  EXPECT_FALSE(OpenLine("serial::9600", error));
  EXPECT_NE(error.find("needs a device"), std::string::npos) << error;
}

}  // namespace
}  // namespace gabby
