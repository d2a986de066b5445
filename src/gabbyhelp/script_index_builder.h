// GabbyHelp, the script index builder: finds the co-sysop scripts of the
// sysop's language in the configuration directory, lists each with the title
// of its [GABNAME] line, and writes GABBY.DAT, the index GABBY shows as the
// legend of the function keys during the page.
//
// A single pass: configuration, option, sysop record, scan, write, exit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/host_parameters.h"
#include "hostkit/user_records.h"
#include "platform/bounded_text.h"
#include "script/typing_pauses.h"

namespace gabby {

constexpr int kHelpScriptSlots = 40;

// GabbyHelp's own state; it shares nothing with GABBY's session record.
struct GabbyHelpState {
  // The value of the environment variable GABBY; no 36-character limit.
  Text<255> directory;
  // The last PRMPATH= line of GABBY.CTL.
  Text<255> prmName;
  // SYSOPNAME= of GABBY.CTL: the sysop's name on a system without the
  // parameter file.
  Text<36> configuredSysopName;
  // TYPESPEED= of GABBY.CTL, which the check's typing time assumes.
  int16_t typeSpeed = kDefaultTypeSpeed;
  // Text slot 5 of the host parameter record: where USER.DAT lies.
  Text<64> systemPath;
  Text<36> sysopName;
  // 0 means no language was given.
  uint8_t language = 0;
  std::array<Text<40>, kHelpScriptSlots + 1> scriptTitles;  // slots 1..40
  // The scripts found, in the order of the directory search.
  std::vector<std::string> scriptNames;
  // True until some script yields a title line.
  bool nothingFound = true;
  uint16_t helpExitCode = 0;

  HostParameterRecord hostParameters;
  UserRecord sysopRecord;
};

extern GabbyHelpState gabbyHelp;

// Back to the state at program start (for tests).
void ResetGabbyHelpState();

// The program body: ends the process with helpExitCode, or earlier with the
// code of a failure.
[[noreturn]] void BuildScriptIndex();

// Its steps.
void ReadHelpConfiguration();
void ReadLanguageOption();
void ReadSysopRecord();
void ScanScripts();
void ReadScriptTitle(std::string_view name, int slot);
void WriteScriptIndex();

// True when the line is a script's title line: its first blank-separated
// word, upper-cased, begins with "[GABNAME]". The title is then the rest of
// the line after its first "]", exactly as written, cut to 40 characters.
bool TakeTitleLine(std::string_view line, Text<40>& title);

// The slot a script's file name stands for: characters 7 and 8 of the name
// (a leading "0" dropped) read as a number; 0 when they are no number.
int ScriptSlotOfName(std::string_view name);

}  // namespace gabby
