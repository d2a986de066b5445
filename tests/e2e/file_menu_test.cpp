// The file menu: the bar, the DOS shell round trip and the ASCII file send,
// on both screens and in GABBY.LOG.
#include <gtest/gtest.h>

#include <cstring>

#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

using keys::ScanAlt;

constexpr const char* kSysopYellow = "\x1b[1;33m";
constexpr const char* kStandBy = "\x1b[0;32mPlease stand by ... SysOp now in the DOSSHELL ...\r\n";
constexpr const char* kBackAgain = "\r\n\aStill online? ... \aOk, the SysOp is back now ...\a\r\n";
constexpr const char* kPrompt = "PROMPT=Type EXIT to return to GABBY ...\r\n\n$p$g";

class FileMenuTest : public BbsTest {
 protected:
  // The caller in light cyan, the sysop in yellow; the sysop opens the file
  // menu at 2000.
  void InstallChat(std::vector<std::string> ctl = {}) {
    ctl.insert(ctl.begin(), {"USERCOL=11", "SYSCOL=14"});
    InstallBbs(ctl);
    pc.ExtendedKey(2000, ScanAlt('F'));
  }
  int Frozen(uint64_t atMs) {
    pc.StopAt(atMs);
    return RunGabby({"-S"});
  }
};

// ----- the bar ----------------------------------------------------------------------

TEST_F(FileMenuTest, TheFileMenuStaysUntilEscAndTogglesTheLog) {
  InstallChat();
  pc.ExtendedKey(2100, ScanAlt('T'));  // no telephone menu from here
  ASSERT_EQ(Frozen(2200), sim::SimulatedPc::kStopped);
  EXPECT_EQ(pc.SysopRow(1),
            "  Dos S)hell     ASCII D)ownload     [ESC] for MAINMENU     Toggle L)og ON/OFF");
  EXPECT_EQ(pc.SysopCell(1, 1).attr, 0x1E);
  EXPECT_EQ(pc.SysopCell(7, 1).attr, 0x1C);
  EXPECT_EQ(pc.SysopCell(38, 1).attr, 0x1C);  // [ESC]
  EXPECT_EQ(pc.SysopCell(44, 1).attr, 0x1E);
  EXPECT_EQ(pc.SysopCell(73, 1).attr, 0x9C);  // ON blinks
  EXPECT_EQ(session.menus.menuState, Menu::kFile);
}

TEST_F(FileMenuTest, AltLInTheFileMenuSwitchesTheLogAndEscLeadsBack) {
  InstallChat();
  pc.ExtendedKey(2100, ScanAlt('L'));
  pc.Key(2200, "\x1b");
  pc.ExtendedKey(3000, ScanAlt('X'));
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_NE(Log().find("\r\n*** Log closed: 22 Dec 26 14:30:07 *** with: JOHN SMITH\r\n"),
            std::string::npos)
      << Log();
  EXPECT_EQ(pc.SysopRow(1).substr(0, 14), "  eX)it Chat  ");
  EXPECT_EQ(session.menus.menuState, Menu::kMain);
}

// ----- the shell --------------------------------------------------------------------

// The same BBS on a machine of its own, to hold one session against another.
class OtherMachine : public BbsTest {
 public:
  void TestBody() override {}
  using BbsTest::InstallBbs;
  using BbsTest::pc;
  using BbsTest::RunGabby;
  using BbsTest::SetUp;
};

TEST_F(FileMenuTest, TheShellGivesTheScreenBackCellForCell) {
  OtherMachine before;
  before.SetUp();
  before.InstallBbs({"USERCOL=11", "SYSCOL=14"});
  before.pc.Type(1000, "hello there", 20);
  before.pc.ExtendedKey(2000, ScanAlt('F'));
  before.pc.StopAt(2999);
  ASSERT_EQ(before.RunGabby({"-S"}), sim::SimulatedPc::kStopped);

  SetUp();
  InstallChat();
  pc.Type(1000, "hello there", 20);
  pc.ExtendedKey(3000, ScanAlt('S'));
  pc.ShellWrites("C:\\>dir\r\n");
  pc.ShellResult(0, 60000);
  ASSERT_EQ(Frozen(70000), sim::SimulatedPc::kStopped);

  EXPECT_EQ(std::memcmp(pc.console.VideoMemory(), before.pc.console.VideoMemory(),
                        TextScreen::kVideoBytes),
            0)
      << pc.SysopText() << "\n----\n"
      << before.pc.SysopText();
  // The chat goes on two lines below where it was: the shell's new line and
  // the one after it.
  EXPECT_EQ(pc.console.CursorColumn(), 1);
  EXPECT_EQ(pc.console.CursorRow(), before.pc.console.CursorRow() + 2);
  EXPECT_EQ(pc.console.TextAttr(), 14);
  EXPECT_EQ(pc.SentTextSince(3000), std::string(kStandBy) + kBackAgain + kSysopYellow);
  EXPECT_EQ(pc.CallerSees().Row(pc.CallerSees().CursorRow() - 1),
            "Still online? ... Ok, the SysOp is back now ...");
}

TEST_F(FileMenuTest, TheShellGetsThePromptFirstInTheEnvironmentAndTwoShellsTwoPrompts) {
  pc.SetEnv("COMSPEC", "C:\\COMMAND.COM");
  InstallChat();
  pc.ExtendedKey(3000, ScanAlt('S'));
  pc.ExtendedKey(4000, ScanAlt('S'));
  ASSERT_EQ(Frozen(5000), sim::SimulatedPc::kStopped);
  ASSERT_EQ(pc.ShellRuns().size(), 2u);
  const std::vector<std::string> first = {kPrompt, "GABBY=C:\\GABBY", "COMSPEC=C:\\COMMAND.COM"};
  EXPECT_EQ(pc.ShellRuns()[0].environment, first);
  EXPECT_EQ(pc.ShellRuns()[0].program, "C:\\COMMAND.COM");
  EXPECT_EQ(pc.ShellRuns()[0].notice, "Type EXIT to return to GABBY ...");
  std::vector<std::string> second = first;
  second.insert(second.begin(), kPrompt);
  EXPECT_EQ(pc.ShellRuns()[1].environment, second);
  EXPECT_EQ(pc.SentTextSince(3000), std::string(kStandBy) + kBackAgain + kSysopYellow + kStandBy +
                                        kBackAgain + kSysopYellow);
}

TEST_F(FileMenuTest, WithoutComspecTheMachineChoosesTheShell) {
  InstallChat();
  pc.ExtendedKey(3000, ScanAlt('S'));
  ASSERT_EQ(Frozen(5000), sim::SimulatedPc::kStopped);
  ASSERT_EQ(pc.ShellRuns().size(), 1u);
  EXPECT_EQ(pc.ShellRuns()[0].program, "");
}

TEST_F(FileMenuTest, AShellThatCannotStartIsTheSysopsToKnow) {
  InstallChat();
  pc.ExtendedKey(3000, ScanAlt('S'));
  pc.ShellCannotStart("/bin/nosh: No such file or directory");
  ASSERT_EQ(Frozen(5000), sim::SimulatedPc::kStopped);
  const int row = SysopRowOf("*** The shell did not start");
  ASSERT_NE(row, 0) << pc.SysopText();
  EXPECT_EQ(pc.SysopRow(row),
            "*** The shell did not start: /bin/nosh: No such file or directory ***");
  EXPECT_EQ(pc.SysopCell(1, row).attr, 12);
  EXPECT_EQ(pc.SentTextSince(3000), std::string(kStandBy) + kBackAgain + kSysopYellow);
  EXPECT_EQ(pc.SysopRow(1).substr(0, 12), "  Dos S)hell");
}

// A dead line or a hang-up while the sysop is in the shell leaves GABBY
// running; the chat sees it when the shell ends.
class ShellLineLostTest : public FileMenuTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ShellLineLostTest, TheChatEndsWhenTheShellEnds) {
  InstallChat();
  pc.ExtendedKey(3000, ScanAlt('S'));
  pc.ShellResult(0, 60000);
  if (GetParam()) {
    pc.Carrier(10000, false);
  } else {
    pc.RequestEnd(10000);
  }
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_EQ(pc.Now(), 63000u);
  EXPECT_NE(pc.SentText().find(kBackAgain), std::string::npos);
  EXPECT_NE(Log().find("*** Log closed: 22 Dec 26 14:31:08 *** with: JOHN SMITH\r\n"),
            std::string::npos)
      << Log();
}

INSTANTIATE_TEST_SUITE_P(CarrierOrHangUp, ShellLineLostTest, ::testing::Bool());

// ----- the file send ----------------------------------------------------------------

class FileSendTest : public FileMenuTest {
 protected:
  // Alt-D at 3000, the name typed from 3100; returns when Enter was pressed.
  uint64_t AskToSend(std::string_view name) {
    pc.ExtendedKey(3000, ScanAlt('D'));
    return pc.Type(3100, std::string(name) + "\r", 10) - 10;
  }
  // What the caller gets from the send: a new line, cyan, the lines, a new
  // line and the sysop's colour.
  static std::string SentLines(std::string_view lines) {
    return "\r\n\x1b[0;36m" + std::string(lines) + "\r\n" + kSysopYellow;
  }
};

TEST_F(FileSendTest, TheNameIsAskedOnTheMenuLine) {
  InstallChat();
  pc.ExtendedKey(3000, ScanAlt('D'));
  pc.Key(3100, "\r");  // an empty name asks again
  pc.Type(3200, "NEWS", 10);
  pc.Key(9000, "\r");
  ASSERT_EQ(Frozen(4000), sim::SimulatedPc::kStopped);
  EXPECT_EQ(pc.SysopRow(1), " Enter the DOWNLoad-Filename: NEWS");
  EXPECT_EQ(pc.SysopCell(2, 1).attr, 0x1E);
  EXPECT_EQ(pc.SysopCell(31, 1).attr, 0x1F);
  EXPECT_EQ(pc.SysopCell(31, 1).ch, 'N');
}

TEST_F(FileSendTest, LinesGoToBothSidesWithTabsAsTabs) {
  pc.WriteFile("C:\\FILES\\NEWS.TXT", "a\tb\r\n\tsecond line\r\nlast");
  InstallChat();
  const uint64_t enter = AskToSend("C:\\FILES\\NEWS.TXT");
  ASSERT_EQ(Frozen(5000), sim::SimulatedPc::kStopped);
  // The last line had no line end: it is sent whole, with one.
  EXPECT_EQ(pc.SentTextSince(enter), SentLines("a\tb\r\n\tsecond line\r\nlast\r\n"));
  const int row = SysopRowOf("a        b");
  ASSERT_NE(row, 0) << pc.SysopText();
  EXPECT_EQ(pc.SysopRow(row + 1), "        second line");
  EXPECT_EQ(pc.SysopRow(row + 2), "last");
  EXPECT_EQ(pc.SysopRow(row + 3), "");
  EXPECT_EQ(pc.SysopCell(1, row).attr, 3);
  EXPECT_EQ(pc.console.CursorRow(), row + 4);
  EXPECT_EQ(pc.console.TextAttr(), 14);
  EXPECT_EQ(pc.SysopRow(1).substr(0, 12), "  Dos S)hell");
  const int callerRow = pc.CallerSees().CursorRow() - 4;
  EXPECT_EQ(pc.CallerSees().Row(callerRow), "a       b");  // the terminal's own tab stops
  EXPECT_EQ(pc.CallerSees().Cell(1, callerRow).PcColour(), 3);
}

TEST_F(FileSendTest, TheSendIsLoggedButNotItsLines) {
  pc.WriteFile("C:\\FILES\\NEWS.TXT", "a\tb\r\n");
  InstallChat();
  AskToSend("C:\\FILES\\NEWS.TXT");
  pc.ExtendedKey(5000, ScanAlt('X'));
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_EQ(Log(),
            "\r\n*** Chat Starts: 22 Dec 26 14:30:05 *** with: JOHN SMITH\r\n"
            "\r\n*** DOWNLoading: C:\\FILES\\NEWS.TXT ***\r\n"
            " S> \r\n"
            "\r\n*** Log closed: 22 Dec 26 14:30:10 *** with: JOHN SMITH\r\n");
}

TEST_F(FileSendTest, AnEmptyFileSendsOneEmptyLine) {
  pc.WriteFile("EMPTY.TXT", "");
  InstallChat();
  const uint64_t enter = AskToSend("EMPTY.TXT");
  ASSERT_EQ(Frozen(5000), sim::SimulatedPc::kStopped);
  EXPECT_EQ(pc.SentTextSince(enter), SentLines("\r\n"));
}

TEST_F(FileSendTest, AMissingFileIsErrorFourOnTheMenuLineUntilAKey) {
  InstallChat();
  const uint64_t enter = AskToSend("C:\\NOPE.TXT");
  pc.Key(9000, "x");
  ASSERT_EQ(Frozen(5000), sim::SimulatedPc::kStopped);
  EXPECT_EQ(pc.SysopRow(1), " *** Error #4:  Can't find C:\\NOPE.TXT ! ***");
  EXPECT_EQ(pc.SysopCell(6, 1).attr, 0x1F);
  EXPECT_EQ(pc.SysopCell(16, 1).attr, 0x9C);
  EXPECT_EQ(pc.SysopCell(41, 1).attr, 0x1E);
  EXPECT_EQ(pc.SentTextSince(enter), "");
}

TEST_F(FileSendTest, AfterAMissingFileNothingIsSentOrLogged) {
  InstallChat();
  const uint64_t enter = AskToSend("C:\\NOPE.TXT");
  pc.ExtendedKey(6000, ScanAlt('U'));  // the key to go on, read with its scan code
  pc.ExtendedKey(7000, ScanAlt('X'));
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_EQ(pc.SentTextSince(enter).substr(0, SentLines("").size()), SentLines(""));
  EXPECT_EQ(Log().find("DOWNLoading"), std::string::npos);
  EXPECT_EQ(Log().find('\x16'), std::string::npos) << "Alt-U's scan code typed";
  EXPECT_EQ(pc.SentTextSince(6000).find("Springfield"), std::string::npos);
}

TEST_F(FileSendTest, AKeyStopsTheSendAfterTheLineAndIsTypedNext) {
  pc.WriteFile("NEWS.TXT", "one\r\ntwo\r\nthree\r\n");
  InstallChat();
  const uint64_t enter = AskToSend("NEWS.TXT");
  pc.Key(enter, "x");
  ASSERT_EQ(Frozen(5000), sim::SimulatedPc::kStopped);
  EXPECT_EQ(pc.SentTextSince(enter), SentLines("one\r\n") + "x");
}

// The send does not wait out a dead line line after line: it stops, and the
// session ends as it does when the carrier goes.
TEST_F(FileSendTest, ALostCarrierStopsTheSendAndEndsTheSession) {
  std::string big;
  for (int i = 0; i < 5000; ++i) big += "line " + std::to_string(i) + "\r\n";
  pc.WriteFile("BIG.TXT", big);
  InstallChat();
  const uint64_t enter = AskToSend("BIG.TXT");
  pc.Carrier(enter - 1, false);
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_EQ(pc.SentTextSince(enter).find("line 1\r\n"), std::string::npos);
  EXPECT_NE(Log().find("*** DOWNLoading: BIG.TXT ***\r\n"), std::string::npos);
  EXPECT_NE(Log().find("*** Log closed: "), std::string::npos);
}

}  // namespace
}  // namespace gabby::testing
