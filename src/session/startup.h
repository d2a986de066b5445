// The body of GABBY: the fixed start-up order, the command line, the caller's
// record and the main loop.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"

namespace gabby {

// Directory and file names that hold Linux paths are longer than a DOS path
// could be; cutting them at 36 characters would open the wrong file or none.
using PathText = Text<255>;

// What the command line asked for.
struct CommandLine {
  // "-S": the sysop breaks in; no page.
  bool sysopInitiated = false;
  // "-T": no caller on line.
  bool testMode = false;
  // "-C": the directory of GABBY.CTL, the scripts, GABBY.DAT and GABBY.LOG.
  PathText ctlPath;
  // "-E<set>": the character set of the caller's terminal, by its known
  // name ("UTF-8", "CP437"); empty when not given.
  Text<16> charset;
  // "-D": the BBS's drop file that tells the caller and the line.
  PathText dropFilePath;
};

// The caller on line, from the BBS's drop file or its last-user record.
struct CallerInfo {
  Text<36> callerName;
  Text<20> callerFirstName;
  bool callerAnsi = false;
  // Its decimal digit selects the co-sysop scripts.
  uint8_t callerLanguage = 0;
  // The wrap limit; 0 when the BBS does not know it.
  int16_t callerScreenWidth = 0;
  int16_t callerScreenLength = 0;
  // The character set of the caller's terminal by its name ("UTF-8",
  // "cp437"); empty means CP437, which GABBY speaks inside.
  Text<16> callerCharset;
};

// The program entry; never returns.
[[noreturn]] void StartUp();
// InitHostKit, the console, InitScreen.
void RunModuleStartUps();
void ParseCommandLine();
[[noreturn]] void ShowUsage();
void TakeCallerRecord();
[[noreturn]] void MainLoop();

// How long a wait of the door's own (the telephone menu's) lasts before it
// looks again.
constexpr unsigned kIdleWaitMs = 50;

}  // namespace gabby
