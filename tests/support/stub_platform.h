// A platform for unit tests that answers every service with something inert:
// no key is ever waiting, the clock stands at a fixed moment, time moves only
// when the code pauses or waits, there is no FOSSIL driver and no speaker.
// A test installs it, sets the public fields it cares about, and overrides
// one or two calls in a small subclass when it needs behaviour of its own:
//
//   testing::StubPlatform platform;
//   platform.videoMode = kVideoModeMonochrome;
//
//   struct CallerOnLine : testing::StubPlatform {
//     uint16_t FossilStatus(uint16_t) override { return kFossilStatusCarrier; }
//   };
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace gabby::testing {

class StubPlatform : public Platform {
 public:
  // What EndProcess throws: ExitProcess unwinds to the test, which can
  // expect it and read the exit code.
  struct ProcessEnded {
    int code;
  };

  uint8_t videoMode = kVideoModeColourText;
  bool egaOrVga = true;
  // Tuesday, 22 Dec 2026, 14:30:05.
  DosDate date{2026, 12, 22, 2};
  DosTime time{14, 30, 5, 0};
  // Virtual milliseconds: pauses and waits add to them, nothing sleeps.
  uint64_t nowMs = 0;
  DosFiles files;

  // --- console: no key ever waits; a read gets Enter so no loop can hang.
  bool KeyAvailable() override { return false; }
  int PeekKey() override { return -1; }
  uint8_t ReadKey() override { return keys::kEnter; }
  void FlushTypeAhead() override {}

  uint8_t VideoMode() override { return videoMode; }
  bool HasEgaOrVga() override { return egaOrVga; }

  DosDate Date() override { return date; }
  DosTime Time() override { return time; }
  void PauseMs(uint32_t ms) override { nowMs += ms; }
  uint64_t MonotonicMs() override { return nowMs; }

  void ToneOn(uint16_t) override {}
  void ToneOff() override {}

  std::optional<std::string> GetEnv(std::string_view) override { return std::nullopt; }
  std::vector<std::string> Environment() override { return {}; }
  std::vector<std::string> Arguments() override { return {}; }
  DosFiles& Files() override { return files; }
  CommandProcessorResult RunCommandProcessor(const std::string&, const std::vector<std::string>&,
                                             std::string_view) override {
    return {false, -1, "no command processor"};
  }
  void EndProcess(int code) override { throw ProcessEnded{code}; }

  // --- FOSSIL: no driver is loaded, no caller is there.
  uint16_t FossilInit(uint16_t) override { return 0; }
  void FossilSetFlowControl(uint16_t, uint8_t) override {}
  uint16_t FossilStatus(uint16_t) override { return 0; }
  int FossilPeek(uint16_t) override { return -1; }
  uint8_t FossilReceive(uint16_t) override { return 0; }
  void FossilTransmit(uint16_t, uint8_t) override {}
  void FossilSetDtr(uint16_t, bool) override {}
  void FossilDeinit(uint16_t) override {}
  void FossilFlushOutput(uint16_t) override {}
  void FossilPurgeInput(uint16_t) override {}

  void SeedRandomFromTime() override {}
  uint32_t Random(uint32_t) override { return 0; }

  // Nothing ever arrives, so every wait lasts its whole timeout.
  void WaitForInput(uint32_t timeoutMs) override { nowMs += timeoutMs; }
};

}  // namespace gabby::testing
