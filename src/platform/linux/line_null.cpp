// A driver with nothing attached, for a chat at the console without a
// caller: no carrier, and whatever is sent goes nowhere.
#include "platform/linux/line.h"

namespace gabby {

namespace {

class NullLine : public LineBackend {
 public:
  int InputFd() const override { return -1; }
  void ReadAvailable(std::deque<uint8_t>&, std::size_t) override {}
  bool Carrier() override { return false; }
  void Write(const uint8_t*, std::size_t) override {}
  void Push() override {}
  void Flush(unsigned) override {}
  bool OutputEmpty() override { return true; }
  bool OutputFull() override { return false; }
  int PendingOutputFd() const override { return -1; }
  void SetDtr(bool) override {}
  void Release() override {}
};

}  // namespace

std::unique_ptr<LineBackend> OpenNullLine() { return std::make_unique<NullLine>(); }

}  // namespace gabby
