// A small BBS on the simulated PC for the harnesses that run GABBY whole:
// the same layout as the tests' BBS (C:\GABBY\GABBY.CTL, C:\BBS\OPUS.PRM,
// C:\BBS\USER.DAT, C:\BBS\LASTUS01.DAT), a fresh machine per input.
//
// Every run ends on the virtual clock (StopAt), and the sysop's and the
// caller's last input lies beyond that end, so a run that simply goes on
// waiting is stopped, not stalled. What the machine still reports as a stall
// (a busy loop, runaway output) is a hang of the program: the harness aborts
// with the machine's reason, and libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/hostkit_state.h"
#include "platform/keys.h"
#include "platform/sim/simulated_pc.h"
#include "session/session_state.h"
#include "session/startup.h"
#include "tests/support/bbs_files.h"
#include "tools/host_files_writer.h"

namespace gabby::fuzz {

constexpr const char* kCtlPath = "C:\\GABBY\\GABBY.CTL";
constexpr const char* kParameterPath = "C:\\BBS\\OPUS.PRM";
constexpr const char* kUserFilePath = "C:\\BBS\\USER.DAT";
constexpr const char* kLastUserPath = "C:\\BBS\\LASTUS01.DAT";

using testing::DefaultCaller;
using testing::DosText;

inline std::string ParameterFile() {
  return tools::BuildParameterFile(testing::DefaultParameters());
}

inline std::string UserFile() {
  return tools::BuildUserFile({testing::DefaultSysop(), DefaultCaller()});
}

// The configuration of the demo system's kind: colours, a macro, an
// abbreviation, the co-sysop's name and typing speed.
inline std::vector<std::string> ConfigurationLines() {
  return {"PRMPATH=C:\\BBS\\OPUS.PRM",
          "USERCOL=11",
          "SYSCOL=14",
          "COSYSOPNAME=Otto Matic",
          "TYPESPEED=80",
          "F02 Hello!",
          "\"BRB\" \"@be right back\"",
          "DISTURBLINE=One moment, please."};
}

// A fresh machine with the whole BBS installed; a harness then replaces the
// file it fuzzes.
class FuzzBbs {
 public:
  FuzzBbs() {
    ResetSessionState();
    ResetHostKitState();
    pc.SetEnv("GABBY", "C:\\GABBY");
    pc.StartAt(2026, 12, 22, 14, 30, 5);
    // Typing pauses as a person's vary; never all 0 ms, which would type a
    // looping script as fast as the machine can.
    pc.RandomNumbers({37, 61, 12, 73, 45});
    pc.WriteFile(kCtlPath, DosText(ConfigurationLines()));
    pc.WriteFile(kParameterPath, ParameterFile());
    pc.WriteFile(kUserFilePath, UserFile());
    pc.WriteFile(kLastUserPath, tools::BuildLastUserRecord(DefaultCaller()));
  }

  // The sysop's side of a chat from fromMs on: typing with an abbreviation
  // and a macro, the caller's panel, the caller typing back, and Alt-X.
  void ScriptChat(uint64_t fromMs) {
    pc.Type(fromMs, "hi brb ", 60);
    pc.ExtendedKey(fromMs + 600, keys::ScanF(2));
    pc.ExtendedKey(fromMs + 900, keys::kScanAltU);
    pc.Key(fromMs + 2200, " ");
    pc.CallerTypes(fromMs + 2700, "hello there\r", 50);
    pc.ExtendedKey(fromMs + 4700, keys::kScanAltX);
  }

  // Runs GABBY until it ends or the virtual clock reaches stopAtMs, with a
  // key and a caller's byte still to come after that, so waits never run
  // dry. A stall aborts the harness with its reason.
  int Run(std::vector<std::string> arguments, uint64_t stopAtMs) {
    pc.Key(stopAtMs + 1000, "\r");
    pc.Caller(stopAtMs + 1000, "\r");
    pc.StopAt(stopAtMs);
    pc.Arguments(std::move(arguments));
    const int code = pc.Run([] { StartUp(); });
    if (code == sim::SimulatedPc::kStalled) {
      std::fprintf(stderr, "GABBY hangs: %s\n", pc.StallReason().c_str());
      std::abort();
    }
    return code;
  }

  sim::SimulatedPc pc;
};

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace gabby::fuzz
