// The page screen that summons the sysop: the banner, the glowing YELL!!,
// the tones, the hour's schedule from GABBY.CTL, and what follows when the
// sysop answers, wants the co-sysop, or nobody comes.
//
// The schedule lives in GABBY.CTL as HOUR lines, which only the page reads:
//   positions 1-4  "HOUR" (any case)
//   5-6            the hour, 0..23 ("07" or " 7"; what is no number counts as 0)
//   7              "-" makes the page silent; anything else, or nothing, not
//   8 on           the entry (80 characters kept): "@COSYSnn" runs script
//                  COSYS<language digit>nn.GAB after 4 to 7 rounds; another
//                  "@..." runs nothing; any other text is the closing line
//                  the caller gets when nobody answers.
// Only the first line for the current hour counts.
#pragma once

#include <cstdint>
#include <string_view>

#include "cosysop/script_index.h"
#include "platform/bounded_text.h"

namespace gabby {

// What one page keeps while it runs; the page creates it and it ends with
// the page.
struct PageRun {
  // The hour's schedule asks for a page without sound.
  bool quietPage = false;
  // Which function-key legend the sysop asked for (1..4); 0 while the glow
  // shows.
  int16_t legendPage = 0;
  // The script the page hands the caller to; empty for none.
  Text<255> scriptName;
  // The entry of the hour's schedule line, and whether there was one.
  Text<80> hourEntry;
  bool hourFound = false;
  ScriptIndex index;
  // The rounds: the one running, and the round after which a scheduled
  // script takes over (4 to 7; 12 once the sysop pressed a key).
  int round = 1;
  int takeOverRound = 4;
  bool answered = false;
  bool coSysopWanted = false;
};

// Pages the sysop. Returns when the sysop answered or the co-sysop run came
// back; ends the program (exit code 10) when nobody answered.
void PageSysop(bool callerUsesAnsi);

// Its steps.
// Reads the first HOUR line for the hour into the run. A GABBY.CTL that
// cannot be opened again gives what no line for the hour gives: an audible
// page, no script, the default apology.
void ScanSchedule(PageRun& page, int hour);
// The script an entry names for a caller of the language; empty when it
// names none.
std::string ScheduledScript(std::string_view entry, uint8_t language);
// The script a function key names: COSYS, the language digit, the slot of
// the scan code in two characters and ".GAB".
std::string FunctionKeyScript(uint8_t scanCode, uint8_t language);
void DrawPageScreen();
void SendPageLines(bool callerUsesAnsi);
// The line the caller gets when nobody answered.
std::string ClosingLine(const PageRun& page);

// The glow of one round: these attributes, one a step, over rows 6 to 18.
inline constexpr uint8_t PageGlowColours[8] = {0x10, 0x18, 0x17, 0x1E, 0x1F, 0x1E, 0x17, 0x18};

// Rounds of the page and their timing (delay units of about 1 ms).
constexpr int kPageRounds = 10;
constexpr uint16_t kGlowStepMs = 110;
constexpr uint16_t kRoundPauseMs = 710;

}  // namespace gabby
