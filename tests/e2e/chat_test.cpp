// The chat: both sides typing, colours and speaker marks, substitutions,
// backspace, word wrap, the log, macros and the sysop's hot keys.
#include <gtest/gtest.h>

#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

using keys::kScanAltA;
using keys::kScanAltU;
using keys::kScanAltX;
using keys::ScanAlt;

constexpr const char* kStartStamp = "22 Dec 26 14:30:05";

std::string ChatStarts() {
  return std::string("\r\n*** Chat Starts: ") + kStartStamp + " *** with: JOHN SMITH\r\n";
}

std::string LogClosed(const std::string& stamp) {
  return "\r\n*** Log closed: " + stamp + " *** with: JOHN SMITH\r\n";
}

// A panel row: the left entry from column 1, the right one from column 40.
std::string PanelRow(std::string left, const std::string& right) {
  left.resize(39, ' ');
  return left + right;
}

class ChatTest : public BbsTest {
 protected:
  // A sysop-initiated chat with the caller in light cyan and the sysop in
  // yellow; the sysop ends it with Alt-X at endMs.
  int RunChat(uint64_t endMs = 20000, std::vector<std::string> ctl = {},
              const tools::UserSpec& caller = DefaultCaller()) {
    ctl.insert(ctl.begin(), {"USERCOL=11", "SYSCOL=14"});
    InstallBbs(ctl, caller);
    pc.ExtendedKey(endMs, kScanAltX);
    return RunGabby({"-S"});
  }

  // The same chat, frozen at atMs so both screens can be read mid-session.
  void FreezeChatAt(uint64_t atMs, std::vector<std::string> ctl = {},
                    const tools::UserSpec& caller = DefaultCaller()) {
    ctl.insert(ctl.begin(), {"USERCOL=11", "SYSCOL=14"});
    InstallBbs(ctl, caller);
    pc.StopAt(atMs);
    ASSERT_EQ(RunGabby({"-S"}), sim::SimulatedPc::kStopped);
  }
};

TEST_F(ChatTest, BothSidesShowOnBothScreensInTheirColours) {
  pc.CallerTypes(1000, "Hello\r", 100);
  pc.Type(3000, "Hi there\r", 100);
  pc.CallerTypes(5000, "Bye\r", 100);
  FreezeChatAt(9000);

  const int callerRow = CallerRowOf("Hello");
  ASSERT_NE(callerRow, 0);
  EXPECT_EQ(pc.CallerSees().Row(callerRow + 1), "Hi there");
  EXPECT_EQ(pc.CallerSees().Row(callerRow + 2), "Bye");
  // Each side shows in its own colour, the caller's first line too,
  // although the sysop's colour was set before anybody typed.
  EXPECT_EQ(pc.CallerSees().Cell(1, callerRow).PcColour(), 11);
  EXPECT_EQ(pc.CallerSees().Cell(1, callerRow + 1).PcColour(), 14);
  EXPECT_EQ(pc.CallerSees().Cell(1, callerRow + 2).PcColour(), 11);

  const int sysopRow = SysopRowOf("Hello");
  ASSERT_GE(sysopRow, 2);
  EXPECT_EQ(pc.SysopRow(sysopRow + 1), "Hi there");
  EXPECT_EQ(pc.SysopRow(sysopRow + 2), "Bye");
  EXPECT_EQ(pc.SysopCell(1, sysopRow).attr, 11);
  EXPECT_EQ(pc.SysopCell(1, sysopRow + 1).attr, 14);
  EXPECT_EQ(pc.SysopCell(1, sysopRow + 2).attr, 11);
}

TEST_F(ChatTest, TheLogMarksEachChangeOfSide) {
  pc.CallerTypes(1000, "Hello\r", 100);
  pc.CallerTypes(2000, "again\r", 100);
  pc.Type(3000, "Hi there\r", 100);
  pc.CallerTypes(5000, "Bye\r", 100);
  ASSERT_EQ(RunChat(10000), 0);
  // The caller spoke first and is marked as such; Alt-X is the sysop's key
  // and marks the unfinished last line.
  EXPECT_EQ(Log(), ChatStarts() + " U> Hello\r\nagain\r\n S> Hi there\r\n U> Bye\r\n" + " S> \r\n" +
                       LogClosed("22 Dec 26 14:30:15"));
}

TEST_F(ChatTest, TheFirstCharacterWaitingBeforeTheChatIsNotShown) {
  pc.Caller(0, "xyz");
  ASSERT_EQ(RunChat(5000), 0);
  EXPECT_NE(CallerRowOf("yz"), 0);
  EXPECT_EQ(CallerRowOf("xyz"), 0);
  EXPECT_NE(Log().find("yz"), std::string::npos);
  EXPECT_EQ(Log().find("xyz"), std::string::npos);
}

TEST_F(ChatTest, SubstitutionsAfterAndInPlaceOfTheWordEndedByBlankOrCr) {
  pc.CallerTypes(1000, "ok tnx brb\r", 50);
  pc.CallerTypes(3000, "btw tnx\r", 50);
  ASSERT_EQ(RunChat(8000, {"\"BRB\" \"@be right back\"", "\"tnx\" \" (thanks)\"", "\"BTW\" \"@\""}),
            0);
  EXPECT_NE(CallerRowOf("ok tnx (thanks) be right back"), 0);
  const std::string log = Log();
  // A word ended by CR: the line's last character, here the replacement's
  // blank, is not logged.
  EXPECT_NE(log.find("\r\n U> ok tnx (thanks) be right back\r\n"), std::string::npos) << log;
  // "@" alone erases the word and leaves one blank.
  EXPECT_NE(log.find("\r\n tnx (thanks)\r\n"), std::string::npos) << log;
}

TEST_F(ChatTest, SubstitutionShowsOnTheSysopScreenToo) {
  pc.Type(1000, "brb ", 50);
  FreezeChatAt(3000, {"\"BRB\" \"@be right back\""});
  const int row = SysopRowOf("be right back");
  ASSERT_NE(row, 0);
  EXPECT_EQ(pc.SysopRow(row), "be right back");
  EXPECT_EQ(pc.CallerSees().Row(CallerRowOf("be right back")), "be right back");
}

TEST_F(ChatTest, BackspaceErasesOnBothScreensAndInTheBuffers) {
  pc.CallerTypes(1000, "helpx\b\bo brx\bb\r", 50);
  ASSERT_EQ(RunChat(5000, {"\"BRB\" \"@be right back\""}), 0);
  EXPECT_EQ(pc.CallerSees().Row(CallerRowOf("helo")), "helo be right back");
  EXPECT_NE(Log().find("\r\n U> helo be right back\r\n"), std::string::npos) << Log();
}

// Telnet clients and serial terminals send DEL for Backspace, and CR NUL
// for Enter on a clean-bytes line.
TEST_F(ChatTest, TheCallersDeleteErasesAndANulIsNoCharacter) {
  pc.CallerTypes(1000, std::string("hex\x7fl\0lo\r\0", 10), 50);
  FreezeChatAt(3000);
  EXPECT_EQ(pc.CallerSees().Row(CallerRowOf("hel")), "hello");
  EXPECT_EQ(pc.SysopRow(SysopRowOf("hel")), "hello");
  EXPECT_NE(Log().find(" U> hello\r\n"), std::string::npos) << Log();
}

TEST_F(ChatTest, BackspaceOnTheSysopScreen) {
  pc.Type(1000, "abx\bc", 50);
  FreezeChatAt(3000);
  EXPECT_NE(SysopRowOf("abc"), 0);
  EXPECT_EQ(SysopRowOf("abx"), 0);
}

TEST_F(ChatTest, WordWrapAtTheCallersWidthMovesTheUnfinishedWord) {
  tools::UserSpec caller = DefaultCaller();
  caller.screenWidth = 40;
  pc.CallerTypes(1000, "The quick brown fox jumps over the lazy dog again", 20);
  FreezeChatAt(5000, {}, caller);
  for (int row : {CallerRowOf("The quick"), SysopRowOf("The quick")}) ASSERT_NE(row, 0);
  EXPECT_EQ(pc.CallerSees().Row(CallerRowOf("The quick")), "The quick brown fox jumps over the lazy");
  EXPECT_EQ(pc.CallerSees().Row(CallerRowOf("The quick") + 1), "dog again");
  EXPECT_EQ(pc.SysopRow(SysopRowOf("The quick")), "The quick brown fox jumps over the lazy");
  EXPECT_EQ(pc.SysopRow(SysopRowOf("The quick") + 1), "dog again");
}

TEST_F(ChatTest, WrappedLinesGoToTheLogWithTheirMarks) {
  tools::UserSpec caller = DefaultCaller();
  caller.screenWidth = 40;
  pc.CallerTypes(1000, "The quick brown fox ", 20);
  pc.Type(2000, "jumps over the lazy dog again\r", 20);
  ASSERT_EQ(RunChat(5000, {}, caller), 0);
  EXPECT_NE(Log().find("\r\n U> The quick brown fox  S> jumps over the lazy \r\ndog again\r\n"),
            std::string::npos)
      << Log();
}

TEST_F(ChatTest, AnUnknownScreenWidthOfZeroLeavesTheWrapToTheScreens) {
  tools::UserSpec caller = DefaultCaller();
  caller.screenWidth = 0;
  pc.CallerTypes(1000, "a line that runs on and on", 20);
  FreezeChatAt(4000, {}, caller);
  const int row = CallerRowOf("a line that runs on and on");
  ASSERT_NE(row, 0);
  EXPECT_EQ(pc.CallerSees().Row(row - 1), "");  // the empty line after the panel, no more
  EXPECT_NE(pc.CallerSees().Row(row - 2), "");
}

class LongWordTest : public ChatTest, public ::testing::WithParamInterface<int> {};

// A word longer than the caller's line breaks where the line is full; no
// character moves, so none is left alone on a row.
TEST_P(LongWordTest, BreaksWhereTheLineIsFull) {
  const int width = GetParam();
  tools::UserSpec caller = DefaultCaller();
  caller.screenWidth = static_cast<uint8_t>(width);
  const std::string word = std::string(60, 'a') + std::string(60, 'b');
  pc.CallerTypes(1000, word + "\r", 10);
  FreezeChatAt(4000, {}, caller);
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < word.size(); at += static_cast<std::size_t>(width)) {
    rows.push_back(word.substr(at, static_cast<std::size_t>(width)));
  }
  const int first = CallerRowOf(rows[0]);
  ASSERT_NE(first, 0);
  const int sysopFirst = SysopRowOf(rows[0]);
  ASSERT_NE(sysopFirst, 0);
  std::string logged;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(pc.CallerSees().Row(first + static_cast<int>(i)), rows[i]);
    EXPECT_EQ(pc.SysopRow(sysopFirst + static_cast<int>(i)), rows[i]);
    logged += rows[i] + "\r\n";
  }
  EXPECT_NE(Log().find(logged), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(Widths, LongWordTest, ::testing::Values(40, 79));

TEST_F(ChatTest, AWrapInsideAWordTypedByBothSidesLogsNothingTwice) {
  tools::UserSpec caller = DefaultCaller();
  caller.screenWidth = 40;
  pc.CallerTypes(1000, "hi " + std::string(17, 'a'), 10);
  pc.Type(2000, std::string(20, 'b') + "\r", 10);
  ASSERT_EQ(RunChat(4000, {}, caller), 0);
  // The moved characters keep the sysop's mark.
  EXPECT_NE(Log().find("hi \r\n" + std::string(17, 'a') + " S> " + std::string(20, 'b') + "\r\n"),
            std::string::npos)
      << Log();
}

TEST_F(ChatTest, LogSwitchedOffAndOnWithinAChat) {
  pc.CallerTypes(1000, "logged\r", 20);
  pc.ExtendedKey(2000, ScanAlt('L'));
  pc.CallerTypes(3000, "secret\r", 20);
  pc.ExtendedKey(4000, ScanAlt('L'));
  pc.CallerTypes(5000, "again\r", 20);
  ASSERT_EQ(RunChat(8000), 0);
  EXPECT_EQ(Log(), ChatStarts() + " U> logged\r\n" + LogClosed("22 Dec 26 14:30:07") +
                       "*** Log Begin: 22 Dec 26 14:30:09 *** with: JOHN SMITH\r\n" +
                       " U> again\r\n S> \r\n" + LogClosed("22 Dec 26 14:30:13"));
}

TEST_F(ChatTest, AHalfTypedLastLineIsLoggedWhole) {
  pc.CallerTypes(1000, "unfinished", 20);
  pc.Carrier(3000, false);
  ASSERT_EQ(RunChat(8000), 0);
  EXPECT_EQ(Log(), ChatStarts() + " U> unfinished\r\n" + LogClosed("22 Dec 26 14:30:08"));
}

TEST_F(ChatTest, TheLogIsAppendedChatAfterChat) {
  pc.WriteFile(kLogPath, "earlier chat\r\n");
  ASSERT_EQ(RunChat(3000), 0);
  EXPECT_EQ(Log().rfind("earlier chat\r\n", 0), 0u);
  EXPECT_NE(Log().find("*** Chat Starts"), std::string::npos);
}

TEST_F(ChatTest, ALogThatCannotBeCreatedIsErrorFiveAndTheChatGoesOnWithoutIt) {
  pc.MakeUncreatable(kLogPath);
  pc.Key(1000, "\r");  // the sysop acknowledges the message
  pc.CallerTypes(2000, "still here\r", 20);
  FreezeChatAt(4000);
  EXPECT_NE(pc.SysopText().find("*** ERROR #5: Can't open GABBY.LOG! ***"), std::string::npos);
  EXPECT_FALSE(session.config.logEnabled);
  EXPECT_NE(CallerRowOf("still here"), 0);
  EXPECT_FALSE(pc.FileExists(kLogPath));
  // The menu bar shows the log off: "OFF" blinks, "ON" does not.
  EXPECT_EQ(pc.SysopCell(76, 1).attr, 0x9C);
  EXPECT_EQ(pc.SysopCell(73, 1).attr, 0x1E);
}

TEST_F(ChatTest, WithTheLogOffNothingIsWritten) {
  ASSERT_EQ(RunChat(3000, {"LOGOFF"}), 0);
  EXPECT_FALSE(pc.FileExists(kLogPath));
}

TEST_F(ChatTest, FunctionKeyMacros) {
  pc.ExtendedKey(1000, keys::kScanF1);
  pc.ExtendedKey(1100, keys::ScanShiftF(10));
  pc.ExtendedKey(1200, keys::ScanCtrlF(1));
  pc.ExtendedKey(1300, keys::ScanAltF(1));
  pc.Key(1400, "\r");
  ASSERT_EQ(RunChat(5000, {"F20 see you"}), 0);
  EXPECT_NE(CallerRowOf("JOHNsee you"), 0);
  EXPECT_NE(Log().find("\r\n S> JOHNsee you\r\n"), std::string::npos) << Log();
}

TEST_F(ChatTest, EscAndExtendedKeysAddNothingToTheBuffers) {
  pc.Type(1000, "br", 50);
  pc.Key(1200, "\x1b");
  pc.ExtendedKey(1300, keys::kScanUp);
  pc.Type(1400, "b \r", 50);
  ASSERT_EQ(RunChat(5000, {"\"BRB\" \"@be right back\""}), 0);
  EXPECT_NE(CallerRowOf("be right back"), 0);
  EXPECT_NE(Log().find("\r\n S> be right back \r\n"), std::string::npos) << Log();
}

TEST_F(ChatTest, AbortDeclinedGoesOnAndTheCursorReturns) {
  pc.Type(1000, "abc", 50);
  pc.ExtendedKey(1500, kScanAltA);
  pc.Key(1600, "q");   // no answer: the question keeps waiting
  pc.Key(1700, "\r");  // the default: no
  pc.Type(1800, "d", 50);
  FreezeChatAt(3000);
  EXPECT_NE(SysopRowOf("abcd"), 0);
  EXPECT_NE(CallerRowOf("abcd"), 0);
  EXPECT_EQ(pc.SysopRow(1).substr(0, 14), "  eX)it Chat  ");  // the bar is drawn again
  EXPECT_TRUE(pc.DtrChanges().empty());                    // nobody hung up
}

TEST_F(ChatTest, AbortAcceptedHangsUpAndEnds) {
  pc.ExtendedKey(1000, kScanAltA);
  pc.Key(1500, "Y");
  pc.StopAt(1700);
  InstallBbs();
  ASSERT_EQ(RunGabby({"-S"}), sim::SimulatedPc::kStopped);
  // A modem takes its time: the sysop sees why.
  EXPECT_EQ(pc.SysopRow(1), "Abort User: Sure (y/N)Y Hanging up ...");
  EXPECT_EQ(pc.SysopCell(1, 1).attr, 0x1E);
  EXPECT_EQ(pc.SysopBells(), 1u);
}

TEST_F(ChatTest, AbortAcceptedEndsTheSessionAfterTheHangUp) {
  pc.ExtendedKey(1000, kScanAltA);
  pc.Key(1500, "y");
  ASSERT_EQ(RunChat(30000), 0);
  EXPECT_LT(pc.Now(), 30000u);
  ASSERT_GE(pc.DtrChanges().size(), 2u);
  EXPECT_FALSE(pc.DtrChanges()[0].raised);
  EXPECT_TRUE(pc.DtrChanges()[1].raised);
}

// Without modem control the lowered DTR ends the call: no modem command
// goes to the caller, and no wait for one.
TEST_F(ChatTest, AbortOnALineWithoutModemControlEndsAtOnce) {
  pc.NoModemControl();
  pc.ExtendedKey(1000, kScanAltA);
  pc.Key(1500, "y");
  ASSERT_EQ(RunChat(30000), 0);
  EXPECT_LT(pc.Now(), 1600u);
  ASSERT_EQ(pc.DtrChanges().size(), 1u);
  EXPECT_FALSE(pc.DtrChanges()[0].raised);
  EXPECT_EQ(pc.SentText().find("ATH0"), std::string::npos);
}

// A signal while the sysop's question waits: nobody will answer it, so it
// takes its default and the chat ends the orderly way.
TEST_F(ChatTest, AnEndRequestAnswersAnOpenQuestionAndEndsTheChat) {
  pc.ExtendedKey(1000, kScanAltA);
  pc.RequestEnd(2000);
  InstallBbs();
  EXPECT_EQ(RunGabby({"-S"}), 0);
  EXPECT_EQ(pc.Now(), 2000u);
  EXPECT_TRUE(pc.DtrChanges().empty()) << "no is the default: nobody hung up";
  EXPECT_NE(Log().find("*** Log closed: "), std::string::npos);
}

TEST_F(ChatTest, AnEndRequestEndsATestModeChatWhoseCarrierNeverDrops) {
  pc.RequestEnd(2000);
  InstallBbs();
  EXPECT_EQ(RunGabby({"-S", "-T"}), 0);
  EXPECT_LT(pc.Now(), 2100u);
  EXPECT_NE(Log().find("*** Log closed: "), std::string::npos);
}

TEST_F(ChatTest, TheMenuBarAndTheLogState) {
  pc.ExtendedKey(1000, ScanAlt('L'));
  ASSERT_EQ(RunChat(3000), 0);
  // After Alt-L the log is off: "OFF  " blinks in the hot colour.
  EXPECT_EQ(pc.SysopRow(1),
            "  eX)it Chat   F)ile Menu    T)elephone Menu    S)toryBox   Toggle L)og ON/OFF");
  EXPECT_EQ(pc.SysopCell(1, 1).attr, 0x1E);   // yellow on blue
  EXPECT_EQ(pc.SysopCell(4, 1).attr, 0x1C);   // hot letter light red on blue
  EXPECT_EQ(pc.SysopCell(76, 1).attr, 0x9C);  // blinking
  EXPECT_EQ(pc.SysopCell(73, 1).attr, 0x1E);
}

TEST_F(ChatTest, TheCallerPanelWithAndWithoutAliasAndPhone) {
  FreezeChatAt(3000);
  int row = SysopRowOf("User     : JOHN SMITH");
  ASSERT_NE(row, 0);
  EXPECT_EQ(pc.SysopRow(row), PanelRow("User     : JOHN SMITH", "AKA      : Johnny"));
  EXPECT_EQ(pc.SysopRow(row + 1), PanelRow("City     : Springfield", "Modem n\xA7 : 555-0123"));
  EXPECT_EQ(pc.SysopRow(row + 2), PanelRow("Privilege: Normal", "Min. left: 42"));
  EXPECT_EQ(pc.SysopRow(row + 3), PanelRow("Upload   : 12 Kb", "Download : 345 Kb"));
  EXPECT_EQ(pc.SysopCell(1, row).attr, 15);
  EXPECT_EQ(pc.SysopCell(12, row).attr, 11);
  EXPECT_EQ(pc.SentText().find("Springfield"), std::string::npos);  // the caller sees none of it
}

TEST_F(ChatTest, TheCallerPanelOnAltUWithoutAliasOrPhone) {
  tools::UserSpec caller = DefaultCaller();
  caller.alias.clear();
  caller.phone.clear();
  caller.city = std::string(30, 'c');
  caller.uploadKb = -5;
  caller.privilege = 0x05;
  pc.ExtendedKey(1000, kScanAltU);
  FreezeChatAt(2000, {}, caller);
  int first = 0;  // the panel Alt-U added, below the one of the chat start
  for (int row = 25; row >= 1 && first == 0; --row) {
    if (pc.SysopRow(row) == "User     : JOHN SMITH") first = row;
  }
  ASSERT_NE(first, 0);
  EXPECT_EQ(pc.SysopRow(first), "User     : JOHN SMITH");
  EXPECT_EQ(pc.SysopRow(first + 1), "City     : " + std::string(27, 'c'));
  EXPECT_EQ(pc.SysopRow(first + 2), PanelRow("Privilege:", "Min. left: 42"));
  EXPECT_EQ(pc.SysopRow(first + 3), PanelRow("Upload   : -5 Kb", "Download : 345 Kb"));
}

TEST_F(ChatTest, AltCClearsBothScreens) {
  pc.CallerTypes(1000, "before\r", 20);
  pc.ExtendedKey(2000, ScanAlt('C'));
  ASSERT_EQ(RunChat(3000), 0);
  EXPECT_EQ(CallerRowOf("before"), 0);
}

}  // namespace
}  // namespace gabby::testing
