#include "chat/chat_log.h"

#include "hostkit/clock_stamp.h"
#include "hostkit/io_errors.h"
#include "hostkit/text_file.h"
#include "line/output.h"
#include "platform/platform.h"
#include "session/session_end.h"
#include "session/session_state.h"
#include "session/session_waits.h"

namespace gabby {

namespace {

std::string LogPath() { return session.commandLine.ctlPath.str() + "\\GABBY.LOG"; }

std::string NewStamp() {
  ReadClock(session.flow.clockNow);
  return FormatStamp(session.flow.clockNow);
}

std::string FrameTail(const std::string& stamp) {
  return stamp + " *** with: " + session.caller.callerName.str() + "\r\n";
}

}  // namespace

void OpenChatLog() {
  session.chat.logFile = kNoFile;
  if (!session.config.logEnabled) return;
  DosFiles& files = Plat().Files();
  const std::string path = LogPath();
  const FileHandle probe = files.Open(path, FileAccess::kRead);
  const bool exists = LastIoError() == 0;
  if (exists) {
    files.Close(probe);
    LastIoError();
    session.chat.logFile = files.Open(path, FileAccess::kAppend);
    // Opening for appending is not allowed to fail quietly.
    if (const uint16_t code = files.TakeIoResult()) FileRunTimeError(code);
    return;
  }
  session.chat.logFile = files.Open(path, FileAccess::kCreate);
  if (LastIoError() == 0) return;
  session.chat.logFile = kNoFile;
  ShowError(5);
  Plat().console.Write("Can't open GABBY.LOG! ***\r\n");
  ShowFileRefusal();
  Plat().console.Write("\r\n");
  ReadSysopLine(0);
  session.config.logEnabled = false;
}

std::string ShowChatBanner(std::string_view what) {
  const std::string stamp = NewStamp();
  const std::string time = stamp.substr(10, 8);
  const std::string date = stamp.substr(0, 9);
  const std::string words = " **** Chatmode " + std::string(what) + "at ";
  Plat().console.Write("\r\n");
  WriteBothLine("");
  if (session.caller.callerAnsi) {
    SendRemoteLine("\x1b[0;32m" + words + "\x1b[1;37m" + time + "\x1b[0;32m on \x1b[1;37m" + date +
                   "\x1b[0;32m ****");
  } else {
    SendRemoteLine(words + time + " on " + date + " ****");
  }
  WriteLocal(2, words);
  WriteLocal(10, time);
  WriteLocal(2, " on ");
  WriteLocal(10, date);
  WriteLocal(2, " ****\r\n");
  WriteBothLine("");
  return stamp;
}

void ToggleChatLog() {
  const std::string stamp = NewStamp();
  if (session.config.logEnabled) {
    session.config.logEnabled = false;
    WriteLogText("\r\n*** Log closed: " + FrameTail(stamp));
    CloseChatLogFile();
    return;
  }
  session.config.logEnabled = true;
  OpenChatLog();
  if (session.config.logEnabled) WriteLogText("*** Log Begin: " + FrameTail(stamp));
}

void WriteLogText(std::string_view text) {
  if (session.chat.logFile == kNoFile) return;
  WriteFileText(session.chat.logFile, text);
}

void WritePendingLogLine() {
  if (session.config.logEnabled && !session.chat.logLine.empty()) {
    WriteLogText(session.chat.logLine.str() + "\r\n");
  }
  session.chat.logLine.clear();
}

void CloseChatLogFile() {
  if (session.chat.logFile != kNoFile) Plat().Files().Close(session.chat.logFile);
  session.chat.logFile = kNoFile;
  LastIoError();
}

}  // namespace gabby
