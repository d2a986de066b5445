#include "menus/file_menu.h"

#include <array>
#include <cstring>
#include <string>

#include "chat/chat_log.h"
#include "hostkit/io_errors.h"
#include "hostkit/text_file.h"
#include "line/fossil.h"
#include "line/output.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "session/session_state.h"
#include "session/session_waits.h"

namespace gabby {

namespace {

constexpr int kCyan = 3;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;
constexpr int kWhite = 15;
constexpr int kBlink = 128;
constexpr const char* kCyanSequence = "\x1b[0;36m";
constexpr const char* kShellReminder = "Type EXIT to return to GABBY ...";
// Where the typed file name starts on row 1, after the prompt.
constexpr int kNameColumn = 31;
// The console shows a tab of a sent file as this many blanks.
constexpr int kTabWidth = 8;
// How often a file send looks again whether the line has room for more.
constexpr uint32_t kRoomWaitMs = 20;

TextScreen& Console() { return Plat().console; }

void SaveCursorAndSendFile() {
  SaveCursor();
  SendAsciiFile();
}

struct FileMenuEntry {
  uint8_t scan;
  void (*action)();
};

constexpr FileMenuEntry kFileMenuKeys[] = {
    {keys::kScanAltL, ToggleChatLog},
    {keys::kScanAltS, RunDosShell},
    {keys::kScanAltD, SaveCursorAndSendFile},
};

// ----- the shell ----------------------------------------------------------------

// COMSPEC as the program's environment has it; empty when it names none,
// which leaves the choice to the machine.
std::string CommandProcessorName() {
  constexpr std::string_view kName = "COMSPEC=";
  for (const std::string& entry : *session.menus.programEnvironment) {
    if (entry.rfind(kName, 0) == 0) return entry.substr(kName.size());
  }
  return {};
}

// Only the sysop learns why: the caller hears the usual texts either way.
void ShowShellFailure(const std::string& why) {
  WriteLocal(kLightRed, "*** The shell did not start: " + why + " ***");
}

// ----- the file send ------------------------------------------------------------

// Asks on row 1 until a name is typed; the end of the session is the only
// other way out, with an empty name.
std::string AskFileName() {
  std::string name;
  while (name.empty() && !SessionMustEnd()) {
    Console().GotoXY(kNameColumn, 1);
    Console().TextColour(kWhite);
    name = ReadSysopLine(Line::kMax);
  }
  return name;
}

void ShowDownloading(const std::string& name) {
  WriteLocal(kWhite, " Downloading: ");
  WriteLocal(session.config.menuKeyColour + kBlink, name);
  WriteLocal(kYellow, " ***");
}

// The message stays until the sysop presses a key, which is only taken.
void ShowCannotFind(const std::string& name) {
  WriteLocal(kWhite, " Error #4: ");
  WriteLocal(session.config.menuKeyColour + kBlink, " Can't find " + name + " !");
  WriteLocal(kYellow, " ***");
  // An extended key comes in two parts; its scan code must not reach the
  // chat as a typed character.
  if (ReadSysopKey() == keys::kExtended) ReadSysopKey();
}

// One line of the file to both sides; a tab goes to the caller as it is and
// shows as blanks on the console.
void SendFileLine(std::string_view line) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] != '\t') continue;
    WriteBoth(line.substr(start, i - start));
    if (i < line.size()) {
      SendRemote("\t");
      Console().Write(std::string(kTabWidth, ' '));
    }
    start = i + 1;
  }
  WriteBothLine("");
}

bool SendStops() { return !CarrierPresent() || Plat().EndRequested() || Plat().KeyAvailable(); }

// Line after line until the end of the file or a key waiting at the console,
// which is left for the chat. An empty file still sends one empty line.
// The file goes at the line's speed: each line waits for room in the line's
// output, and a lost carrier stops the send at once.
void SendFileLines(TextFile& file) {
  Line line;
  ReadTextLine(file, line);
  for (;;) {
    SendFileLine(line.view());
    if (SendStops()) return;
    while (!OutputRoom()) {
      Plat().PauseMs(kRoomWaitMs);
      if (SendStops()) return;
    }
    if (!ReadTextLine(file, line)) return;
  }
}

void LogDownload(const std::string& name) {
  if (session.config.logEnabled) WriteLogText("\r\n*** DOWNLoading: " + name + " ***\r\n");
}

}  // namespace

void DrawFileMenu() {
  BeginMenuDrawing();
  WriteMenuText("  Dos ");
  WriteMenuHotKey("S)");
  WriteMenuText("hell     ASCII ");
  WriteMenuHotKey("D)");
  WriteMenuText("ownload     ");
  WriteMenuHotKey("[ESC] ");
  WriteMenuText("for MAINMENU  ");
  DrawLogState();
}

Menu FileMenuKey(std::string_view key) {
  DrawFileMenu();
  const int scan = key.empty() ? -1 : static_cast<unsigned char>(key[0]);
  for (const FileMenuEntry& entry : kFileMenuKeys) {
    if (entry.scan == scan) entry.action();
  }
  DrawFileMenu();
  return Menu::kFile;
}

void RunDosShell() {
  Console().Write("\r\n");
  SaveCursor();
  SendToAnsiCaller(kGreenSequence);
  SendRemoteLine("Please stand by ... SysOp now in the DOSSHELL ...");
  std::array<uint8_t, TextScreen::kVideoBytes> screen;
  std::memcpy(screen.data(), Console().VideoMemory(), screen.size());
  ClearRow(1, 7, 0);
  Console().ClearWindow();
  SetShellPrompt(std::string(kShellReminder) + "\r\n\n$p$g");
  const CommandProcessorResult run = Plat().RunCommandProcessor(
      CommandProcessorName(), *session.menus.programEnvironment, kShellReminder);
  std::memcpy(Console().VideoMemory(), screen.data(), screen.size());
  RestoreCursor();
  if (!run.started) ShowShellFailure(run.failure);
  WriteBothLine("");
  SendRemoteLine("\aStill online? ... \aOk, the SysOp is back now ...\a");
  BackToSysopColour();
}

void SetShellPrompt(std::string_view prompt) {
  std::optional<std::vector<std::string>>& environment = session.menus.programEnvironment;
  if (!environment) environment = Plat().Environment();
  environment->insert(environment->begin(), "PROMPT=" + std::string(prompt));
}

void SendAsciiFile() {
  Console().ResetWindow();
  ClearMenuLine();
  WriteLocal(kYellow, " Enter the DOWNLoad-Filename:");
  const std::string name = AskFileName();
  ClearMenuLine();
  WriteLocal(kYellow, " ***");
  TextFile file;
  bool opened = false;
  if (!name.empty()) {
    OpenTextFile(file, name);
    opened = LastIoError() == 0;
  }
  if (opened) {
    ShowDownloading(name);
  } else {
    ShowCannotFind(name);
  }
  Console().TextBackground(0);
  Console().Window(1, 2, 80, 23);
  RestoreCursor();
  WriteBothLine("");
  Console().TextColour(kCyan);
  SendToAnsiCaller(kCyanSequence);
  if (opened) SendFileLines(file);
  WriteBothLine("");
  if (opened) {
    CloseTextFile(file);
    LastIoError();
    LogDownload(name);
  }
  BackToSysopColour();
}

}  // namespace gabby
