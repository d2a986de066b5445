#include "line/fossil.h"

#include "line/screen_recording.h"
#include "platform/platform.h"

namespace gabby {

LineSettings lineSettings;

namespace {

constexpr uint8_t kNul = 0;
constexpr uint8_t kBs = 8;
constexpr uint8_t kDel = 127;
constexpr int kNulsTakenAtOnce = 256;

uint16_t Port() { return lineSettings.fossilPort; }

// Where the run PeekRemoteRun showed was looked at, for the recording.
RecordingMark peekedRun;

}  // namespace

bool InitFossil(const LineSettings& settings) {
  lineSettings = settings;
  ForgetScreenRecording();
  peekedRun = {};
  if (Plat().FossilInit(Port()) != kFossilSignature) return false;
  Plat().LineConvertsUtf8(settings.callerUtf8);
  Plat().FossilSetFlowControl(Port(), 0xF8);
  return true;
}

bool CarrierPresent() {
  if (lineSettings.testMode) return true;
  // Only the status's low byte counts; a mask with higher bits never matches.
  const uint16_t mask = lineSettings.carrierMask;
  return (Plat().FossilStatus(Port()) & 0xFF & mask) == mask;
}

std::string ReadRemoteChar() {
  if (lineSettings.testMode) return {};
  // Telnet clients send CR NUL for Enter on a clean-bytes line: the NUL is
  // no character of the caller's. A queue full of them is taken a bounded
  // number at a time.
  for (int nuls = 0; nuls < kNulsTakenAtOnce && Plat().FossilPeek(Port()) >= 0; ++nuls) {
    const uint8_t c = Plat().FossilReceive(Port());
    if (c == kNul) continue;
    // Terminals send DEL for their Backspace key; the chat's is BS.
    std::string typed(1, static_cast<char>(c == kDel ? kBs : c));
    RecordInput(typed);
    return typed;
  }
  return {};
}

std::size_t PeekRemoteRun(char* out, std::size_t most) {
  if (lineSettings.testMode) return 0;
  const std::size_t n = Plat().FossilPeekBlock(Port(), reinterpret_cast<uint8_t*>(out), most);
  if (n > 0) peekedRun = MarkInput();
  return n;
}

void TakeRemoteRun(std::size_t n) {
  if (n == 0) return;
  if (ScreenRecording()) {
    std::string typed(n, '\0');
    typed.resize(Plat().FossilPeekBlock(Port(), reinterpret_cast<uint8_t*>(typed.data()), n));
    RecordInputAt(peekedRun, typed);
  }
  peekedRun = {};
  Plat().FossilSkip(Port(), n);
}

std::string DrainRemoteInput() {
  std::string all;
  unsigned taken = 0;
  for (std::string c = ReadRemoteChar(); !c.empty() && ++taken <= kDrainLimit;
       c = ReadRemoteChar()) {
    if (all.size() < 255) all += c;
  }
  return all;
}

bool OutputRoom() {
  return lineSettings.testMode || (Plat().FossilStatus(Port()) & kFossilStatusOutputRoom) != 0;
}

void PurgeRemoteInput() { Plat().FossilPurgeInput(Port()); }

void FlushRemoteOutput() { Plat().FossilFlushOutput(Port()); }

void SetDtr(int level) { Plat().FossilSetDtr(Port(), level != 0); }

void WaitTransmitterEmpty() {
  FlushRemoteOutput();
  const uint64_t start = Plat().MonotonicMs();
  while ((Plat().FossilStatus(Port()) & kFossilStatusOutputEmpty) == 0) {
    if (Plat().MonotonicMs() - start >= kTransmitterWaitLimitMs) return;
    Plat().PauseMs(10);
  }
}

void DeinitFossil() { Plat().FossilDeinit(Port()); }

}  // namespace gabby
