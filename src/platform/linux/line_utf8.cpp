#include "platform/linux/line_utf8.h"

#include <string>

#include "platform/linux/linux_platform.h"
#include "platform/utf8_conversion.h"

namespace gabby {

namespace {

class Utf8Line : public LineBackend {
 public:
  explicit Utf8Line(std::unique_ptr<LineBackend> line) : line_(std::move(line)) {}

  std::unique_ptr<LineBackend> TakeLine() { return std::move(line_); }

  int InputFd() const override { return line_->InputFd(); }

  // The caller's bytes, read as far as the queue has room, and converted;
  // a character cut by the end of a read waits in the decoder for the rest.
  // A character is never more bytes than came for it, but one cut short by
  // the first byte of a read adds its '?': the queue's bound is passed by
  // one at most.
  void ReadAvailable(std::deque<uint8_t>& input, std::size_t most) override {
    raw_.clear();
    line_->ReadAvailable(raw_, most);
    uint8_t out[Utf8Decoder::kMostOut];
    for (uint8_t byte : raw_) {
      const int n = decoder_.Take(byte, out);
      input.insert(input.end(), out, out + n);
    }
  }

  bool Carrier() override { return line_->Carrier(); }

  // Text without the upper half (most of it: the chat's typing, ANSI
  // sequences) passes as it is; other blocks are converted whole, so a
  // full queue drops a character whole, never half of one.
  void Write(const uint8_t* data, std::size_t n) override {
    if (!HasUpperHalf(data, n)) {
      line_->Write(data, n);
      return;
    }
    converted_.clear();
    AppendCp437AsUtf8(converted_, data, n);
    line_->Write(reinterpret_cast<const uint8_t*>(converted_.data()), converted_.size());
  }

  void Push() override { line_->Push(); }
  void Flush(unsigned timeoutMs) override { line_->Flush(timeoutMs); }
  bool OutputEmpty() override { return line_->OutputEmpty(); }
  bool OutputFull() override { return line_->OutputFull(); }
  int PendingOutputFd() const override { return line_->PendingOutputFd(); }
  int CarrierCheckMs() const override { return line_->CarrierCheckMs(); }
  void SetDtr(bool raised) override { line_->SetDtr(raised); }
  bool HasTelephone() const override { return line_->HasTelephone(); }
  bool HasModemControl() const override { return line_->HasModemControl(); }
  void Release() override { line_->Release(); }

 private:
  std::unique_ptr<LineBackend> line_;
  Utf8Decoder decoder_;
  // Reused between reads, but clear() leaves a deque only its first block
  // (512 bytes): a longer read allocates the rest again each time.
  std::deque<uint8_t> raw_;
  // Reused between writes: it keeps its capacity, so a write allocates only
  // when it is longer than every one before.
  std::string converted_;
};

}  // namespace

std::unique_ptr<LineBackend> ConvertUtf8Line(std::unique_ptr<LineBackend> line) {
  if (!line || dynamic_cast<Utf8Line*>(line.get()) != nullptr) return line;
  return std::make_unique<Utf8Line>(std::move(line));
}

std::unique_ptr<LineBackend> StopConvertingUtf8(std::unique_ptr<LineBackend> line) {
  auto* converting = dynamic_cast<Utf8Line*>(line.get());
  return converting != nullptr ? converting->TakeLine() : std::move(line);
}

void LinuxPlatform::LineConvertsUtf8(bool utf8) {
  line_ = utf8 ? ConvertUtf8Line(std::move(line_)) : StopConvertingUtf8(std::move(line_));
}

}  // namespace gabby
