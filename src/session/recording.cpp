/*
 * Starts the recording of the caller's screen under a free name and reports a failure. A note goes
 * to the log at once, and to the console if the chat is on screen; before that it waits in
 * unshownNote for ShowRecordingNote. StartRecording must come first, as it clears both the note
 * and the flag.
 */
#include "session/recording.h"

#include "chat/chat_log.h"
#include "line/output.h"
#include "line/screen_recording.h"
#include "platform/platform.h"
#include "session/session_state.h"
#include "session/sysop_console.h"

namespace gabby {

namespace {

// Names tried after the first when it is taken: -2 up to this.
constexpr int kMostSuffix = 99;
constexpr int kColumns = 80;
constexpr int kDefaultRows = 24;

// Why this run is not recorded, until the console can show it.
std::string unshownNote;
bool chatOnScreen = false;

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string FileName(int suffix) {
  return RecordingStem() + (suffix > 1 ? "-" + std::to_string(suffix) : "") + ".cast";
}

std::string Title() {
  return "Chat: " + session.caller.callerName.str() + " and " + session.host.sysopName.str();
}

// A screen length below 1 is no size to record, so 24 rows stand in for it.
int CallerRows() {
  const int rows = session.caller.callerScreenLength;
  return rows >= 1 ? rows : kDefaultRows;
}

void ShowNote(const std::string& note) {
  Plat().console.Write("\r\n*** " + note + " ***\r\n");
  Plat().ReportError("*** " + note + " ***");
}

void TellNotRecorded(const std::string& note) {
  WriteLogNote(note);
  if (chatOnScreen) {
    ShowNote(note);
  } else {
    // There is room for one note: a later one before the chat replaces it.
    unshownNote = note;
  }
}

void RecordingFailed(uint16_t code) {
  TellNotRecorded("Recording stopped: error " + std::to_string(code) + " writing to " +
                  session.config.recordDirectory.str());
}

}  // namespace

std::string RecordingStem() {
  const DosDate date = Plat().Date();
  const DosTime time = Plat().Time();
  return std::to_string(date.year) + "-" + TwoDigits(date.month) + "-" + TwoDigits(date.day) + "_" +
         TwoDigits(time.hour) + TwoDigits(time.minute) + "_node" + SessionNode();
}

void StartRecording() {
  // Cleared ahead of the early return, as ResetSessionState does not reach these two variables.
  unshownNote.clear();
  chatOnScreen = false;
  const std::string directory = session.config.recordDirectory.str();
  if (directory.empty()) return;
  RecordingSettings settings;
  settings.columns = kColumns;
  settings.rows = CallerRows();
  settings.title = Title();
  settings.failed = RecordingFailed;
  // Starts as "exists" to enter the loop, which goes on only while names are taken: the plain
  // stem, then -2 to -99. Success or another error ends it.
  uint16_t code = kDosFileExists;
  for (int suffix = 1; suffix <= kMostSuffix && code == kDosFileExists; ++suffix) {
    settings.path = directory + "\\" + FileName(suffix);
    code = StartScreenRecording(settings);
  }
  if (code == 0) return;
  TellNotRecorded("Not recording: error " + std::to_string(code) + " creating " + settings.path);
}

void ShowRecordingNote() {
  chatOnScreen = true;
  if (unshownNote.empty()) return;
  ShowNote(unshownNote);
  unshownNote.clear();
}

}  // namespace gabby
