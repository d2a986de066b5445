// GabbyHelp on a system whose BBS hands GABBY drop files: no parameter file,
// no user file; the sysop's name comes from SYSOPNAME=, the language from -L.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gabbyhelp/script_index_builder.h"
#include "hostkit/hostkit_state.h"
#include "platform/sim/simulated_pc.h"
#include "session/session_state.h"
#include "support/bbs_files.h"

namespace gabby::testing {
namespace {

// Runs GabbyHelp once per table row with a GABBY.CTL that has no PRMPATH=, and checks the notice,
// the two heading rows and the index. Each row gives the configuration lines and arguments that go
// in and the texts expected out. The disk always holds one script of language 1 and one of
// language 2, in different slots, so the index shows which language was used.
struct NoHostFilesCase {
  const char* name;
  std::vector<std::string> ctl;
  std::vector<std::string> arguments;
  // Empty when no name is known; the row then ends at its colon.
  const char* sysopShown;
  const char* languageShown;
  const char* index;
};

class GabbyHelpWithoutHostFilesTest : public ::testing::TestWithParam<NoHostFilesCase> {
 protected:
  sim::SimulatedPc pc;
};

TEST_P(GabbyHelpWithoutHostFilesTest, TakesTheNameFromTheKeyAndTheLanguageFromTheOption) {
  const NoHostFilesCase& c = GetParam();
  ResetSessionState();
  ResetHostKitState();
  ResetGabbyHelpState();
  pc.SetEnv("GABBY", "C:\\GABBY");
  pc.WriteFile("C:\\GABBY\\GABBY.CTL", DosText(c.ctl));
  pc.WriteFile("C:\\GABBY\\COSYS101.GAB", DosText({"Robo Op", "[GABNAME]English", "Hi"}));
  pc.WriteFile("C:\\GABBY\\COSYS202.GAB", DosText({"Robo Op", "[GABNAME]Deutsch", "Hallo"}));
  pc.Arguments(c.arguments);
  // A configuration without a parameter file is only worth a notice: the run still ends with 0.
  EXPECT_EQ(pc.Run([] { BuildScriptIndex(); }), 0) << pc.SysopText();
  const std::string screen = pc.SysopText();
  EXPECT_NE(screen.find("No PRMPATH= in GABBY.CTL"), std::string::npos) << screen;
  // The screen's rows come without their trailing blanks.
  const std::string sysopRow = std::string("Sysop Name     :") + (*c.sysopShown ? "  " : "");
  // The line end closes the match, so "Sam" would not pass on a row reading "Sam Sysop".
  EXPECT_NE(screen.find(sysopRow + c.sysopShown + "\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find(std::string("Sysop Language :    ") + c.languageShown), std::string::npos);
  EXPECT_EQ(pc.ReadFile("C:\\GABBY\\GABBY.DAT"), c.index);
}

// Without -L the language is 1. The lower-case key shows that case does not matter, and each
// case's name becomes part of its test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, GabbyHelpWithoutHostFilesTest,
    ::testing::Values(
        NoHostFilesCase{
            "KeyAndNoOption", {"SYSOPNAME=Sam Sysop"}, {}, "Sam Sysop", "1", "1 English\r\n"},
        NoHostFilesCase{
            "KeyAndOption", {"sysopname=Sam", "USERCOL=3"}, {"-l2"}, "Sam", "2", "2 Deutsch\r\n"},
        NoHostFilesCase{"Neither", {"USERCOL=3"}, {}, "", "1", "1 English\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gabby::testing
