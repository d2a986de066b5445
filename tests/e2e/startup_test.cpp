// Start-up, the command line, fatal start-up errors and every way out.
#include <gtest/gtest.h>

#include "line/output.h"
#include "session/session_end.h"
#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

using keys::kScanAltA;
using keys::kScanAltX;

// Adds nothing to BbsTest but a suite name of its own; the two parameterised fixtures below derive
// from it and so get the same simulated PC and helpers.
class StartUpTest : public BbsTest {};

TEST_F(StartUpTest, ModuleStartUpsRunAndTheProgramEndsWithItsCode) {
  pc.StartAt(1988, 4, 4, 10, 0, 0);  // the only day the HostKit shows its banner
  // ExitProcess ends the program from inside the lambda, and Run hands its code back as the
  // result, so the 7 shows that the code passes through unchanged.
  const int code = pc.Run([] {
    RunModuleStartUps();
    Plat().ExitProcess(7);
  });
  EXPECT_EQ(code, 7);
  EXPECT_NE(pc.SysopText().find("HostKit Version 0.01"), std::string::npos);
  EXPECT_GE(pc.Now(), 1000u);  // the banner stays up a second
  EXPECT_TRUE(pc.Sent().empty());
}

TEST_F(StartUpTest, NoArgumentShowsTheUsageScreenAndLeavesTheLineAlone) {
  InstallBbs();
  EXPECT_EQ(RunGabby({}), 0);
  EXPECT_EQ(pc.SysopRow(2), "  GABBY-TALK V1.22: The Ultimate GABBY Talker!");
  EXPECT_EQ(pc.SysopRow(4), "  Usage: GABBY [-u] [-s] [-t] [-c]");
  EXPECT_EQ(pc.SysopRow(6), "  -u : The USER is yelling.");
  EXPECT_EQ(pc.SysopRow(9), "  -c : CTL_Path override for the environment.");
  EXPECT_EQ(pc.SysopRow(10),
            "  -e : Character set of the caller: -eutf-8, or -ecp437 (the default).");
  // SysopCell takes the column first, then the row. The low four bits of the attribute are the
  // text colour: 15 is bright white, 7 the normal grey.
  EXPECT_EQ(pc.SysopCell(3, 2).attr & 0x0F, 15);
  EXPECT_EQ(pc.console.TextAttr() & 0x0F, 7);  // high intensity cleared at the end
  EXPECT_TRUE(pc.FossilCalls().empty());
}

// The three flags say what is there, not what is missing: false takes the item away before the
// program starts.
struct FatalCase {
  const char* name;
  bool ctl;
  bool lastUser;
  bool fossil;
  int code;
  const char* message;
};

class FatalStartUpTest : public StartUpTest, public ::testing::WithParamInterface<FatalCase> {};

// The files are made unreadable after InstallBbs, which sets up the BBS they belong to; the other
// way round, the installation could put them back.
TEST_P(FatalStartUpTest, ComeInTheirOrderWithTheirTexts) {
  const FatalCase& c = GetParam();
  InstallBbs();
  if (!c.ctl) pc.MakeUnreadable(kCtlPath);
  if (!c.lastUser) pc.MakeUnreadable(kLastUserPath);
  pc.FossilPresent(c.fossil);
  EXPECT_EQ(RunGabby({"-S"}), c.code);
  EXPECT_NE(pc.SysopText().find(c.message), std::string::npos) << pc.SysopText();
  EXPECT_EQ(pc.SysopBells(), 1u);
  EXPECT_TRUE(pc.Sent().empty());  // the caller never sees an error
}

// Each row gives back one more item than the row before, so the error that appears shows the order
// of the checks: GABBY.CTL, then the last-user file, then the fossil. The exit code is the number
// in the message. The lambda's names become part of the test names, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Errors, FatalStartUpTest,
    ::testing::Values(
        FatalCase{"AllMissing", false, false, false, 3, "*** ERROR #3: GABBY.CTL not found! ***"},
        FatalCase{"NoLastUser", true, false, false, 2,
                  "*** ERROR #2: C:\\BBS\\LASTUS01.DAT not found! ***"},
        FatalCase{"NoFossil", true, true, false, 1, "*** ERROR #1: Fossil not found! ***"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no carrier from the start, a normal session would end by itself; here it lasts until Alt-X
// at 2000 ms.
TEST_F(StartUpTest, TestModeSessionNeedsNoCallerAndEndsWithTheSysopsEndKey) {
  InstallBbs();
  pc.SetCarrier(false);
  pc.ExtendedKey(2000, kScanAltX);
  EXPECT_EQ(RunGabby({"-s", "-t"}), 0);
  ASSERT_FALSE(pc.DtrChanges().empty());
  EXPECT_FALSE(pc.DtrChanges().back().raised);  // test mode lowers DTR on the way out
  EXPECT_EQ(session.caller.callerFirstName, "JOHN");
  EXPECT_EQ(session.config.macroTexts[1], "JOHN");
}

TEST_F(StartUpTest, CarrierLostDuringTheChatEndsWithCodeZero) {
  InstallBbs();
  pc.Carrier(5000, false);
  EXPECT_EQ(RunGabby({"-S"}), 0);
  EXPECT_GE(pc.Now(), 5000u);
  EXPECT_NE(pc.SysopText().find("Chatmode Ends at"), std::string::npos);
}

TEST_F(StartUpTest, AnIdleChatWaitsInsteadOfSpinning) {
  InstallBbs();
  pc.Carrier(60000, false);
  EXPECT_EQ(RunGabby({"-S"}), 0);
  // A minute of idle chat: about one wait per idle-wait timeout, not millions
  // of passes.
  EXPECT_LE(pc.IdleWaits(), 60000 / kIdleWaitMs + 10);
}

TEST_F(StartUpTest, ArgumentCOverridesTheEnvironment) {
  InstallBbs();
  pc.MapDrive('D', "driveD");
  pc.WriteFile("D:\\CHAT\\GABBY.CTL", pc.ReadFile(kCtlPath));
  // With the file of the environment's directory out of reach, the session can only start from the
  // one that -c names.
  pc.MakeUnreadable(kCtlPath);
  pc.ExtendedKey(100, kScanAltX);
  EXPECT_EQ(RunGabby({"-S", "-cD:\\CHAT"}), 0);
  EXPECT_EQ(session.commandLine.ctlPath, "D:\\CHAT");
  // The log is written beside the GABBY.CTL in use. This path goes through the directory that
  // stands for drive D.
  EXPECT_TRUE(pc.FileExists("driveD/CHAT/GABBY.LOG"));
}

class UsageOptionTest : public StartUpTest, public ::testing::WithParamInterface<const char*> {};

// The help options win over the -S beside them, which would otherwise start a chat: the usage
// screen comes up and the fossil is not called.
TEST_P(UsageOptionTest, ShowsTheUsageScreenWithTheEnvironmentSettings) {
  InstallBbs();
  EXPECT_EQ(RunGabby({"-S", GetParam()}), 0);
  EXPECT_EQ(pc.SysopRow(4), "  Usage: GABBY [-u] [-s] [-t] [-c]");
  const std::string screen = pc.SysopText();
  for (const char* setting :
       {"GABBY ", "GABBY_LINE", "GABBY_CONSOLE", "GABBY_DRIVE_X", "BBSDEV_DRP", "  -d : "}) {
    EXPECT_NE(screen.find(setting), std::string::npos) << setting;
  }
  EXPECT_TRUE(pc.FossilCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Options, UsageOptionTest, ::testing::Values("--help", "-h", "-H"));

// Here the directory is an argument of its own, while the earlier test has it joined to -c; both
// forms must give the same path, with upper and lower case kept.
TEST_F(StartUpTest, ArgumentCTakesTheDirectoryAfterABlankAsTyped) {
  InstallBbs();
  pc.MapDrive('D', "driveD");
  pc.WriteFile("D:\\Chat\\GABBY.CTL", pc.ReadFile(kCtlPath));
  pc.MakeUnreadable(kCtlPath);
  pc.ExtendedKey(100, kScanAltX);
  EXPECT_EQ(RunGabby({"-S", "-c", "D:\\Chat"}), 0);
  EXPECT_EQ(session.commandLine.ctlPath, "D:\\Chat");
}

// The exit code is the same 2 as for a missing last-user file, so only the name in the message
// tells the two apart.
TEST_F(StartUpTest, AMissingParameterFileIsNamedItself) {
  InstallBbs();
  pc.MakeUnreadable("C:\\BBS\\OPUS.PRM");
  EXPECT_EQ(RunGabby({"-S"}), 2);
  EXPECT_NE(pc.SysopText().find("*** ERROR #2: C:\\BBS\\OPUS.PRM not found! ***"),
            std::string::npos)
      << pc.SysopText();
}

TEST_F(StartUpTest, PathsLongerThanADosPathStillLeadToTheirFiles) {
  InstallBbs();
  const std::string deep = "C:\\SRV\\BBS-NODES\\NODE-ONE\\CHAT-DOOR-CONFIGURATION\\GABBY";
  // Guards the test itself: the directory has 55 characters, and shortening it to 36 or fewer
  // would leave nothing long to test.
  ASSERT_GT(deep.size(), 36u);
  pc.WriteFile(deep + "\\GABBY.CTL", pc.ReadFile(kCtlPath));
  pc.MakeUnreadable(kCtlPath);
  pc.ExtendedKey(100, kScanAltX);
  EXPECT_EQ(RunGabby({"-S", "-C" + deep}), 0);
  EXPECT_TRUE(pc.FileExists(deep + "\\GABBY.LOG"));
}

TEST_F(StartUpTest, AReadErrorInTheMiddleOfAFileEndsWithItsNumber) {
  InstallBbs({"HANGUP=ATZ", "USERCOL=3", "SYSCOL=5"});
  // The three settings take 33 bytes with their line ends, so a limit of 30 strikes after reading
  // has begun, unlike a file that cannot be opened.
  pc.FailReadsAfter(kCtlPath, 30);
  EXPECT_EQ(RunGabby({"-S"}), 100);
  EXPECT_NE(pc.SysopText().find("Runtime error 100"), std::string::npos);
  EXPECT_TRUE(pc.Sent().empty());
}

TEST_F(StartUpTest, HangUpDropsDtrSendsTheCommandSlowlyAndRaisesDtrAgain) {
  InstallBbs();
  pc.ExtendedKey(1000, kScanAltA);
  // Alt-A asks first; the y confirms the hang-up.
  pc.Key(1100, "y");
  EXPECT_EQ(RunGabby({"-S"}), 0);
  const auto& dtr = pc.DtrChanges();
  ASSERT_GE(dtr.size(), 2u);
  EXPECT_FALSE(dtr[0].raised);
  EXPECT_TRUE(dtr[1].raised);
  std::vector<sim::SentByte> command;
  for (const sim::SentByte& b : pc.Sent()) {
    // Keeps only what was sent while DTR was down, which leaves out the chat's own text before and
    // after.
    if (b.ms >= dtr[0].ms && b.ms < dtr[1].ms) command.push_back(b);
  }
  // Four characters and the carriage return. With the first at time t, the last goes out at t +
  // 800, and DTR rises at t + 800 + 200 + 1000 = t + 2000.
  ASSERT_EQ(command.size(), 5u);
  const std::string expected = "ATH0\r";
  for (std::size_t i = 0; i < command.size(); ++i) {
    EXPECT_EQ(command[i].byte, static_cast<uint8_t>(expected[i]));
    EXPECT_EQ(command[i].ms, dtr[0].ms + 200 * i);
  }
  // 200 ms after the last character, then the 1000 ms pause.
  EXPECT_EQ(dtr[1].ms, command.back().ms + 200 + 1000);
}

TEST_F(StartUpTest, ClearBothScreensForAnAnsiCaller) {
  InstallBbs();
  pc.ExtendedKey(100, kScanAltX);
  RunGabby({"-S"});
  // The form feed, then the ANSI clear and home for terminals that take a
  // form feed for a line feed.
  const std::string clear = "\f\x1b[2J\x1b[H\r\n";
  // The sequence is expected twice, once from the start-up and once from the clear before the
  // chat.
  EXPECT_EQ(pc.SentText().substr(0, 2 * clear.size()), clear + clear);
}

// Leading empty lines the caller gets: the clear of the start-up, the clear
// before the chat, then the banner's own empty line.
std::size_t LeadingLineEnds(const std::string& sent) {
  // The position cannot pass the end of the text, where compare would throw: n grows only after a
  // full pair has matched. Exactly at the end, compare sees an empty piece and the loop stops.
  std::size_t n = 0;
  while (sent.compare(2 * n, 2, "\r\n") == 0) ++n;
  return n;
}

TEST_F(StartUpTest, ClearBothScreensForAPlainCallerScrollsLengthPlusOneLines) {
  // A length of 24 gives 25 line ends for each of the two clears and one for the banner, 51 in
  // all; a length of 0 still gives one for each clear, so 3.
  for (const auto& [length, expected] : {std::pair{24, 2 * 25 + 1}, std::pair{0, 2 * 1 + 1}}) {
    ResetSessionState();
    tools::UserSpec caller = DefaultCaller();
    caller.optionBits = 0;
    caller.screenLength = static_cast<uint8_t>(length);
    InstallBbs({}, caller);
    // The clock and the sent bytes carry over from the first round, so the key is timed from now
    // and only what follows the earlier output is counted.
    pc.ExtendedKey(pc.Now() + 100, kScanAltX);
    const std::size_t before = pc.Sent().size();
    RunGabby({"-S"});
    EXPECT_EQ(LeadingLineEnds(pc.SentText().substr(before)), static_cast<std::size_t>(expected))
        << "screen length " << length;
  }
}

}  // namespace
}  // namespace gabby::testing
