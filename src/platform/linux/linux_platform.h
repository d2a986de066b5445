// The real Linux machine behind the platform interface.
//
// This first cut gives the program what it needs to start and end at a
// terminal: real time and pauses, files by DOS path, the environment and
// arguments, and a console whose screen is printed when the program ends.
// No caller line is attached yet, so the FOSSIL driver reports itself absent.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace gabby {

class LinuxPlatform : public Platform {
 public:
  LinuxPlatform(int argc, char** argv);

  bool KeyAvailable() override;
  uint8_t ReadKey() override;
  void FlushTypeAhead() override;

  uint8_t VideoMode() override { return kVideoModeColourText; }
  bool HasEgaOrVga() override { return true; }

  DosDate Date() override;
  DosTime Time() override;
  void PauseMs(uint32_t ms) override;
  uint64_t MonotonicMs() override;

  void ToneOn(uint16_t) override {}
  void ToneOff() override {}

  std::optional<std::string> GetEnv(std::string_view name) override;
  std::vector<std::string> Environment() override;
  std::vector<std::string> Arguments() override { return arguments_; }
  DosFiles& Files() override { return files_; }
  int RunCommandProcessor(const std::string& program,
                          const std::vector<std::string>& environment) override;
  void EndProcess(int code) override;

  uint16_t FossilInit(uint16_t) override { return 0; }
  void FossilSetFlowControl(uint16_t, uint8_t) override {}
  uint16_t FossilStatus(uint16_t) override { return kFossilStatusOutputEmpty; }
  int FossilPeek(uint16_t) override { return -1; }
  uint8_t FossilReceive(uint16_t) override { return 0; }
  void FossilTransmit(uint16_t, uint8_t) override {}
  void FossilSetDtr(uint16_t, bool) override {}
  void FossilDeinit(uint16_t) override {}
  void FossilFlushOutput(uint16_t) override {}
  void FossilPurgeInput(uint16_t) override {}

  void SeedRandomFromTime() override;
  uint32_t Random(uint32_t n) override;

  void WaitForInput(uint32_t timeoutMs) override;

 private:
  void PrintScreen();

  std::vector<std::string> arguments_;
  DosFiles files_;
  std::mt19937 random_;
};

}  // namespace gabby
