/*
 * Calls the sysop in rounds of sound and colour, then settles who talks to the caller. PageSysop
 * drives it: the schedule lookup fills a PageRun, both screens and the page command go out, and
 * each round shows the glow or a key legend, pauses and takes at most one key. What the rounds set
 * in that PageRun ends the loop and leads to the sysop's chat, a co-sysop script or the closing
 * line. A pause can also leave the program from inside a round, when the session ends.
 */
#include "cosysop/page_screen.h"

#include <string>

#include "cosysop/co_sysop.h"
#include "cosysop/page_command.h"
#include "cosysop/script_index.h"
#include "hostkit/clock_stamp.h"
#include "hostkit/io_errors.h"
#include "hostkit/text_file.h"
#include "hostkit/timing.h"
#include "line/fossil.h"
#include "line/output.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/key_match.h"
#include "screen/screen.h"
#include "screen/text_module.h"
#include "session/session_end.h"
#include "session/session_state.h"
#include "session/session_waits.h"

namespace gabby {

namespace {

constexpr std::string_view kTitle = "  GABBY-TALK V1.22";
constexpr int kYellow = 14;
constexpr int kBlue = 1;
constexpr int kBlink = 16;
constexpr int kBlack = 0;
constexpr uint8_t kDoubleRule = 0xCD;
constexpr uint8_t kUpperHalfBlock = 0xDF;
constexpr std::size_t kEntryStart = 7;  // 0-based: position 8 on
constexpr std::size_t kMarkPosition = 6;

// The glow covers rows 6 to 18: the attribute bytes from offset 801 up to,
// not including, 2881.
constexpr int kGlowFirstOffset = 801;
constexpr int kGlowEndOffset = 2881;

// YELL!! in block letters: runs of blanks and half blocks, alternating,
// starting with blanks.
constexpr int kBannerRuns[7][16] = {
    {8, 3, 5, 3, 4, 8, 5, 3, 8, 3, 9, 3, 5, 3, 1}, {9, 3, 3, 3, 5, 3, 10, 3, 8, 3, 8, 5, 3, 5},
    {10, 3, 1, 3, 6, 3, 10, 3, 8, 3, 8, 5, 3, 5},  {11, 5, 7, 5, 8, 3, 8, 3, 8, 5, 3, 5},
    {12, 3, 8, 3, 10, 3, 8, 3, 9, 3, 5, 3, 1},     {12, 3, 8, 3, 10, 3, 8, 3, 20},
    {12, 3, 8, 8, 5, 7, 4, 7, 5, 3, 5, 3, 1},
};

// Unused places at the end of a table row are 0 and stop the loop, so a 0 between runs would cut
// off the rest. Row 0 gives 8 blanks, 3 half blocks, 5 blanks and so on, the kind flipping after
// each run.
std::string BannerLine(int line) {
  std::string text;
  bool block = false;
  for (int run : kBannerRuns[line]) {
    if (run == 0) break;
    text.append(static_cast<std::size_t>(run), block ? static_cast<char>(kUpperHalfBlock) : ' ');
    block = !block;
  }
  return text;
}

std::string DoubleRule() {
  return std::string(5, ' ') + std::string(69, static_cast<char>(kDoubleRule));
}

// The schedule's hour: two characters that do not make a number count as 0.
int HourOfLine(std::string_view line) { return TextToNumber(line.substr(4, 2)); }

bool IsScriptEntry(std::string_view entry) { return UpperCaseText(entry.substr(0, 6)) == "@COSYS"; }

// The tone of each glow step, rising and falling: hertz, 0 for silence, -1
// to leave the speaker as it is.
constexpr int kGlowTones[8] = {300, 600, 470, 300, 600, 470, 0, -1};

// Steps count from 1 to 8. Step 7 silences the speaker and step 8 leaves it alone, so the silence
// lasts until the next round's first tone.
void SoundGlowStep(int step) {
  const int hertz = kGlowTones[step - 1];
  if (hertz > 0) Plat().ToneOn(static_cast<uint16_t>(hertz));
  if (hertz == 0) Plat().ToneOff();
}

// The glow's attribute straight into video memory; the characters stay.
void PaintGlow(uint8_t attribute) {
  uint8_t* video = Plat().console.VideoMemory();
  // A cell is a character byte followed by its attribute, and a row of 80 cells takes 160 bytes. 5
  // * 160 + 1 = 801 is thus the first attribute of row 6, and 18 * 160 + 1 = 2881 that of row 19,
  // where the loop stops. Odd offsets alone are written, which leaves the characters as they are.
  for (int offset = kGlowFirstOffset; offset < kGlowEndOffset; offset += 2) {
    video[offset] = attribute;
  }
}

// ToneOn is given no duration, so the speaker has to be silenced before control leaves for good.
[[noreturn]] void EndPage() {
  Plat().ToneOff();
  EndSession();
}

// The page's pauses end with the session: nobody waits out a round for a
// caller who hung up or a machine that asked the program to end.
void PagePause(uint32_t ms) {
  if (!PauseUnlessSessionEnds(ms)) EndPage();
}

void RunGlowSteps(const PageRun& page) {
  for (int step = 1; step <= 8; ++step) {
    if (!page.quietPage) SoundGlowStep(step);
    PaintGlow(PageGlowColours[step - 1]);
    PagePause(kGlowStepMs);
  }
}

// A key the sysop pressed during the page.
void TakePageKey(PageRun& page) {
  // A special key arrives as two bytes, kExtended and then a scan code; were the second left
  // unread, the next round would take it for a key of its own.
  const uint8_t key = Plat().ReadKey();
  DrawBox(6, 7, 74, 19, kYellow, kBlack, 2);
  if (key == keys::kExtended) {
    const uint8_t scan = Plat().ReadKey();
    if (scan == keys::kScanAltH) {
      page.legendPage = 4;
    } else {
      page.coSysopWanted = true;
      page.scriptName = FunctionKeyScript(scan, session.caller.callerLanguage);
    }
  } else if (key == 'h') {
    page.legendPage = 1;
  } else if (key == 'H') {
    page.legendPage = 2;
  } else if (key == keys::kBackspace) {  // Ctrl-H and Backspace alike
    page.legendPage = 3;
  } else {
    page.answered = true;
  }
  // Once the sysop is at the keyboard the schedule no longer hands over.
  page.takeOverRound = 12;
}

void RunPageRound(PageRun& page) {
  if (SessionMustEnd()) EndPage();
  SendRemote("\a");
  WriteBoth("Yell! ");
  if (page.legendPage != 0) {
    ShowKeyLegend(page.legendPage, page.index);
  } else {
    RunGlowSteps(page);
  }
  PagePause(kRoundPauseMs);
  ++page.round;
  // The round is already counted here, so a takeOverRound of 4 fires when round becomes 5, after
  // four full rounds. The 12 set by a key press is out of reach, as the page stops after ten. The
  // keyboard is looked at only when the schedule does not take the page.
  if (page.round > page.takeOverRound && !page.scriptName.empty()) {
    page.coSysopWanted = true;
  } else if (Plat().KeyAvailable()) {
    TakePageKey(page);
  }
}

[[noreturn]] void EndUnansweredPage(const PageRun& page) {
  DrainRemoteInput();
  WriteBothLine("");
  WriteBothLine("");
  WriteBothLine(ClosingLine(page));
  LeaveProgram(kExitPageUnanswered);
}

}  // namespace

// For language 2, "@COSYS07" gives COSYS207.GAB. IsScriptEntry has matched six characters by the
// time substr(6, 2) runs, so that call cannot throw; adding 48 gives a digit only for languages 0
// to 9.
std::string ScheduledScript(std::string_view entry, uint8_t language) {
  if (!IsScriptEntry(entry)) return {};
  std::string name(entry.substr(1, 5));
  name += static_cast<char>(language + 48);
  name += entry.substr(6, 2);
  return name + ".GAB";
}

std::string FunctionKeyScript(uint8_t scanCode, uint8_t language) {
  // Scan codes 59 to 68, F1 to F10, give slots 1 to 10. The Shift, Ctrl and Alt sets follow from
  // 84 to 113 and give 11 to 40.
  const int slot = scanCode <= 73 ? scanCode - 58 : scanCode - 73;
  std::string name = "COSYS";
  name += static_cast<char>(language + 48);
  return name + RightAlignText(NumberToText(slot), 2, '0') + ".GAB";
}

void ScanSchedule(PageRun& page, int hour) {
  TextFile file;
  OpenTextFile(file, session.commandLine.ctlPath.str() + "\\GABBY.CTL");
  if (LastIoError() != 0) {
    CloseTextFile(file);
    LastIoError();
    return;
  }
  Line line;
  while (ReadTextLine(file, line)) {
    const std::string_view text = line.view();
    // The key test has to come first: HourOfLine's substr(4, 2) throws on a line shorter than four
    // characters.
    if (!LineHasKey(text, "HOUR") || HourOfLine(text) != hour) continue;
    page.hourFound = true;
    // "HOUR07-@COSYS03" is a silent page at 7 with the entry "@COSYS03". A line may end right
    // after the hour, hence the size tests here and below.
    page.quietPage = text.size() > kMarkPosition && text[kMarkPosition] == '-';
    page.hourEntry = text.size() > kEntryStart ? text.substr(kEntryStart) : std::string_view();
    page.scriptName = ScheduledScript(page.hourEntry.view(), session.caller.callerLanguage);
    break;
  }
  CloseTextFile(file);
  LastIoError();
}

// PaintGlow works on fixed video offsets, so adding or removing a line above the banner shifts the
// lettering but not the glow.
void DrawPageScreen() {
  TextScreen& console = Plat().console;
  console.ResetWindow();
  console.TextColour(kYellow);
  console.TextBackground(kBlue);
  console.ClearWindow();
  console.WriteLine("");
  console.WriteLine(CentreText(kTitle, 80, ' '));
  console.WriteLine("");
  console.WriteLine(CentreText(
      session.caller.callerName.str() + " wishes to talk to " + session.host.sysopName.str() + "!",
      80, ' '));
  console.WriteLine("");
  console.WriteLine(DoubleRule());
  console.WriteLine("");
  for (int line = 0; line < 7; ++line) console.WriteLine(BannerLine(line));
  console.WriteLine("");
  console.WriteLine(DoubleRule());
  console.WriteLine("");
  console.WriteLine("");
  // Adding kBlink makes this prompt blink; plain yellow is set again below so that the help lines
  // do not.
  console.TextColour(kYellow + kBlink);
  console.WriteLine(CentreText("Press any key to start Chat!", 79, ' '));
  console.TextColour(kYellow);
  console.WriteLine(CentreText("Hit  h , H , Ctrl_H or Alt_H  for cosysop help,", 79, ' '));
  console.WriteLine(CentreText("or hit a Functionkey to kick the Auto Co-sysop.", 80, ' '));
}

void SendPageLines(bool callerUsesAnsi) {
  const Configuration& config = session.config;
  const std::string caller = session.caller.callerName.str();
  const std::string sysop = session.host.sysopName.str();
  SendRemoteLine("");
  if (callerUsesAnsi) {
    SendRemoteLine("\x1b[1;33m" + std::string(kTitle) + "\x1b[0;32m");
    SendRemoteLine("");
    SendRemoteLine(config.userColourSeq.str() + caller + config.normalColourSeq.str() +
                   " wishes to talk to " + config.sysopColourSeq.str() + sysop);
  } else {
    SendRemoteLine(kTitle);
    SendRemoteLine("");
    SendRemoteLine(caller + " wishes to talk to " + sysop);
  }
  SendRemoteLine(config.normalColourSeq.view());
}

std::string ClosingLine(const PageRun& page) {
  // An hour without a line, an "@" entry and an empty entry all leave the
  // caller the apology: a page never ends on an empty line.
  const std::string_view entry = page.hourEntry.view();
  if (page.hourFound && !entry.empty() && entry[0] != '@') return std::string(entry);
  const std::string apology =
      "Sorry " + session.caller.callerFirstName.str() + ", there is no answer ... ";
  // Cut to 80 characters, the most an hour's entry can hold.
  return apology.substr(0, 80);
}

void PageSysop(bool callerUsesAnsi) {
  ReadClock(session.flow.clockNow);
  session.flow.pageInProgress = true;
  PageRun page;
  // This must precede StartPageCommand, which passes hourEntry on, and the rounds, which need
  // quietPage and scriptName.
  ScanSchedule(page, session.flow.clockNow.hour);
  DrawPageScreen();
  SendPageLines(callerUsesAnsi);
  Plat().DescribeActivity("paging");
  StartPageCommand(page);

  page.takeOverRound = 4 + static_cast<int>(Plat().Random(4));
  do {
    RunPageRound(page);
  } while (!page.answered && !page.coSysopWanted && page.round <= kPageRounds);

  Plat().ToneOff();
  if (page.answered) {
    Plat().DescribeActivity("chatting");
    return;
  }
  if (page.round > kPageRounds) EndUnansweredPage(page);
  Plat().DescribeActivity("with the co-sysop");
  RunCoSysop(page.scriptName.view(), page.quietPage);
}

}  // namespace gabby
