#include "chat/chat_log.h"

#include "hostkit/clock_stamp.h"
#include "hostkit/io_errors.h"
#include "hostkit/text_file.h"
#include "line/output.h"
#include "platform/control_bytes.h"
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

// Whether the log is there as a file that can be read; the probe's own
// result is taken and dropped.
bool LogFileExists(const std::string& path) {
  DosFiles& files = Plat().Files();
  const FileHandle probe = files.Open(path, FileAccess::kRead);
  if (probe != kNoFile) files.Close(probe);
  files.TakeIoResult();
  return probe != kNoFile;
}

// A held log is written once this much waits.
constexpr std::size_t kLogBlockBytes = 4096;

// Appends the text with its control characters in caret notation; with
// keepLineEnds a CR LF pair stays as it is.
void AppendCleanText(std::string& clean, std::string_view text, bool keepLineEnds) {
  for (std::size_t plain = 0; plain < text.size();) {
    const std::size_t i = plain + FindControlByte(text.data() + plain, text.size() - plain);
    clean.append(text, plain, i - plain);
    if (i == text.size()) return;
    const auto code = static_cast<unsigned char>(text[i]);
    if (keepLineEnds && code == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      clean += "\r\n";
      plain = i + 2;
    } else {
      clean += '^';
      clean += static_cast<char>(code ^ 0x40);
      plain = i + 1;
    }
  }
}

std::string CleanText(std::string_view text, bool keepLineEnds) {
  std::string clean;
  clean.reserve(text.size());
  AppendCleanText(clean, text, keepLineEnds);
  return clean;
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
  if (session.chat.logFile != kNoFile) {
    const std::string note = Plat().TakeStartupNote();
    if (!note.empty()) WriteLogNote(note);
    return;
  }
  // A log that is there but cannot be appended to is not allowed to fail
  // quietly.
  if (LogFileExists(path)) FileRunTimeError(code);
  ShowError(5);
  Plat().console.Write("Can't open GABBY.LOG! ***\r\n");
  ShowFileRefusal();
  Plat().console.Write("\r\n");
  Plat().console.Write("\r\n");
  const std::string& refusal = files.OpenRefusal();
  Plat().ReportError("*** ERROR #5: Can't open GABBY.LOG! ***" +
                     (refusal.empty() ? std::string() : " " + refusal));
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
    WriteLogText(LogFrameLine("\r\n*** Log closed: ", stamp));
    CloseChatLogFile();
    return;
  }
  session.config.logEnabled = true;
  OpenChatLog();
  if (session.config.logEnabled) WriteLogText(LogFrameLine("*** Log Begin: ", stamp));
}

namespace {

void FlushUnlessHeld() {
  if (!session.chat.logHeld || session.chat.logPending.size() >= kLogBlockBytes) FlushChatLog();
}

}  // namespace

void WriteLogText(std::string_view text) {
  if (session.chat.logFile == kNoFile) return;
  session.chat.logPending += text;
  FlushUnlessHeld();
}

void HoldChatLog() { session.chat.logHeld = true; }

void FlushChatLog() {
  session.chat.logHeld = false;
  if (session.chat.logPending.empty()) return;
  std::string block;
  block.swap(session.chat.logPending);
  if (session.chat.logFile != kNoFile) WriteFileText(session.chat.logFile, block);
}

void WriteLogLine(std::string_view text) {
  if (session.chat.logFile == kNoFile) return;
  // Cleaned straight into what waits for the file: a line costs no copies.
  AppendCleanText(session.chat.logPending, text, true);
  session.chat.logPending += "\r\n";
  FlushUnlessHeld();
}

void WriteLogNote(std::string_view note) {
  if (!session.config.logEnabled) return;
  const std::string line = "\r\n*** " + CleanLogText(note) + " ***\r\n";
  if (session.chat.logFile != kNoFile) {
    WriteLogText(line);
    return;
  }
  DosFiles& files = Plat().Files();
  const FileHandle log = files.Open(LogPath(), FileAccess::kAppendOrCreate);
  if (log != kNoFile) {
    files.WriteText(log, line);
    files.Close(log);
  }
  files.TakeIoResult();
}

std::string LogLineText(std::string_view text) { return CleanText(text, true) + "\r\n"; }

std::string CleanLogText(std::string_view text) { return CleanText(text, false); }

std::string LogFrameLine(std::string_view head, std::string_view stamp) {
  return std::string(head) + std::string(stamp) +
         " *** with: " + CleanLogText(session.caller.callerName.view()) + "\r\n";
}

void WritePendingLogLine() {
  if (session.config.logEnabled && !session.chat.logLine.empty()) {
    WriteLogLine(session.chat.logLine.view());
  }
  session.chat.logLine.clear();
}

void CloseChatLogFile() {
  FlushChatLog();
  if (session.chat.logFile != kNoFile) Plat().Files().Close(session.chat.logFile);
  session.chat.logFile = kNoFile;
  LastIoError();
}

}  // namespace gabby
