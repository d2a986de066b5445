// The caller on standard input and output: a door whose BBS connects the
// caller to the door's streams. The streams stay the BBS's: we change their
// modes while we run and put them back when the line is handed back.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/linux/line.h"
#include "platform/linux/line_fd.h"

namespace gabby {

namespace {

class StdioLine : public LineBackend {
 public:
  bool Open(std::string& error) {
    if (fcntl(STDIN_FILENO, F_GETFL) < 0 || fcntl(STDOUT_FILENO, F_GETFL) < 0) {
      error = "stdio: standard input or output is not open";
      return false;
    }
    // Sockets are read and written without waiting call by call; anything
    // else is switched to non-blocking for as long as we hold it.
    if (!IsSocket(STDIN_FILENO)) inFlags_ = MakeNonBlocking(STDIN_FILENO);
    if (!IsSocket(STDOUT_FILENO)) outFlags_ = MakeNonBlocking(STDOUT_FILENO);
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedMode_) == 0) {
      termios raw = savedMode_;
      cfmakeraw(&raw);
      if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) rawMode_ = true;
    }
    io_ = FdLine(STDIN_FILENO, STDOUT_FILENO);
    return true;
  }

  ~StdioLine() override { Restore(); }

  int InputFd() const override { return io_.InFd(); }

  void ReadAvailable(std::deque<uint8_t>& input, std::size_t most) override {
    io_.ReadAvailable(input, most);
  }

  bool Carrier() override {
    if (LineHangUpNoted()) io_.MarkLost();
    return !io_.Lost();
  }

  void Write(const uint8_t* data, std::size_t n) override { io_.Write(data, n); }
  void Push() override { io_.Push(); }
  void Flush(unsigned timeoutMs) override { io_.Flush(timeoutMs); }
  bool OutputEmpty() override { return io_.Empty(); }
  bool OutputFull() override { return io_.Full(); }
  int PendingOutputFd() const override { return io_.PendingFd(); }
  int CarrierCheckMs() const override { return io_.MsUntilStall(); }

  // There is no wire of ours to drop: lowering DTR ends our part of the
  // call, as a modem's hang-up would, and the streams are left to the BBS.
  void SetDtr(bool raised) override {
    if (!raised) io_.MarkLost();
  }

  void Release() override {
    Restore();
    io_.MarkLost();
  }

 private:
  void Restore() {
    if (rawMode_) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode_);
    rawMode_ = false;
    // In the reverse order of setting: when both are one open file, the
    // flags stdout had before were already stdin's non-blocking ones.
    if (outFlags_ >= 0) fcntl(STDOUT_FILENO, F_SETFL, outFlags_);
    if (inFlags_ >= 0) fcntl(STDIN_FILENO, F_SETFL, inFlags_);
    inFlags_ = outFlags_ = -1;
  }

  FdLine io_;
  termios savedMode_{};
  bool rawMode_ = false;
  int inFlags_ = -1;
  int outFlags_ = -1;
};

}  // namespace

std::unique_ptr<LineBackend> OpenStdioLine(std::string& error) {
  auto line = std::make_unique<StdioLine>();
  if (!line->Open(error)) return nullptr;
  return line;
}

}  // namespace gabby
