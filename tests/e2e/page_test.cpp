// The page: the banner screen, the glow and the tones of each round, the
// hour's schedule, the function-key legend, and the three ways a page ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "cosysop/page_screen.h"
#include "session/session_end.h"
#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

using keys::kScanAltX;

// A round is eight glow steps of 110 ms (880 ms) and a rest of 710 ms. Most times expected below
// are the page's start plus a multiple of this, so a change to the page's timing must be made here
// too.
constexpr uint64_t kRoundMs = 8 * 110 + 710;  // 1590
constexpr uint8_t kBel = 7;

// 0xDF is the upper half block in CP437, the character the banner's big letters are built from.
std::string Half(int n) { return std::string(static_cast<std::size_t>(n), '\xDF'); }
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Two ways to drive a page: RunPage lets the program run to its exit code, for tests of how a page
// ends; FreezePageAt stops the machine in the middle of it, for tests of what stands on the screen
// at that moment.
class PageTest : public BbsTest {
 protected:
  // A yell ("-U": the caller is yelling); the fixture's clock says 14:30, so
  // HOUR14 lines count.
  int RunPage(const std::vector<std::string>& ctl = {},
              const tools::UserSpec& caller = DefaultCaller()) {
    InstallBbs(ctl, caller);
    return RunGabby({"-U"});
  }

  // Stops the page at an offset from its first round.
  void FreezePageAt(uint64_t offsetMs, const std::vector<std::string>& ctl = {}) {
    InstallBbs(ctl);
    // Events and stops take absolute machine times, so the offset in the round is added to the
    // page's start: offset 50 stops the machine at 105 ms.
    pc.StopAt(PageStartMs() + offsetMs);
    ASSERT_EQ(RunGabby({"-U"}), sim::SimulatedPc::kStopped);
  }

  // When the first round starts: the start-up takes until the timer's first
  // tick edge, 55 ms in.
  static uint64_t PageStartMs() { return 55; }

  // Times of the BELs that open the rounds.
  std::vector<uint64_t> RoundStarts() const {
    // Each round sends the caller one BEL, so the size of this list is also the number of rounds
    // begun. It holds only as long as nothing else in the session sends a BEL.
    std::vector<uint64_t> times;
    for (const sim::SentByte& sent : pc.Sent()) {
      if (sent.byte == kBel) times.push_back(sent.ms);
    }
    return times;
  }

  int Count(std::string_view text) const {
    const std::string sent = pc.SentText();
    int n = 0;
    // The search goes on one character after the last match's start, not after its end, so
    // overlapping matches would count separately. "Yell! " cannot overlap itself.
    for (std::size_t at = sent.find(text); at != std::string::npos; at = sent.find(text, at + 1))
      ++n;
    return n;
  }

  // The column comes first here, while Columns takes the row first. In the attribute the low four
  // bits are the foreground, the next three the background and the top bit is blink.
  uint8_t AttrAt(int column, int row) const { return pc.SysopCell(column, row).attr; }

  // Columns first..last (1-based) of a sysop row, trailing blanks trimmed.
  std::string Columns(int row, int first, int last) const {
    // Columns 10 to 20 become offset 9 and length 11. The row's text must reach at least to the
    // column before the first, or substr throws.
    std::string text = pc.console.RowText(row).substr(first - 1, last - first + 1);
    // On an all-blank text find_last_not_of gives npos; adding 1 wraps it to 0 and the erase
    // empties the string, so blank columns compare equal to "".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

TEST_F(PageTest, TheBannerScreenRowByRow) {
  FreezePageAt(50);
  // 69 double-line characters after five blanks: the rule fills columns 6 to 74.
  const std::string rule = Blanks(5) + std::string(69, '\xCD');
  EXPECT_EQ(pc.SysopRow(1), "");
  EXPECT_EQ(pc.SysopRow(2), Blanks(31) + "  GABBY-TALK V1.22");
  // The 39 characters leave 41 of the 80 columns blank, 20 on the left and 21 on the right. Other
  // names in the fixture would move the line's start.
  EXPECT_EQ(pc.SysopRow(5), Blanks(20) + "JOHN SMITH wishes to talk to Sam Sysop!");
  EXPECT_EQ(pc.SysopRow(8), rule);
  EXPECT_EQ(pc.SysopRow(10), Blanks(8) + Half(3) + Blanks(5) + Half(3) + Blanks(4) + Half(8) +
                                 Blanks(5) + Half(3) + Blanks(8) + Half(3) + Blanks(9) + Half(3) +
                                 Blanks(5) + Half(3));
  EXPECT_EQ(pc.SysopRow(15), Blanks(12) + Half(3) + Blanks(8) + Half(3) + Blanks(10) + Half(3) +
                                 Blanks(8) + Half(3));
  EXPECT_EQ(pc.SysopRow(16), Blanks(12) + Half(3) + Blanks(8) + Half(8) + Blanks(5) + Half(7) +
                                 Blanks(4) + Half(7) + Blanks(5) + Half(3) + Blanks(5) + Half(3));
  EXPECT_EQ(pc.SysopRow(17), "");
  EXPECT_EQ(pc.SysopRow(18), rule);
  EXPECT_EQ(pc.SysopRow(21), Blanks(25) + "Press any key to start Chat!");
  EXPECT_EQ(pc.SysopRow(22), Blanks(16) + "Hit  h , H , Ctrl_H or Alt_H  for cosysop help,");
  EXPECT_EQ(pc.SysopRow(23), Blanks(16) + "or hit a Functionkey to kick the Auto Co-sysop.");
  EXPECT_EQ(pc.SysopRow(25), "Yell!");
  // Yellow on blue; the invitation blinks.
  EXPECT_EQ(AttrAt(40, 2), 0x1E);
  // 0x9E is 0x1E with the blink bit 0x80 set. Row 22, checked next, has the same colours without
  // it.
  EXPECT_EQ(AttrAt(30, 21), 0x9E);
  EXPECT_EQ(AttrAt(30, 22), 0x1E);
  // At 50 ms the glow paints 0x10, so 0x1E just outside its rows shows where it ends. At the step
  // that paints 0x1E itself the same check would prove nothing.
  EXPECT_EQ(AttrAt(1, 19), 0x1E) << "the glow stops at row 18";
  EXPECT_EQ(AttrAt(80, 5), 0x1E) << "and starts at row 6";
}

struct GlowStep {
  // Each time lies well inside its step, away from the edges: 160 is 50 ms into the second step
  // (110 to 220), 820 is 50 ms into the eighth (770 to 880), 1500 lies in the rest, and 1640 is
  // the first step of round two.
  uint64_t atMs;  // from the first round's start
  uint8_t attr;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one PageTest already has.
class PageGlowTest : public PageTest, public ::testing::WithParamInterface<GlowStep> {};

TEST_P(PageGlowTest, EachStepPaintsRowsSixToEighteenAndLeavesTheCharacters) {
  FreezePageAt(GetParam().atMs);
  for (int row = 6; row <= 18; ++row) {
    // Columns 1 and 80 are the row's two ends, so a step that painted only the text between them
    // would fail.
    EXPECT_EQ(AttrAt(1, row), GetParam().attr) << row;
    EXPECT_EQ(AttrAt(80, row), GetParam().attr) << row;
  }
  EXPECT_EQ(pc.SysopRow(8), Blanks(5) + std::string(69, '\xCD'));
  EXPECT_EQ(pc.SysopRow(18), Blanks(5) + std::string(69, '\xCD'));
}

INSTANTIATE_TEST_SUITE_P(Steps, PageGlowTest,
                         ::testing::Values(GlowStep{50, 0x10}, GlowStep{160, 0x18},
                                           GlowStep{380, 0x1E}, GlowStep{490, 0x1F},
                                           GlowStep{820, 0x18}, GlowStep{1500, 0x18},
                                           GlowStep{1590 + 50, 0x10}));

TEST_F(PageTest, AKeyInTheFirstRoundIsAnsweredWhenTheRoundIsOver) {
  pc.Key(100, "x");
  // The chat opens at 55 + 1590 = 1645 ms, so this Alt-X reaches the chat and ends it with exit
  // code 0.
  pc.ExtendedKey(5000, kScanAltX);
  EXPECT_EQ(RunPage(), 0);

  // One round's tones, rising and falling, then silence; the answer stops
  // the page after the round's 1590 ms.
  const uint64_t t0 = PageStartMs();
  // Six tones of 110 ms fill the first 660 ms; the last two glow steps and the rest are silent.
  // The final entry is the page switching the tone off once more as it stops.
  EXPECT_EQ(pc.Tones(), (std::vector<sim::Tone>{{t0, 300},
                                                {t0 + 110, 600},
                                                {t0 + 220, 470},
                                                {t0 + 330, 300},
                                                {t0 + 440, 600},
                                                {t0 + 550, 470},
                                                {t0 + 660, 0},
                                                {t0 + kRoundMs, 0}}));
  EXPECT_EQ(RoundStarts(), std::vector<uint64_t>{t0});
  const std::string chat = pc.SentTextSince(t0 + kRoundMs);
  EXPECT_NE(chat.find("Chatmode starts"), std::string::npos);
  // Starting one millisecond earlier must find the word at the same position: a byte sent in that
  // millisecond would push it further back.
  EXPECT_EQ(pc.SentTextSince(t0 + kRoundMs - 1).find("Chatmode"), chat.find("Chatmode"))
      << "the chat opens only after the round";
}

TEST_F(PageTest, TheCallersLinesWithAnsi) {
  FreezePageAt(50);
  // This compares everything sent since the program began, so the start-up must not send anything
  // before the form feed. The \a before "Yell!" is the BEL that RoundStarts looks for.
  EXPECT_EQ(pc.SentText(),
            "\x0c\x1b[2J\x1b[H\r\n\r\n\x1b[1;33m  GABBY-TALK V1.22\x1b[0;32m\r\n\r\n"
            "\x1b[0;31mJOHN SMITH\x1b[0;37;40m wishes to talk to \x1b[0;32mSam Sysop\r\n"
            "\x1b[0;37;40m\r\n\aYell! ");
}

TEST_F(PageTest, TheCallersLinesWithoutAnsi) {
  tools::UserSpec caller = DefaultCaller();
  caller.optionBits = 0;
  caller.screenLength = 2;
  // FreezePageAt installs the default caller, so a test with its own caller has to install, set
  // the stop and run by itself.
  InstallBbs({}, caller);
  pc.StopAt(PageStartMs() + 50);
  ASSERT_EQ(RunGabby({"-U"}), sim::SimulatedPc::kStopped);
  EXPECT_EQ(pc.SentTextSince(PageStartMs()),
            // three empty lines clear a screen of two
            "\r\n\r\n\r\n"
            "\r\n  GABBY-TALK V1.22\r\n\r\nJOHN SMITH wishes to talk to Sam Sysop\r\n\r\n\aYell! ");
}

TEST_F(PageTest, TenRoundsUnansweredEndWithTheApologyAndExitCodeTen) {
  // 3000 ms falls in the second round (1645 to 3235), while the page is still waiting.
  pc.Caller(3000, "anybody there?");
  EXPECT_EQ(RunPage(), kExitPageUnanswered);

  const std::vector<uint64_t> rounds = RoundStarts();
  // This must hold before the loop and the later checks mean anything: the tenth and last round
  // starts at 55 + 9 * 1590 = 14365 ms.
  ASSERT_EQ(rounds.size(), 10u);
  for (std::size_t i = 0; i < rounds.size(); ++i)
    EXPECT_EQ(rounds[i], PageStartMs() + i * kRoundMs);
  EXPECT_EQ(Count("Yell! "), 10);
  std::string yells;
  for (int i = 0; i < 10; ++i) yells += "Yell! ";
  // The blank after the tenth "Yell! " goes, because the caller's row is compared below without
  // trailing blanks. The remaining 59 characters fit on one row.
  yells.pop_back();
  EXPECT_NE(pc.SysopText().find(yells), std::string::npos);
  // The caller's typing is dropped; the closing line is the last thing sent.
  const std::string sent = pc.SentText();
  EXPECT_EQ(sent.find("anybody"), std::string::npos);
  const std::string closing = "\r\n\r\nSorry JOHN, there is no answer ... \r\n";
  // Without this check a shorter text would make the subtraction below wrap round, and substr
  // would throw instead of the test failing plainly.
  ASSERT_GE(sent.size(), closing.size());
  EXPECT_EQ(sent.substr(sent.size() - closing.size()), closing);
  EXPECT_EQ(pc.Tones().back().hertz, 0);
  // 55 + 15900 = 15955 ms: sending the apology and leaving add no time after the tenth round.
  EXPECT_EQ(pc.Now(), PageStartMs() + 10 * kRoundMs);
  // What the caller's terminal shows at the end.
  const sim::CallerScreen& screen = pc.CallerSees();
  // The closing line ends in a line end, so the cursor stands one row below it. The empty lines
  // sent between the texts put the yells two rows up and the announcement four.
  const int last = screen.CursorRow() - 1;
  EXPECT_EQ(screen.Row(last), "Sorry JOHN, there is no answer ...");
  EXPECT_EQ(screen.Row(last - 2), yells);
  EXPECT_EQ(screen.Row(last - 4), "JOHN SMITH wishes to talk to Sam Sysop");
}

struct ClosingCase {
  std::vector<std::string> ctl;
  std::string closing;
};

class PageClosingTest : public PageTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(PageClosingTest, TheHoursLineGivesTheClosingLine) {
  ASSERT_EQ(RunPage(GetParam().ctl), kExitPageUnanswered);
  const std::string sent = pc.SentText();
  const std::string tail = "\r\n\r\n" + GetParam().closing + "\r\n";
  ASSERT_GE(sent.size(), tail.size());
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
}

// The blank before the line end is really sent, so it belongs here, although the caller's screen
// row is compared without it.
const std::string kApology = "Sorry JOHN, there is no answer ... ";

// The fixture's hour is 14. A "-" after the hour is a mark and not part of the text, so
// "hour14-Quiet and gone" sends "Quiet and gone". In the last case 90 characters are cut to 80.
INSTANTIATE_TEST_SUITE_P(
    Schedules, PageClosingTest,
    ::testing::Values(
        ClosingCase{{"HOUR14 Gone fishing, try tomorrow!"}, "Gone fishing, try tomorrow!"},
        // Only the first line for the hour counts; the key takes any case.
        ClosingCase{{"HOUR13 Not now", "HOUR14 First", "HOUR14 Second"}, "First"},
        ClosingCase{{"hour 9 Nine", "hour14-Quiet and gone"}, "Quiet and gone"},
        // "@" entries and empty entries leave the apology.
        ClosingCase{{"HOUR14 @nothing"}, kApology}, ClosingCase{{"HOUR14"}, kApology},
        ClosingCase{{"HOUR14-"}, kApology},
        // No line for this hour; an hour that is no number is hour 0.
        ClosingCase{{"HOUR15 Later", "HOUR4- No"}, kApology},
        ClosingCase{{std::string("HOUR14 ") + std::string(90, 'z')}, std::string(80, 'z')}));

TEST_F(PageTest, TheMarkMakesThePageSilent) {
  EXPECT_EQ(RunPage({"HOUR14-Shh"}), kExitPageUnanswered);
  // No round sounds a tone; the one entry is the switching off at the end, at 15955 ms.
  EXPECT_EQ(pc.Tones(), (std::vector<sim::Tone>{{PageStartMs() + 10 * kRoundMs, 0}}));
  EXPECT_EQ(RoundStarts().size(), 10u) << "the caller still hears the BELs";
}

class PageHandOverTest : public PageTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(PageHandOverTest, AScheduledScriptIsDueAfterFourToSevenRounds) {
  // The number is fixed before the run because the page adds it to four: 0 hands over after 4
  // rounds, 3 after 7.
  pc.RandomNumbers({GetParam()});
  // Seven rounds are over at 55 + 7 * 1590 = 11185 ms, so at 30000 the chat is open in both cases.
  pc.ExtendedKey(30000, kScanAltX);
  // The co-sysop finds no script and the chat starts as if answered.
  EXPECT_EQ(RunPage({"HOUR14-@COSYS07"}), 0);
  const uint64_t rounds = 4 + GetParam();
  EXPECT_EQ(RoundStarts().size(), rounds);
  EXPECT_NE(pc.SentTextSince(PageStartMs() + rounds * kRoundMs).find("Chatmode starts"),
            std::string::npos);
  EXPECT_EQ(pc.Tones(), (std::vector<sim::Tone>{{PageStartMs() + rounds * kRoundMs, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Randoms, PageHandOverTest, ::testing::Values(0u, 3u));

TEST_F(PageTest, AnyKeyStopsTheScheduledHandOver) {
  // With 0 the hand-over would be due after four rounds. Ten rounds therefore show that the key
  // cancelled it and did not merely delay it.
  pc.RandomNumbers({0});
  pc.Key(100, "h");  // the legend, not an answer
  EXPECT_EQ(RunPage({"HOUR14 @COSYS07"}), kExitPageUnanswered);
  EXPECT_EQ(RoundStarts().size(), 10u);
}

struct LegendCase {
  std::string key;  // empty: the scan code's extended key
  uint8_t scan;
  // The row is 7 plus the key's number within its group of ten: F7 stands on row 14, Shift-F2 on
  // row 9, Alt-F4 on row 11.
  int row;
  std::string label, title;
};

class PageLegendTest : public PageTest, public ::testing::WithParamInterface<LegendCase> {};

TEST_P(PageLegendTest, TheLegendShowsTheTitlesOfItsRow) {
  const LegendCase& c = GetParam();
  // The numbers run through the groups: 1 to 10 plain, then Shift from 11, Ctrl from 21 and Alt
  // from 31, so 12 is Shift-F2 and 34 is Alt-F4. The expected titles are what follows a line's
  // first two characters, which is why "12 Weather" keeps its blank.
  pc.WriteFile("C:\\GABBY\\GABBY.DAT", DosText({"7 Pizza talk", "12 Weather", "34 Alt four"}));
  if (c.key.empty()) {
    pc.ExtendedKey(100, c.scan);
  } else {
    pc.Key(100, c.key);
  }
  // Round 2 shows the legend instead of the glow.
  FreezePageAt(kRoundMs + 50);
  EXPECT_EQ(Columns(c.row, 10, 20), c.label);
  EXPECT_EQ(Columns(c.row, 21, 73), c.title);
  EXPECT_EQ(AttrAt(10, c.row), 0x0E);
  // Ctrl-F1 would be number 21, which the index lacks, so its title is empty and has no colour to
  // check.
  if (!c.title.empty()) {
    EXPECT_EQ(AttrAt(21, c.row), 0x0B);
  }
  // The double frame the key press drew around it, blanked inside.
  EXPECT_EQ(pc.SysopRow(7).substr(5, 2), "\xC9\xCD");
  // Index 73 is column 74, the frame's lower right corner. The cast is needed where char is
  // signed: there the character would be negative and never equal 0xBC.
  EXPECT_EQ(static_cast<uint8_t>(pc.SysopRow(19)[73]), 0xBC);
  EXPECT_EQ(Columns(18, 7, 73), "");
  EXPECT_EQ(AttrAt(1, 10), 0x18) << "outside the frame the glow stays as the last step left it";
}

INSTANTIATE_TEST_SUITE_P(Pages, PageLegendTest,
                         ::testing::Values(LegendCase{"h", 0, 14, "F- 7", "Pizza talk"},
                                           LegendCase{"H", 0, 9, "Shft F- 2", " Weather"},
                                           LegendCase{"\b", 0, 8, "Ctrl F- 1", ""},
                                           LegendCase{"", keys::kScanAltH, 11, "Alt  F- 4",
                                                      " Alt four"}));

TEST_F(PageTest, AMissingIndexBeepsAtEveryLegendDisplay) {
  pc.Key(100, "h");
  // A legend round: the beep, 1200 ms of legend, the round's 710 ms.
  FreezePageAt(kRoundMs + (150 + 100 + 1200 + 710) + 50);
  // The page's own tones are 300, 470 and 600 Hz, so 800 Hz picks out the beeps. The stop is 50 ms
  // into round three, after its beep has begun.
  const auto beeps = std::count_if(pc.Tones().begin(), pc.Tones().end(),
                                   [](const sim::Tone& t) { return t.hertz == 800; });
  EXPECT_EQ(beeps, 2) << "rounds 2 and 3 showed the legend";
  EXPECT_EQ(Columns(9, 21, 73), "C:\\GABBY\\GABBY.DAT");
  EXPECT_EQ(Columns(12, 21, 73), "*** ERROR #7 GABBY.DAT not found !!!!");
}

TEST_F(PageTest, AFunctionKeyAfterAHelpKeyHandsOverAtOnce) {
  pc.Key(100, "h");
  // 2000 ms lies in the second round, which is still played to its end; that makes two BELs. There
  // is no script for F5 on the disk, so the chat opens.
  pc.ExtendedKey(2000, keys::ScanF(5));
  pc.ExtendedKey(9000, kScanAltX);
  EXPECT_EQ(RunPage(), 0);
  EXPECT_EQ(RoundStarts().size(), 2u);
  EXPECT_NE(pc.SentTextSince(PageStartMs() + 2 * kRoundMs).find("Chatmode starts"),
            std::string::npos);
}

TEST_F(PageTest, AFunctionKeyReadInTheTenthRoundComesTooLate) {
  // 14465 ms, 100 ms into the last round. The next test sends an ordinary key at the same moment
  // and gets the chat instead.
  pc.ExtendedKey(PageStartMs() + 9 * kRoundMs + 100, keys::ScanF(1));
  EXPECT_EQ(RunPage(), kExitPageUnanswered);
  EXPECT_EQ(RoundStarts().size(), 10u);
}

TEST_F(PageTest, AnOrdinaryKeyReadInTheTenthRoundIsStillAnAnswer) {
  pc.Key(PageStartMs() + 9 * kRoundMs + 100, "y");
  // The tenth round ends at 15955 ms, so this Alt-X, a full round later, comes when the chat is
  // already open.
  pc.ExtendedKey(PageStartMs() + 11 * kRoundMs, kScanAltX);
  EXPECT_EQ(RunPage(), 0);
  EXPECT_EQ(RoundStarts().size(), 10u);
}

// The page ends when the glow step (110 ms) the event falls in is over, not
// at the next round.

TEST_F(PageTest, CarrierLostMidPageEndsTheSessionAtTheEndOfTheGlowStep) {
  pc.Carrier(PageStartMs() + 2 * kRoundMs + 500, false);
  EXPECT_EQ(RunPage(), kExitPageUnanswered);
  EXPECT_EQ(RoundStarts().size(), 3u);
  // 500 ms into round three is in its fifth glow step (440 to 550), so the page ends at 550 ms of
  // that round.
  EXPECT_EQ(pc.Now(), PageStartMs() + 2 * kRoundMs + 5 * kGlowStepMs);
  EXPECT_NE(pc.SysopText().find("Chatmode Ends"), std::string::npos);
}

class PageEndRequestTest : public PageTest,
                           public ::testing::WithParamInterface<std::vector<std::string>> {};

// Also in test mode, where the line never drops: the end key queued with the
// request is not taken for a function key.
TEST_P(PageEndRequestTest, AnEndRequestEndsThePageOrderlyAtTheEndOfTheGlowStep) {
  InstallBbs();
  pc.RequestEnd(PageStartMs() + 700);
  EXPECT_EQ(RunGabby(GetParam()), kExitPageUnanswered);
  EXPECT_EQ(RoundStarts().size(), 1u);
  // 700 ms is in the seventh step (660 to 770), so the page ends 770 ms after its start.
  EXPECT_EQ(pc.Now(), PageStartMs() + 7 * kGlowStepMs);
  EXPECT_NE(pc.SysopText().find("Chatmode Ends"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Lines, PageEndRequestTest,
                         ::testing::Values(std::vector<std::string>{"-U"},
                                           std::vector<std::string>{"-U", "-T"}));

TEST(PageScriptNames, ScheduleEntriesAndFunctionKeys) {
  // The language digit goes between "COSYS" and the two digits: "07" with language 1 gives
  // COSYS107. Text after the digits is dropped, and an entry too short or without "@" gives an
  // empty name.
  EXPECT_EQ(ScheduledScript("@COSYS07", 1), "COSYS107.GAB");
  EXPECT_EQ(ScheduledScript("@cosys12 extra", 2), "cosys212.GAB") << "typed as written";
  EXPECT_EQ(ScheduledScript("@COSY", 1), "");
  EXPECT_EQ(ScheduledScript("Gone", 1), "");
  // Shift adds 10 to the key's number, Ctrl 20 and Alt 30, so Alt-F10 is 40. The last two keys are
  // no function keys, yet they get a name too and not an empty one.
  const struct {
    uint8_t scan;
    uint8_t language;
    const char* name;
  } keys[] = {
      {keys::ScanF(5), 2, "COSYS205.GAB"},      {keys::ScanAltF(10), 2, "COSYS240.GAB"},
      {keys::ScanShiftF(1), 2, "COSYS211.GAB"}, {keys::ScanCtrlF(1), 1, "COSYS121.GAB"},
      {keys::kScanUp, 1, "COSYS114.GAB"},       {keys::kScanShiftTab, 1, "COSYS1-4.GAB"},
  };
  // The scan code is shown as an int on failure, since a uint8_t would print as a character.
  for (const auto& k : keys)
    EXPECT_EQ(FunctionKeyScript(k.scan, k.language), k.name) << int{k.scan};
}

}  // namespace
}  // namespace gabby::testing
