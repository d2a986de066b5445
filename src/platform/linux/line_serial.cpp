// A modem on a serial port: carrier from DCD, DTR really lowered and raised.
// We open the device ourselves, so we close it, with the settings it had
// put back first; all but HUPCL, which is off from the moment we open the
// port: a close of ours, planned or not, must never drop DTR under a caller
// the BBS keeps on line after the door.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/linux/line.h"
#include "platform/linux/line_fd.h"

namespace gabby {

namespace {

class SerialLine : public LineBackend {
 public:
  static constexpr int kModemLineCheckMs = 1000;

  SerialLine(int fd, const termios& saved) : fd_(fd), saved_(saved), io_(fd, fd) {
    int lines = 0;
    // A pseudo-terminal has no modem lines: its carrier is always there.
    modemLines_ = ioctl(fd_, TIOCMGET, &lines) == 0;
  }

  ~SerialLine() override { Close(); }

  int InputFd() const override { return io_.InFd(); }

  void ReadAvailable(std::deque<uint8_t>& input, std::size_t most) override {
    io_.ReadAvailable(input, most);
  }

  bool Carrier() override {
    if (io_.Lost()) return false;
    int lines = 0;
    if (!modemLines_ || ioctl(fd_, TIOCMGET, &lines) != 0) return true;
    return (lines & TIOCM_CAR) != 0;
  }

  void Write(const uint8_t* data, std::size_t n) override { io_.Write(data, n); }
  void Push() override { io_.Push(); }
  void Flush(unsigned timeoutMs) override { io_.Flush(timeoutMs); }
  bool OutputFull() override { return io_.Full(); }
  int PendingOutputFd() const override { return io_.PendingFd(); }

  // Nothing wakes a wait when DCD drops (CLOCAL is set, and TIOCMIWAIT
  // blocks a thread of its own), so a port with modem lines is looked at
  // once a second; a pseudo-terminal hangs up through its descriptor.
  int CarrierCheckMs() const override {
    const int stall = io_.MsUntilStall();
    if (!modemLines_) return stall;
    return stall >= 0 && stall < kModemLineCheckMs ? stall : kModemLineCheckMs;
  }

  bool OutputEmpty() override {
    if (!io_.Empty()) return false;
    int queued = 0;
    return fd_ < 0 || ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0;
  }

  void SetDtr(bool raised) override {
    if (fd_ < 0) return;
    int dtr = TIOCM_DTR;
    // Fails on a pseudo-terminal, which has no DTR to change.
    ioctl(fd_, raised ? TIOCMBIS : TIOCMBIC, &dtr);
  }

  bool HasTelephone() const override { return true; }
  bool HasModemControl() const override { return modemLines_; }

  void Release() override {
    io_.MarkLost();
    Close();
  }

 private:
  void Close() {
    if (fd_ < 0) return;
    termios handBack = saved_;
    handBack.c_cflag &= ~HUPCL;
    tcsetattr(fd_, TCSANOW, &handBack);
    close(fd_);
    fd_ = -1;
  }

  int fd_;
  termios saved_;
  bool modemLines_ = false;
  FdLine io_;
};

// The speeds termios can name.
constexpr struct {
  long baud;
  speed_t code;
} kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool SpeedCode(long baud, speed_t& code) {
  for (const auto& s : kSpeeds) {
    if (s.baud != baud) continue;
    code = s.code;
    return true;
  }
  return false;
}

}  // namespace

bool SerialSpeedKnown(long baud) {
  speed_t code{};
  return SpeedCode(baud, code);
}

std::unique_ptr<LineBackend> OpenSerialLine(const std::string& device, unsigned baud,
                                            std::string& error) {
  const std::string where = "serial:" + device;
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = where + ": " + std::strerror(errno);
    return nullptr;
  }
  termios saved{};
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) {
    error = where + ": not a serial device";
    close(fd);
    return nullptr;
  }
  // Eight clean bits both ways, at the speed asked for or the one the port
  // already has. CLOCAL: a carrier drop must not hang the device up under
  // us; we read DCD ourselves, and a raised DTR can take the next call.
  termios raw = saved;
  cfmakeraw(&raw);
  speed_t speed{};
  if (baud != 0) {
    if (!SpeedCode(static_cast<long>(baud), speed)) {
      error = where + ": no such speed " + std::to_string(baud);
      close(fd);
      return nullptr;
    }
    cfsetispeed(&raw, speed);
    cfsetospeed(&raw, speed);
  }
  raw.c_cflag |= CREAD | CLOCAL;
  raw.c_cflag &= ~HUPCL;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    error = where + ": " + std::strerror(errno);
    close(fd);
    return nullptr;
  }
  return std::make_unique<SerialLine>(fd, saved);
}

}  // namespace gabby
