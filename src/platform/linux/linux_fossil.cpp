// The FOSSIL driver's calls carried onto the caller's line: the back-end
// GABBY_LINE names is opened by the first FossilInit, and its bytes are read
// into input_ as the calls look for them, as far as the queue has room.
// Output is queued and pushed out without waiting; only the calls that end
// a call (DTR, deinit, the driver's flush) wait for the line.
#include <algorithm>
#include <charconv>
#include <deque>
#include <string>

#include "platform/keys.h"
#include "platform/linux/linux_platform.h"

#include <algorithm>
#include "platform/linux/signals.h"

namespace gabby {

namespace {

constexpr uint8_t kCtrlC = 3;

// GABBY_STALL_SECONDS: how long a caller whose output queue is full may
// take nothing before counting as gone (whole seconds, 1 or more).
void SetStallLimitFromEnvironment(const std::string& text) {
  unsigned seconds = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  const bool valid = !text.empty() && fault == std::errc() && end == text.data() + text.size() &&
                     seconds >= 1 && seconds <= 24 * 3600;
  SetOutputStallLimitMs(valid ? seconds * 1000 : kDefaultOutputStallLimitMs);
}

// The PC codes of the keys that end the wait for a caller: Esc, Ctrl-C and
// Alt-X (an extended key).
bool EndsWaitForCaller(const std::deque<uint8_t>& keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == keys::kExtended && i + 1 < keys.size()) {
      if (keys[++i] == keys::kScanAltX) return true;
    } else if (keys[i] == keys::kEsc || keys[i] == kCtrlC) {
      return true;
    }
  }
  return false;
}

}  // namespace

void LinuxPlatform::ShowWaitForCaller(const std::string& address) {
  const std::size_t colon = address.rfind(':');
  const std::string host = colon == std::string::npos ? "localhost" : address.substr(0, colon);
  const std::string port = colon == std::string::npos ? address : address.substr(colon + 1);
  console.WriteLine("Waiting for a caller on " + address + " ...");
  console.WriteLine("A caller connects with: telnet " + host + " " + port);
  if (hasConsole_) console.WriteLine("Alt-X, Esc or Ctrl-C ends the wait.");
}

bool LinuxPlatform::SysopEndsWait() {
  // Keys pressed meanwhile that do not end it are dropped: the chat has not
  // started, and nothing typed at the wait belongs in it.
  std::deque<uint8_t> pressed;
  terminal_.ReadKeys(pressed);
  DrawConsole();  // a resize redraws at once
  return EndsWaitForCaller(pressed);
}

uint16_t LinuxPlatform::FossilInit(uint16_t) {
  if (consoleDeferred_) {
    consoleDeferred_ = false;
    OpenConsoleNow();
  }
  if (!line_) {
    std::string error;
    std::string setting = GetEnv("GABBY_LINE").value_or("");
    if (setting.empty()) setting = droppedLine_;
    SetStallLimitFromEnvironment(GetEnv("GABBY_STALL_SECONDS").value_or(""));
    const bool waitsForCaller = setting.rfind("listen:", 0) == 0;
    bool sysopEndedWait = false;
    const bool consoleWatched = waitsForCaller && hasConsole_;
    if (waitsForCaller) {
      // Until a caller connects the sysop sees why nothing happens and how
      // to stop waiting, and SIGTERM still ends the program.
      ShowWaitForCaller(setting.substr(7));
      BeforeBlocking();
      TerminateEndsAtOnce(true, 1);
      if (hasConsole_) {
        SetCallerWaitWatch({terminal_.InputFd(), [this, &sysopEndedWait] {
                              sysopEndedWait = SysopEndsWait();
                              return sysopEndedWait;
                            }});
      }
    }
    line_ = OpenLine(setting, error);
    SetCallerWaitWatch({});
    TerminateEndsAtOnce(false, 1);
    if (sysopEndedWait) {
      exitNote_ = "GABBY: the sysop ended the wait for a caller";
      EndProcess(1);
    }
    if (!line_ && consoleWatched) {
      // The wait ended because the sysop's terminal went away: the program
      // ends as it would in the session, LoseConsole saying why.
      CheckConsole();
      if (!hasConsole_) EndProcess(1);
    }
    if (!line_) {
      exitNote_ = "GABBY_LINE: " + error;
      return 0;
    }
    carrierLost_ = false;
  }
  return kFossilSignature;
}

void LinuxPlatform::FossilSetFlowControl(uint16_t, uint8_t) {}

uint16_t LinuxPlatform::FossilStatus(uint16_t) {
  TakeCallerBytes();
  if (!line_) return kFossilStatusOutputRoom | kFossilStatusOutputEmpty;
  // Output is pushed here only once the queue is full, which also tells a
  // stalled caller: a look at the carrier after every character would send
  // every character as a packet of its own. It goes before the next wait
  // or pause, or once the queue holds a block.
  if (line_->OutputFull()) line_->Push();
  uint16_t status = 0;
  if (!line_->OutputFull()) status |= kFossilStatusOutputRoom;
  if (line_->OutputEmpty()) status |= kFossilStatusOutputEmpty;
  if (!carrierLost_ && line_->Carrier()) status |= kFossilStatusCarrier;
  if (!input_.empty()) status |= kFossilStatusInputReady;
  return status;
}

int LinuxPlatform::FossilPeek(uint16_t) {
  // The line is read only once the queue is empty: a byte at a time costs
  // no system call, and a flood waits in the kernel.
  if (input_.empty()) TakeCallerBytes();
  return input_.empty() ? -1 : input_.front();
}

uint8_t LinuxPlatform::FossilReceive(uint16_t) {
  while (input_.empty()) {
    if (!line_ || carrierLost_ || !line_->Carrier()) return 0;
    BeforeBlocking();
    BlockForInput(kSignalCheckMs);
    TakeCallerBytes();
  }
  const uint8_t byte = input_.front();
  input_.pop_front();
  return byte;
}

std::size_t LinuxPlatform::FossilPeekBlock(uint16_t, uint8_t* out, std::size_t most) {
  if (input_.empty()) TakeCallerBytes();
  const std::size_t n = std::min(most, input_.size());
  std::copy(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n), out);
  return n;
}

void LinuxPlatform::FossilSkip(uint16_t, std::size_t n) {
  input_.erase(input_.begin(),
               input_.begin() + static_cast<std::ptrdiff_t>(std::min(n, input_.size())));
}

void LinuxPlatform::FossilTransmit(uint16_t, uint8_t ch) {
  if (line_) line_->Write(&ch, 1);
}

void LinuxPlatform::FossilTransmitBlock(uint16_t, const uint8_t* data, std::size_t n) {
  if (line_) line_->Write(data, n);
}

void LinuxPlatform::FossilSetDtr(uint16_t, bool raised) {
  if (!line_) return;
  line_->Flush(EndOfCallFlushMs());
  line_->SetDtr(raised);
}

void LinuxPlatform::FossilDeinit(uint16_t) {
  if (!line_) return;
  line_->Flush(EndOfCallFlushMs());
  line_->Release();
  line_.reset();
}

void LinuxPlatform::FossilFlushOutput(uint16_t) {
  if (line_) line_->Flush(EndOfCallFlushMs());
}

void LinuxPlatform::FossilPurgeInput(uint16_t) {
  InputMayHaveCome();
  TakeCallerBytes();
  input_.clear();
}

bool LinuxPlatform::LineHasTelephone() { return line_ && line_->HasTelephone(); }

bool LinuxPlatform::LineHasModemControl() { return line_ && line_->HasModemControl(); }

}  // namespace gabby
