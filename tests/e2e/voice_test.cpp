// The telephone menu: the jump to voice and the return to data on a modem
// line, on both screens, on the line and in GABBY.LOG; and the same keys on
// a line with no telephone behind it.
#include <gtest/gtest.h>

#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

using keys::ScanAlt;

constexpr const char* kChatStarts =
    "\r\n*** Chat Starts: 22 Dec 26 14:30:05 *** with: JOHN SMITH\r\n";
constexpr const char* kJumpToCaller =
    "\x1b[0;32mJOHN\a\a, please pick up your PHONE and wait ...\r\n"
    "Within 5 seconds we will jump to VOICE ...\r\n\r\n";
constexpr const char* kReactivated = "\x1b[0;32m**** Connection reactivated ****\r\n\x1b[1;33m";

std::string LogClosed(const std::string& stamp) {
  return "\r\n*** Log closed: " + stamp + " *** with: JOHN SMITH\r\n";
}

class VoiceTest : public BbsTest {
 protected:
  // The sysop in yellow opens the telephone menu at 1000.
  void InstallChat(std::vector<std::string> ctl = {}) {
    ctl.insert(ctl.begin(), {"USERCOL=11", "SYSCOL=14"});
    InstallBbs(ctl);
    pc.ExtendedKey(1000, ScanAlt('T'));
  }
  // Times the text went to the caller.
  int SentCount(std::string_view text) const {
    const std::string sent = pc.SentText();
    int n = 0;
    for (std::size_t at = sent.find(text); at != std::string::npos; at = sent.find(text, at + 1))
      ++n;
    return n;
  }
};

TEST_F(VoiceTest, TheTelephoneMenuHasNoLogStateAndLeavesColumnEighty) {
  InstallChat();
  pc.StopAt(1500);
  ASSERT_EQ(RunGabby({"-S"}), sim::SimulatedPc::kStopped);
  EXPECT_EQ(pc.SysopRow(1),
            "  Jump to V)oice    A)bort this User    R)eturn to Chat    [ESC] for MAINMENU");
  EXPECT_EQ(pc.SysopCell(11, 1).attr, 0x1C);
  EXPECT_EQ(pc.SysopCell(60, 1).attr, 0x1C);
  EXPECT_EQ(pc.SysopCell(65, 1).attr, 0x1E);
  EXPECT_EQ(pc.SysopCell(79, 1).attr, 0x1E);
  // Neither this menu nor the main menu with the log on wrote it: it is as
  // the chat start cleared it.
  EXPECT_EQ(pc.SysopCell(80, 1).attr & 0x70, 0);
}

// Alt-V, the line in voice without carrier, Alt-R, the carrier back and the
// chat goes on.
TEST_F(VoiceTest, JumpToVoiceAndBack) {
  InstallChat();
  pc.Type(500, "hi", 20);
  pc.ExtendedKey(2000, ScanAlt('V'));
  pc.ExtendedKey(60000, ScanAlt('R'));
  pc.Carrier(65000, true);
  pc.CallerTypes(70000, "back\r", 20);
  pc.ExtendedKey(80000, ScanAlt('X'));
  ASSERT_EQ(RunGabby({"-S"}), 0);

  const std::string sent = pc.SentText();
  const std::size_t jump = sent.find(kJumpToCaller);
  ASSERT_NE(jump, std::string::npos) << sent;
  EXPECT_EQ(sent.substr(jump - 2, 2), "\r\n");  // an empty line first
  // The caller is told how to come back before the modem lets go: DTR drops
  // 5.5 s after the request, the hang-up command follows.
  EXPECT_EQ(pc.SentTextSince(7500), "To RETURN to DATA, type ATA <enter> ...\r\n\r\nATH0\rATD\r" +
                                        std::string(kReactivated) + pc.SentTextSince(70000));
  ASSERT_EQ(pc.DtrChanges().size(), 2u);
  EXPECT_EQ(pc.DtrChanges()[0].ms, 7500u);
  EXPECT_FALSE(pc.DtrChanges()[0].raised);
  EXPECT_EQ(pc.DtrChanges()[1].ms, 9500u);  // ATH0 sent slowly, then a second
  EXPECT_TRUE(pc.DtrChanges()[1].raised);
  EXPECT_EQ(Log(), std::string(kChatStarts) + "\r\n*** Jumped to Voice at 22 Dec 26 14:30:14\r\n" +
                       "*** Return to CHAT from VOICE at 22 Dec 26 14:31:10\r\n" +
                       " U> back\r\n S> \r\n" + LogClosed("22 Dec 26 14:31:25"));
}

TEST_F(VoiceTest, BothScreensDuringTheJump) {
  InstallChat();
  pc.ExtendedKey(2000, ScanAlt('V'));
  pc.StopAt(20000);
  ASSERT_EQ(RunGabby({"-S"}), sim::SimulatedPc::kStopped);
  const int row = SysopRowOf("Sam, please pick up your PHONE and wait ...");
  ASSERT_NE(row, 0) << pc.SysopText();
  EXPECT_EQ(pc.SysopRow(row - 1), "");
  EXPECT_EQ(pc.SysopRow(row + 1), "Within 5 seconds we will jump to VOICE ...");
  EXPECT_EQ(pc.SysopRow(row + 2), "");
  EXPECT_EQ(pc.SysopRow(row + 3), "Sam, remind JOHN to type ATA first, when returning to DATA,");
  EXPECT_EQ(pc.SysopRow(row + 4), "BEFORE you type Alt_R to reconnect.");
  EXPECT_EQ(pc.SysopCell(1, row + 4).attr, 2);  // green until the next menu drawing
  EXPECT_EQ(pc.SysopText().find("JOHN\a"), std::string::npos);
  EXPECT_TRUE(session.flow.voiceMode);
  EXPECT_EQ(pc.CallerSees().BellCount(), 2);
}

// Nobody reconnects: the sysop's key ends the wait, the return is announced
// all the same, and without carrier the session ends; the key is not typed.
TEST_F(VoiceTest, ACarrierThatNeverComesBackEndsOnAKeyAndThenTheSession) {
  InstallChat();
  pc.ExtendedKey(2000, ScanAlt('V'));
  pc.ExtendedKey(30000, ScanAlt('R'));
  pc.Key(600000, "q");
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_EQ(pc.Now(), 600000u);
  EXPECT_EQ(pc.KeysLeft(), 1u);
  EXPECT_EQ(pc.SentTextSince(30000).substr(0, 4 + std::string(kReactivated).size()),
            "ATD\r" + std::string(kReactivated));
  EXPECT_EQ(Log(), std::string(kChatStarts) + "\r\n*** Jumped to Voice at 22 Dec 26 14:30:14\r\n" +
                       "*** Return to CHAT from VOICE at 22 Dec 26 14:40:05\r\n\r\n" +
                       LogClosed("22 Dec 26 14:40:05"));
}

// The modem's echo and result codes arrive while the sysop waits for the
// carrier: the wait sleeps (the simulated PC stops a spinning program) and
// the bytes are the chat's afterwards.
TEST_F(VoiceTest, BytesFromTheModemDoNotTurnTheWaitIntoASpin) {
  InstallChat();
  pc.BusyLoopLimit(100000);
  pc.ExtendedKey(2000, ScanAlt('V'));
  pc.ExtendedKey(30000, ScanAlt('R'));
  pc.Caller(31000, "NO CARRIER\r");
  pc.Carrier(300000, true);
  pc.ExtendedKey(310000, ScanAlt('X'));
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_NE(Log().find("*** Return to CHAT from VOICE at 22 Dec 26 14:35:05\r\n U> NO CARRIER\r\n"),
            std::string::npos)
      << Log();
}

TEST_F(VoiceTest, AnEndRequestEndsTheWaitForTheCarrier) {
  InstallChat();
  pc.ExtendedKey(2000, ScanAlt('V'));
  pc.ExtendedKey(30000, ScanAlt('R'));
  pc.RequestEnd(40000);
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_EQ(pc.Now(), 40000u);
  EXPECT_NE(Log().find(LogClosed("22 Dec 26 14:30:45")), std::string::npos) << Log();
}

// Alt-R in data mode: ATD goes out, one character every 200 ms, the carrier
// is there at once.
TEST_F(VoiceTest, ReturnInDataModeSendsAtdSlowlyAndReconnectsAtOnce) {
  InstallChat({"LOGOFF"});
  pc.ExtendedKey(2000, ScanAlt('R'));
  pc.StopAt(5000);
  ASSERT_EQ(RunGabby({"-S"}), sim::SimulatedPc::kStopped);
  std::vector<uint64_t> times;
  for (const sim::SentByte& b : pc.Sent()) {
    if (b.ms >= 2000) times.push_back(b.ms);
  }
  ASSERT_GE(times.size(), 4u);
  EXPECT_EQ(std::vector<uint64_t>(times.begin(), times.begin() + 4),
            (std::vector<uint64_t>{2000, 2200, 2400, 2600}));
  EXPECT_EQ(pc.SentTextSince(2000), "ATD\r" + std::string(kReactivated));
  const int row = SysopRowOf("**** Connection reactivated ****");
  ASSERT_NE(row, 0);
  EXPECT_EQ(pc.SysopRow(row - 1), "Sam, hangup your PHONE after CONNECT ...");
  EXPECT_FALSE(pc.FileExists(kLogPath));
}

TEST_F(VoiceTest, AltVTwiceHangsUpTwiceTheSecondTimeWithOneCommand) {
  InstallChat();
  pc.ExtendedKey(2000, ScanAlt('V'));
  pc.ExtendedKey(20000, ScanAlt('V'));
  pc.StopAt(40000);
  ASSERT_EQ(RunGabby({"-S"}), sim::SimulatedPc::kStopped);
  ASSERT_EQ(pc.DtrChanges().size(), 4u);
  EXPECT_EQ(pc.DtrChanges()[2].ms, 25500u);
  EXPECT_EQ(pc.DtrChanges()[3].ms, 27500u);
  EXPECT_EQ(SentCount("ATH0\r"), 2);
  EXPECT_EQ(SentCount(kJumpToCaller), 2);
  EXPECT_NE(Log().find("\r\n*** Jumped to Voice at 22 Dec 26 14:30:14\r\n"
                       "\r\n*** Jumped to Voice at 22 Dec 26 14:30:32\r\n"),
            std::string::npos)
      << Log();
}

// A network caller has no telephone behind the line: the keys tell the sysop
// so and change nothing.
TEST_F(VoiceTest, WithoutATelephoneVoiceKeysChangeNothing) {
  pc.NoTelephone();
  InstallChat();
  pc.ExtendedKey(2000, ScanAlt('V'));
  pc.StopAt(3000);
  ASSERT_EQ(RunGabby({"-S"}), sim::SimulatedPc::kStopped);
  EXPECT_EQ(pc.SysopRow(1), " *** VOICE needs a modem line: the caller stays in the chat ***");
  EXPECT_EQ(pc.SysopCell(2, 1).attr, 0x1E);
  EXPECT_EQ(pc.SentTextSince(2000), "");
  EXPECT_TRUE(pc.DtrChanges().empty());
  EXPECT_FALSE(session.flow.voiceMode);
}

TEST_F(VoiceTest, WithoutATelephoneTheReturnSendsNoAtdAndTheChatGoesOn) {
  pc.NoTelephone();
  InstallChat();
  pc.Type(500, "ab", 20);
  pc.ExtendedKey(2000, ScanAlt('R'));
  pc.Type(2500, "c\r", 20);
  pc.ExtendedKey(5000, ScanAlt('X'));
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_EQ(pc.SentText().find("ATD"), std::string::npos);
  EXPECT_EQ(Log(), std::string(kChatStarts) + " S> abc\r\n\r\n" + LogClosed("22 Dec 26 14:30:10"));
}

// In test mode there is no caller to lose: the whole sequence runs, and
// HangUp does nothing.
TEST_F(VoiceTest, InTestModeTheJumpRunsWithoutHangingUp) {
  pc.NoTelephone();
  InstallChat();
  pc.ExtendedKey(2000, ScanAlt('V'));
  pc.ExtendedKey(10000, ScanAlt('R'));
  pc.StopAt(11000);
  ASSERT_EQ(RunGabby({"-S", "-T"}), sim::SimulatedPc::kStopped);
  EXPECT_TRUE(pc.DtrChanges().empty());
  EXPECT_NE(Log().find("\r\n*** Jumped to Voice at 22 Dec 26 14:30:12\r\n"
                       "*** Return to CHAT from VOICE at 22 Dec 26 14:30:15\r\n"),
            std::string::npos)
      << Log();
}

}  // namespace
}  // namespace gabby::testing
