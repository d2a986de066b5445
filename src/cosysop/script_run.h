// What one run of the script interpreter keeps: a co-sysop talking to the
// caller, or a StoryBox played during the chat. The run creates the record
// and it ends with the run, so two runs never see each other's leftovers.
#pragma once

#include <cstdint>
#include <string>

#include "hostkit/text_file.h"
#include "platform/bounded_text.h"

namespace gabby {

struct ScriptRun {
  // The script's name as the sysop knows it, and where it is read from
  // (a jump reads it again from the start).
  Text<255> scriptName;
  std::string scriptPath;
  TextFile scriptFile;
  // The page that started the run was a silent one: a bell in the script
  // also beeps at the console.
  bool quietPage = false;
  // The word the co-sysop is typing, retyped after the disturb line.
  Text<36> coSysopWord;
  // The caller's keystrokes while the co-sysop types, and the limit (4..7)
  // at which the disturb line answers them.
  int16_t disturbCount = 0;
  int16_t disturbLimit = 0;
  // logEnabled as it was before the run.
  bool savedLogEnabled = false;
  // The "[word]" of the keyword being run: a pause, a colour, a REPLY's
  // word, a jump's label.
  Text<255> workText;
  // The question or reply line being worked on.
  Text<255> scriptLine;
  // The caller's answer, upper case, a blank added; "NOANSWER " when none
  // came.
  Text<255> callerReply;
  // The word of a REPLY line, upper case, with a blank added.
  Text<255> expectedReply;
  // The character of the current step, and the one before it (which also
  // ended the last keyword).
  uint8_t scriptChar = 0;
  uint8_t scriptPrevChar = 0;
  // A character was typed since the last jump. A jump after a jump with
  // nothing typed in between is a script going round in a circle, which
  // must wait a little instead of spinning.
  bool typedSinceJump = true;
};

}  // namespace gabby
