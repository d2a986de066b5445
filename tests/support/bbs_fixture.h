// A small BBS laid out on the simulated PC, and a GABBY session run on it.
//
//   drive C:           the simulated PC's temporary directory
//   C:\GABBY\GABBY.CTL GABBY's configuration (GABBY=C:\GABBY)
//   C:\BBS\OPUS.PRM    the BBS's parameter file: task 1, carrier mask 80h,
//                      user files in C:\BBS\, sysop "Sam Sysop"
//   C:\BBS\USER.DAT    the sysop and the caller
//   C:\BBS\LASTUS01.DAT the caller on line: JOHN SMITH, ANSI, 80 x 24
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostkit/hostkit_state.h"
#include "platform/sim/simulated_pc.h"
#include "session/session_state.h"
#include "session/startup.h"
#include "support/bbs_files.h"
#include "tools/host_files_writer.h"

namespace gabby::testing {

class BbsTest : public ::testing::Test {
 protected:
  static constexpr const char* kLogPath = "C:\\GABBY\\GABBY.LOG";
  static constexpr const char* kCtlPath = "C:\\GABBY\\GABBY.CTL";
  static constexpr const char* kLastUserPath = "C:\\BBS\\LASTUS01.DAT";

  void SetUp() override {
    ResetSessionState();
    ResetHostKitState();
    pc.SetEnv("GABBY", "C:\\GABBY");
    pc.StartAt(2026, 12, 22, 14, 30, 5);
  }

  // The whole BBS; configuration lines come after the PRMPATH line.
  void InstallBbs(const std::vector<std::string>& ctlLines = {},
                  const tools::UserSpec& caller = DefaultCaller()) {
    std::vector<std::string> lines = {"PRMPATH=C:\\BBS\\OPUS.PRM"};
    lines.insert(lines.end(), ctlLines.begin(), ctlLines.end());
    pc.WriteFile(kCtlPath, DosText(lines));
    pc.WriteFile("C:\\BBS\\OPUS.PRM", tools::BuildParameterFile(DefaultParameters()));
    pc.WriteFile("C:\\BBS\\USER.DAT", tools::BuildUserFile({DefaultSysop(), caller}));
    WriteCaller(caller);
  }

  void WriteCaller(const tools::UserSpec& caller) {
    pc.WriteFile(kLastUserPath, tools::BuildLastUserRecord(caller));
  }

  int RunGabby(std::vector<std::string> arguments) {
    pc.Arguments(std::move(arguments));
    return pc.Run([] { StartUp(); });
  }

  std::string Log() const { return pc.ReadFile(kLogPath); }

  // The first row of the caller's screen, or of the console, that holds the
  // text; 0 when none does.
  int CallerRowOf(std::string_view text) const {
    for (int row = 1; row <= pc.CallerSees().Rows(); ++row) {
      if (pc.CallerSees().Row(row).find(text) != std::string::npos) return row;
    }
    return 0;
  }
  int SysopRowOf(std::string_view text) const {
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      if (pc.SysopRow(row).find(text) != std::string::npos) return row;
    }
    return 0;
  }

  sim::SimulatedPc pc;
};

}  // namespace gabby::testing
