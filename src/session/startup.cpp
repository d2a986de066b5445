#include "session/startup.h"

#include <string>

#include "chat/chat_input.h"
#include "chat/chat_log.h"
#include "chat/line_buffer.h"
#include "cosysop/page_screen.h"
#include "hostkit/clock_stamp.h"
#include "hostkit/io_errors.h"
#include "hostkit/timing.h"
#include "hostkit/user_records.h"
#include "line/fossil.h"
#include "line/output.h"
#include "menus/menu_bar.h"
#include "platform/platform.h"
#include "screen/key_match.h"
#include "screen/screen.h"
#include "session/caller_charset.h"
#include "session/configuration.h"
#include "session/drop_file_caller.h"
#include "session/recording.h"
#include "session/session_end.h"
#include "session/session_state.h"
#include "session/sysop_console.h"

namespace gabby {

namespace {

// What the line needs of the command line, the host parameters and the
// caller, for the line to keep.
LineSettings TheLineSettings() {
  LineSettings line;
  line.fossilPort = static_cast<uint16_t>(session.host.fossilPort);
  line.carrierMask = static_cast<uint16_t>(session.host.carrierMask);
  line.testMode = session.commandLine.testMode;
  line.callerAnsi = session.caller.callerAnsi;
  line.callerScreenLength = session.caller.callerScreenLength;
  line.callerUtf8 = CallerSpeaksUtf8();
  return line;
}

// "-E<set>": a name the BBS's command line filled in. An unknown one is
// refused at once, before anything else starts; a known one is kept by the
// set's own name, which fits the field however long the spelling typed.
void TakeCharsetOption(const std::string& name) {
  const std::optional<CallerCharset> charset = CharsetNamed(name);
  if (!charset) RefuseCharset(name, "-E");
  session.commandLine.charset = *charset == CallerCharset::kUtf8 ? "UTF-8" : "CP437";
}

}  // namespace

void RunModuleStartUps() {
  InitHostKit();
  Plat().console.ResetWindow();
  InitScreen();
}

void StartUp() {
  RunModuleStartUps();
  Plat().SeedRandomFromTime();
  ParseCommandLine();
  ReadConfiguration();
  TakeCallerRecord();
  OfferSysopConsole();
  BuildColourSequences();
  TakeCallerCharset();
  if (!InitFossil(TheLineSettings())) FatalError(1);
  StartRecording();
  ClearBothScreens();
  if (!session.commandLine.sysopInitiated) PageSysop(session.caller.callerAnsi);
  ClearBothScreens();
  session.flow.pageInProgress = false;
  StartChat();
  ShowRecordingNote();
  session.menus.menuState = Menu::kMain;
  MainMenuKey(session.chat.localKey.view());
  MainLoop();
}

void ParseCommandLine() {
  session.commandLine.sysopInitiated = false;
  session.commandLine.testMode = false;
  session.commandLine.ctlPath.clear();
  session.commandLine.charset.clear();
  session.commandLine.dropFilePath.clear();
  const std::vector<std::string> arguments = Plat().Arguments();
  if (arguments.empty()) ShowUsage();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string option = UpperCaseText(arguments[i]);
    if (option == "-S") {
      session.commandLine.sysopInitiated = true;
    } else if (option == "-T") {
      session.commandLine.testMode = true;
    } else if (option == "--HELP" || option == "-H" || option == "-?") {
      ShowUsage();
    } else if (option == "-C" && i + 1 < arguments.size()) {
      session.commandLine.ctlPath = arguments[++i];  // "-c DIR", as Linux programs take it
    } else if (option.rfind("-C", 0) == 0) {
      // The directory as typed: Linux paths are case-sensitive.
      session.commandLine.ctlPath = arguments[i].substr(2);
    } else if (option == "-E" && i + 1 < arguments.size()) {
      TakeCharsetOption(arguments[++i]);
    } else if (option.rfind("-E", 0) == 0) {
      TakeCharsetOption(arguments[i].substr(2));
    } else if (option == "-D" && i + 1 < arguments.size()) {
      session.commandLine.dropFilePath = arguments[++i];
    } else if (option.rfind("-D", 0) == 0) {
      session.commandLine.dropFilePath = arguments[i].substr(2);
    }
  }
}

void ShowUsage() {
  TextScreen& console = Plat().console;
  console.TextColour(15);
  console.WriteLine("");
  console.WriteLine("  GABBY-TALK V1.22: The Ultimate GABBY Talker!");
  console.WriteLine("");
  console.WriteLine("  Usage: GABBY [-u] [-s] [-t] [-c]");
  console.WriteLine("");
  console.WriteLine("  -u : The USER is yelling.");
  console.WriteLine("  -s : The SYSOP is initiating the chat.");
  console.WriteLine("  -t : TEST mode without the user on-line.");
  console.WriteLine("  -c : CTL_Path override for the environment.");
  console.WriteLine("  -e : Character set of the caller: -eutf-8, or -ecp437 (the default).");
  console.WriteLine("  -d : the BBS's Drop file (DOOR32.SYS, DOOR.SYS, CHAIN.TXT, DORINFOx.DEF,");
  console.WriteLine("       BBSDEV.DRP) instead of its last-user file.");
  console.WriteLine("");
  console.WriteLine("  Environment: GABBY          the directory of GABBY.CTL (as -c)");
  console.WriteLine("               GABBY_LINE     the caller's line (stdio, socket:N, telnet:N,");
  console.WriteLine("                              listen:PORT, serial:DEVICE, null)");
  console.WriteLine("               GABBY_CONSOLE  the sysop's terminal, tmux or none");
  console.WriteLine("               GABBY_DRIVE_X  the Linux directory of DOS drive X:");
  console.WriteLine("               BBSDEV_DRP     the drop file BBSDEV.DRP (as -d)");
  console.LowVideo();
  Plat().ExitProcess(kExitNormal);
}

void TakeCallerRecord() {
  if (TakeDropFileCaller()) return;
  UserRecord record;
  ReadLastUser(session.host.lastUserFile.view(), record);
  if (TakeIoError() != 0) FatalError(2);
  session.caller.callerAnsi = (record.optionBits & 0x20) != 0;
  session.caller.callerLanguage = record.language;
  session.caller.callerScreenWidth = record.screenWidth;
  session.caller.callerScreenLength = record.screenLength;
  session.caller.callerFirstName = FirstName(record.name.view());
  session.config.macroTexts[1] = session.caller.callerFirstName;
  session.caller.callerName = record.name;
}

namespace {

// A caller who types fast or pastes, and a sysop who does, is taken a burst
// a pass, each character wrapped as it comes; the burst is drawn and sent
// once, at the wait that follows it. The bound lets the other side in
// between bursts.
constexpr std::size_t kBurst = 1024;

// Each burst says whether it took all that waited: the bound, or a key that
// ended the session, leaves the rest for the next pass.
bool PollCallerBurst() {
  for (std::size_t taken = 0; taken < kBurst;) {
    std::size_t typed = TypeCallerRun(kBurst - taken);
    if (typed == 0 && PollCaller()) typed = 1;
    if (typed == 0) return true;
    taken += typed;
    WrapLine();
  }
  return false;
}

bool ChatGoesOn() { return (CarrierPresent() || session.flow.voiceMode) && !Plat().EndRequested(); }

// A key can end the session (a reconnect that fails): the keys after it
// are not typed.
bool HandleLocalKeyBurst() {
  for (std::size_t taken = 0; taken < kBurst && (taken == 0 || ChatGoesOn());) {
    std::size_t typed = TypeSysopRun(kBurst - taken);
    if (typed == 0 && HandleLocalKey()) typed = 1;
    if (typed == 0) return true;
    taken += typed;
    WrapLine();
  }
  return false;
}

}  // namespace

void MainLoop() {
  do {
    HoldChatLog();
    const bool callerDrained = PollCallerBurst();
    const bool sysopDrained = HandleLocalKeyBurst();
    WrapLine();
    // A pass that took all there was sleeps until the next key or caller
    // byte (the wait takes what came meanwhile at once); a hang-up or an end
    // request wakes the wait too, so it needs no limit.
    if (callerDrained && sysopDrained && ChatGoesOn()) {
      FlushChatLog();
      Plat().WaitForInput(kWaitWithoutLimit);
    }
  } while (ChatGoesOn());
  EndSession();
}

}  // namespace gabby
