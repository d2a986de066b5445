#include "cosysop/co_sysop.h"

#include <string>

#include "chat/chat_input.h"
#include "chat/chat_log.h"
#include "chat/line_buffer.h"
#include "cosysop/script_interpreter.h"
#include "cosysop/script_run.h"
#include "hostkit/io_errors.h"
#include "line/fossil.h"
#include "line/output.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/key_match.h"
#include "screen/text_module.h"
#include "script/script_language.h"
#include "session/configuration.h"
#include "session/session_end.h"
#include "session/session_state.h"

namespace gabby {

namespace {

constexpr int kLightGreen = 10;

// The first line names the co-sysop, who then stands in the chat header as
// the sysop.
void TakeCoSysopName(ScriptRun& run) {
  Line first;
  ReadTextLine(run.scriptFile, first);
  MatchKey(first.view(), kCoSysopNameKey, session.config.coSysopName);
  session.flow.coSysopFirstName = ExtractWords(1, 1, session.config.coSysopName.view());
  session.host.sysopName = session.config.coSysopName;
}

void AnnounceLocally(const ScriptRun& run) {
  TextScreen& console = Plat().console;
  console.Write("\r\n");
  WriteLocal(kLightGreen, "Cosysop '" + run.scriptName.str() + "' is answering now ... ");
  console.Write("\r\n\r\n");
}

bool SysopKeyWaiting() { return !session.commandLine.testMode && Plat().KeyAvailable(); }

void Converse(ScriptRun& run) {
  do {
    PollCallerSide();
    RunScriptStep(run, session.config.sysopColour);
    CheckDisturb(run);
    WrapLine();
  } while (!TextFileEnded(run.scriptFile) && !SysopKeyWaiting());
}

// The sysop's own chat follows: the co-sysop's log lines go to the file
// first (the unfinished one too), and GABBY.CTL is read again, which brings
// back the sysop's name and settings.
void HandBack(const ScriptRun& run) {
  WritePendingLogLine();
  CloseChatLogFile();
  session.config.logEnabled = run.savedLogEnabled;
  ReadConfiguration();
}

}  // namespace

void RunCoSysop(std::string_view scriptName, bool quietPage) {
  ScriptRun run;
  run.scriptName = scriptName;
  run.quietPage = quietPage;
  run.savedLogEnabled = session.config.logEnabled;
  // The co-sysop's conversation is always logged.
  session.config.logEnabled = true;
  session.chat.logLine.clear();
  run.scriptPath = session.commandLine.ctlPath.str() + "\\" + std::string(scriptName);
  OpenTextFile(run.scriptFile, run.scriptPath);
  if (LastIoError() != 0) {
    HandBack(run);
    return;
  }
  TakeCoSysopName(run);
  run.disturbCount = 0;
  run.disturbLimit = static_cast<int16_t>(4 + Plat().Random(4));
  StartChat();
  AnnounceLocally(run);
  PurgeRemoteInput();
  Converse(run);
  CloseTextFile(run.scriptFile);
  if (!SysopKeyWaiting()) EndSession();
  // ESC at the console ends the session, whenever the sysop presses it.
  if (Plat().PeekKey() == keys::kEsc) {
    Plat().ReadKey();
    EndSession();
  }
  HandBack(run);
}

}  // namespace gabby
