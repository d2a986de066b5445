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

// Whether the log is there as a file that can be read; the probe's own
// result is taken and dropped.
bool LogFileExists(const std::string& path) {
  DosFiles& files = Plat().Files();
  const FileHandle probe = files.Open(path, FileAccess::kRead);
  if (probe != kNoFile) files.Close(probe);
  files.TakeIoResult();
  return probe != kNoFile;
}

}  // namespace

void OpenChatLog() {
  session.chat.logFile = kNoFile;
  if (!session.config.logEnabled) return;
  DosFiles& files = Plat().Files();
  const std::string path = LogPath();
  // One open that appends, making the file when it is missing: other nodes
  // may write the same log at the same time, and nothing ever truncates it.
  // Only this open's own result counts, never an error some earlier file
  // operation left waiting.
  session.chat.logFile = files.Open(path, FileAccess::kAppendOrCreate);
  const uint16_t code = files.TakeIoResult();
  if (session.chat.logFile != kNoFile) return;
  // A log that is there but cannot be appended to is not allowed to fail
  // quietly.
  if (LogFileExists(path)) FileRunTimeError(code);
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
