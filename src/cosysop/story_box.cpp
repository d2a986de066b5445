#include "cosysop/story_box.h"

#include <cstdlib>
#include <string>

#include "chat/chat_log.h"
#include "chat/line_buffer.h"
#include "cosysop/script_interpreter.h"
#include "cosysop/script_run.h"
#include "hostkit/clock_stamp.h"
#include "hostkit/io_errors.h"
#include "line/fossil.h"
#include "line/output.h"
#include "menus/menu_bar.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "session/configuration.h"
#include "session/session_end.h"
#include "session/session_state.h"
#include "session/session_waits.h"

namespace gabby {

namespace {

constexpr int kStoryColour = 10;
constexpr int16_t kStoryTypeSpeed = 100;
constexpr int kYesIsDefault = 32;
constexpr uint8_t kBel = 7;
// How long the question waits for the caller before looking at the line
// again.
constexpr uint32_t kAnswerWaitMs = 1000;

// The story's colour on both screens.
void ShowStoryColour() {
  Plat().console.TextColour(kStoryColour);
  if (session.caller.callerAnsi) SendRemote("\x1b" + std::string(AnsiColourTable[kStoryColour]));
}

// The caller's keystroke halts the story when the caller says so, and may
// end the chat.
bool CallerHalts() {
  WriteBoth("Halt StoryBox");
  bool halted = false;
  if (AskCallerYesNo(kYesIsDefault)) {
    WriteBoth("Exit Chat to OPUS");
    if (AskCallerYesNo(kYesIsDefault)) EndSession();
    halted = true;
  }
  WriteBothLine("");
  return halted;
}

void PlayStory(ScriptRun& run) {
  bool halted = false;
  while (!TextFileEnded(run.scriptFile) && !Plat().KeyAvailable() && !halted) {
    if (ReadRemoteChar().empty()) {
      RunScriptStep(run, kStoryColour);
      WrapLine();
    } else {
      halted = CallerHalts();
    }
  }
}

}  // namespace

void RunStoryBox() {
  ScriptRun run;
  WritePendingLogLine();
  session.chat.sysopSideActive = false;
  session.chat.remoteKey.clear();
  run.savedLogEnabled = session.config.logEnabled;
  // The story is not logged, and it is typed at its own speed, which stays
  // for the rest of the run.
  session.config.logEnabled = false;
  session.config.typeSpeed = kStoryTypeSpeed;
  PurgeRemoteInput();
  ShowStoryColour();
  run.scriptName = session.config.storyBoxPath;
  run.scriptPath = session.config.storyBoxPath.str();
  OpenTextFile(run.scriptFile, run.scriptPath);
  if (LastIoError() == 0) {
    PlayStory(run);
    CloseTextFile(run.scriptFile);
    LastIoError();
  }
  // The chat goes on in the sysop's colour on both screens: the sysop counts
  // as the side that typed last.
  BackToSysopColour();
  session.config.logEnabled = run.savedLogEnabled;
}

bool AskCallerYesNo(int defaultMark) {
  std::string question = " (";
  question += static_cast<char>(121 - defaultMark);
  question += '/';
  question += static_cast<char>(110 - std::abs(32 - defaultMark));
  question += ')';
  WriteBoth(question);
  WriteBoth(std::string(1, static_cast<char>(kBel)));
  const bool byDefault = defaultMark == kYesIsDefault;
  for (;;) {
    session.chat.remoteKey = UpperCaseText(ReadRemoteChar());
    if (session.chat.remoteKey == "Y") {
      WriteBoth("Y");
      return true;
    }
    if (session.chat.remoteKey == "N") {
      WriteBoth("N");
      return false;
    }
    if (session.chat.remoteKey == "\r") return byDefault;
    if (!session.chat.remoteKey.empty()) continue;
    // Nobody can answer: in test mode the line never brings a character.
    if (session.commandLine.testMode) return byDefault;
    if (SessionMustEnd()) EndSession();
    // A key the sysop presses is left for later: it does not end this wait.
    Plat().WaitForCallerByte(kAnswerWaitMs);
  }
}

}  // namespace gabby
