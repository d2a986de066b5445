// An inherited, connected socket carrying the caller's bytes as they are.
// The socket is the BBS's: we never close it, but lowering DTR shuts the
// connection down, which is the hang-up the program asked for.
#include <sys/socket.h>

#include "platform/linux/line.h"
#include "platform/linux/line_fd.h"

namespace gabby {

namespace {

class SocketLine : public LineBackend {
 public:
  explicit SocketLine(int fd) : fd_(fd), io_(fd, fd) {}

  int InputFd() const override { return io_.InFd(); }

  void ReadAvailable(std::deque<uint8_t>& input, std::size_t most) override {
    io_.ReadAvailable(input, most);
  }

  bool Carrier() override { return !io_.Lost(); }
  void Write(const uint8_t* data, std::size_t n) override { io_.Write(data, n); }
  void Push() override { io_.Push(); }
  void Flush(unsigned timeoutMs) override { io_.Flush(timeoutMs); }
  bool OutputEmpty() override { return io_.Empty(); }
  bool OutputFull() override { return io_.Full(); }
  int PendingOutputFd() const override { return io_.PendingFd(); }
  int CarrierCheckMs() const override { return io_.MsUntilStall(); }

  void SetDtr(bool raised) override {
    if (raised) return;
    shutdown(fd_, SHUT_RDWR);
    io_.MarkLost();
  }

  void Release() override { io_.MarkLost(); }

 private:
  int fd_;
  FdLine io_;
};

}  // namespace

std::unique_ptr<LineBackend> OpenSocketLine(int fd, std::string& error) {
  if (!CheckConnectedSocket(fd, error)) {
    error = "socket:" + std::to_string(fd) + ": " + error;
    return nullptr;
  }
  return std::make_unique<SocketLine>(fd);
}

}  // namespace gabby
