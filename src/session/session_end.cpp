#include "session/session_end.h"

#include <string>

#include "chat/chat_log.h"
#include "hostkit/io_errors.h"
#include "hostkit/text_file.h"
#include "line/fossil.h"
#include "line/output.h"
#include "line/screen_recording.h"
#include "platform/platform.h"
#include "screen/text_module.h"
#include "session/session_state.h"

namespace gabby {

void ShowError(int number) {
  Plat().console.Write("\r\n\a*** ERROR #" + NumberToText(number) + ": ");
}

void FatalError(int number, std::string_view missing) {
  ShowError(number);
  std::string subject;
  switch (number) {
    case 1: subject = "Fossil"; break;
    case 2:
      subject = session.host.unreadParameterFile.empty() ? session.host.lastUserFile.str()
                                                         : session.host.unreadParameterFile.str();
      break;
    case 3: subject = "GABBY.CTL"; break;
    case 6: subject = missing; break;
    default: break;
  }
  Plat().console.Write(subject + " not found! ***\r\n");
  // The last-user file and GABBY.CTL may be there but no regular file.
  if (number == 2 || number == 3) ShowFileRefusal();
  StopScreenRecording();
  Plat().ExitProcess(number);
}

void LeaveProgram(int code) {
  StopScreenRecording();
  if (session.commandLine.testMode) {
    SetDtr(0);
  } else {
    WaitTransmitterEmpty();
  }
  DeinitFossil();
  Plat().console.TextBackground(0);
  Plat().ExitProcess(code);
}

void EndSession() {
  Plat().console.TextBackground(0);
  Plat().console.ClearWindow();
  WriteBothLine("");
  const std::string stamp = ShowChatBanner("Ends ");
  // The StoryBox holds logging off while the log stays open: a session that
  // ends in the story still closes the log with its frame.
  if (session.config.logEnabled || session.chat.logFile != kNoFile) {
    // One write: another node appending to the same log never lands inside
    // the unfinished line or between it and its line end.
    WriteLogText(LogLineText(session.chat.logLine.view()) +
                 LogFrameLine("\r\n*** Log closed: ", stamp));
    CloseChatLogFile();
  }
  LeaveProgram(session.flow.pageInProgress ? kExitPageUnanswered : kExitNormal);
}

void HangUp() {
  if (session.commandLine.testMode) return;
  FlushRemoteOutput();
  // Without modem control there is no modem to send the command to: the
  // lowered DTR ends the connection, or the hand-back at the end does.
  if (!Plat().LineHasModemControl()) {
    SetDtr(0);
    return;
  }
  // The modem may take seconds: the sysop sees why nothing else happens.
  WriteLocal(14, " Hanging up ...");
  for (int attempt = 0; attempt < kHangUpAttemptLimit; ++attempt) {
    SetDtr(0);
    SendSlowly(session.config.hangUpCommand.str() + "\r");
    if (!CarrierPresent()) break;
  }
  Plat().PauseMs(1000);
  SetDtr(1);
}

}  // namespace gabby
