// The one record of GABBY's shared state, one instance for the life of the
// process. Every module reads and writes its fields directly.
//
// The host interface's error word and delay count live in the HostKit's own
// record (hostkit/hostkit_state.h), which GabbyHelp shares.
#pragma once

#include <array>
#include <cstdint>

#include "hostkit/clock_stamp.h"
#include "hostkit/host_parameters.h"
#include "hostkit/text_file.h"
#include "platform/bounded_text.h"
#include "platform/dos_files.h"

namespace gabby {

constexpr int kMacroSlots = 40;
constexpr int kSubstSlots = 50;
constexpr int kScriptSlots = 40;

// Directory and file names that hold Linux paths are longer than a DOS path
// could be; cutting them at 36 characters would open the wrong file or none.
using PathText = Text<255>;

struct SessionState {
  // Command line.
  bool sysopInitiated = false;
  bool testMode = false;
  PathText ctlPath;

  // Caller.
  Text<36> callerName;
  Text<20> callerFirstName;
  bool callerAnsi = false;
  uint8_t callerLanguage = 0;
  int16_t callerScreenWidth = 0;
  int16_t callerScreenLength = 0;

  // Host parameters.
  int16_t fossilPort = 0;
  int16_t carrierMask = 0;
  Text<36> sysopName;
  Text<20> sysopFirstName;
  PathText lastUserFile;

  // Configuration.
  Text<20> hangUpCommand;
  Text<255> storyBoxPath;
  Text<36> coSysopName;
  Text<255> disturbLine;
  int16_t userColour = 0;
  int16_t sysopColour = 0;
  int16_t typeSpeed = 0;
  bool logEnabled = false;
  std::array<Text<45>, kMacroSlots + 1> macroTexts;  // slots 1..40
  std::array<Text<45>, kSubstSlots + 1> substWords;  // slots 1..50
  std::array<Text<45>, kSubstSlots + 1> substReplacements;
  int16_t substCount = 0;
  Text<16> sysopColourSeq;
  Text<16> userColourSeq;
  Text<16> normalColourSeq;
  int16_t menuKeyColour = 0;

  // Session flow.
  bool pageInProgress = false;
  bool voiceMode = false;
  int16_t menuState = 0;
  DateTimeRecord clockNow;

  // Chat.
  Text<2> remoteKey;
  Text<2> localKey;
  bool sysopSideActive = false;
  Text<36> currentWord;
  Text<255> lineBuffer;
  Text<255> logLine;
  int16_t sideMarkCount = 0;
  FileHandle logFile = kNoFile;

  // Co-sysop.
  Text<255> scriptName;
  TextFile scriptFile;
  Text<20> coSysopFirstName;
  Text<36> coSysopWord;
  int16_t disturbCount = 0;
  int16_t disturbLimit = 0;
  bool savedLogEnabled = false;
  bool quietPage = false;
  Text<255> workText;
  Text<255> scriptLine;
  Text<255> callerReply;
  int16_t legendPage = 0;
  Text<255> expectedReply;
  uint8_t scriptChar = 0;
  uint8_t scriptPrevChar = 0;
  std::array<Text<40>, kScriptSlots + 1> scriptTitles;  // slots 1..40

  // Sysop menus.
  uint8_t savedCursorX = 0;
  uint8_t savedCursorY = 0;

  // Configuration file handle, shared with the page screen's schedule.
  TextFile ctlFile;
  Text<255> ctlLine;

  // The host parameter record of the last configuration read. It is kept
  // between reads: a parameter file that cannot be read leaves the earlier
  // content, which the configuration then uses as it is.
  HostParameterRecord hostParameters;
};

extern SessionState session;

// Back to the state at process start (tests run many sessions in one process).
void ResetSessionState();

}  // namespace gabby
