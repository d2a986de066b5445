#include "chat/chat_input.h"

#include <string>

#include "chat/chat_log.h"
#include "chat/line_buffer.h"
#include "chat/user_panel.h"
#include "hostkit/clock_stamp.h"
#include "line/fossil.h"
#include "line/output.h"
#include "menus/file_menu.h"
#include "menus/menu_bar.h"
#include "menus/telephone_menu.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "session/session_end.h"
#include "session/session_state.h"

namespace gabby {

namespace {

constexpr char kBlank = ' ';
constexpr char kCr = '\r';
constexpr char kBs = '\b';
constexpr const char* kCallerMark = " U> ";
constexpr const char* kSysopMark = " S> ";

void AddSpeakerMark(const char* mark) {
  if (session.config.logEnabled) MarkSideChange(mark);
}

void SwitchToCallerSide() {
  // Before anybody typed the screens show the sysop's colour (the header
  // and the menu bar leave it set): the caller's first character switches.
  if (!session.chat.sysopSideActive && session.chat.sideHasTyped) return;
  if (session.caller.callerAnsi) SendRemote(session.config.userColourSeq.view());
  Plat().console.TextColour(session.config.userColour);
  AddSpeakerMark(kCallerMark);
}

void SwitchToSysopSide() {
  if (session.chat.sysopSideActive) return;
  if (session.caller.callerAnsi) SendRemote(session.config.sysopColourSeq.view());
  Plat().console.TextColour(session.config.sysopColour);
  AddSpeakerMark(kSysopMark);
}

// The shared handling of a typed character of either side: into the
// buffers, the word and line work, then the echo on both screens.
void TypeChar(const std::string& key) {
  const char c = key[0];
  if (c != kBs) session.chat.currentWord += UpperCaseText(key);
  session.chat.lineBuffer += c;
  if (session.config.logEnabled) session.chat.logLine += c;
  if (c == kBlank) {
    EndWord();
  } else if (c == kCr) {
    EndLine();
  } else if (c == kBs) {
    EraseLastChar();
  }
  WriteBoth(key);
}

// The Alt-A question: on yes the caller is dropped and the session ends.
void AbortCaller() {
  SaveCursor();
  Plat().console.ResetWindow();
  ClearMenuLine();
  WriteLocal(14, "Abort User: Sure");
  if (AskYesNoLocal(0)) {
    HangUp();
    EndSession();
  }
  RestoreCursor();
}

void ActOnExtendedKey(int scan) {
  using namespace keys;
  if (scan == kScanAltA) {
    AbortCaller();
  } else if (scan == kScanAltC) {
    ClearBothScreens();
  } else if (scan == kScanAltU) {
    ShowCallerPanel();
  } else if (scan == kScanAltX) {
    EndSession();
  } else if (scan >= kScanF1 && scan <= kScanF10) {
    SendMacro(scan - kScanF1 + 1);
  } else if (scan >= kScanShiftF1 && scan <= kScanShiftF10) {
    SendMacro(scan - kScanShiftF1 + 11);
  }
}

void DispatchMenus() {
  // Three tests in a row, each on the state the one before left: a key that
  // opens a menu has that menu drawn at once.
  Menu& state = session.menus.menuState;
  const std::string_view key = session.chat.localKey.view();
  if (state == Menu::kMain) state = MainMenuKey(key);
  if (state == Menu::kFile) state = FileMenuKey(key);
  if (state == Menu::kTelephone) state = TelephoneMenuKey(key);
}

}  // namespace

void StartChat() {
  TextScreen& console = Plat().console;
  console.ResetWindow();
  console.TextColour(15);
  console.TextBackground(0);
  console.ClearWindow();
  console.TextColour(session.config.sysopColour);
  SendRemote(session.config.sysopColourSeq.view());
  const std::string stamp = ShowChatBanner("starts ");
  SendRemoteLine(session.config.normalColourSeq.str() +
                 " User : " + session.config.userColourSeq.str() + session.caller.callerName.str());
  SendRemoteLine(session.config.normalColourSeq.str() +
                 " SysOp: " + session.config.sysopColourSeq.str() + session.host.sysopName.str());
  WriteLocal(15, "Sysop    : ");
  WriteLocal(session.config.sysopColour, session.host.sysopName.view());
  ShowCallerPanel();
  WriteBothLine("");
  OpenChatLog();
  if (session.config.logEnabled) {
    WriteLogText(LogFrameLine("\r\n*** Chat Starts: ", stamp));
  }
  session.flow.voiceMode = false;
  session.chat.sysopSideActive = false;
  session.chat.sideHasTyped = false;
  ReadRemoteChar();
  session.chat.currentWord.clear();
  session.chat.logLine.clear();
  session.chat.lineBuffer.clear();
  session.chat.localKey.clear();
  session.chat.sideMarkCount = 0;
}

bool PollCaller() {
  session.chat.remoteKey = ReadRemoteChar();
  HandleCallerChar();
  return !session.chat.remoteKey.empty();
}

bool PollCallerSide() {
  if (!session.commandLine.testMode) return PollCaller();
  session.chat.remoteKey.clear();
  if (Plat().KeyAvailable()) {
    session.chat.remoteKey = std::string(1, static_cast<char>(Plat().ReadKey()));
  }
  HandleCallerChar();
  return !session.chat.remoteKey.empty();
}

void HandleCallerChar() {
  if (session.chat.remoteKey.empty()) return;
  SwitchToCallerSide();
  session.chat.sysopSideActive = false;
  session.chat.sideHasTyped = true;
  TypeChar(session.chat.remoteKey.str());
}

bool HandleLocalKey() {
  if (!Plat().KeyAvailable()) return false;
  const char key = static_cast<char>(Plat().ReadKey());
  session.chat.localKey = std::string(1, key);
  // A menu key may lead to a question that waits for the sysop.
  if (key == keys::kExtended || key == keys::kEsc) FlushChatLog();
  SwitchToSysopSide();
  session.chat.sysopSideActive = true;
  session.chat.sideHasTyped = true;
  if (key == keys::kExtended) {
    const char scan = static_cast<char>(Plat().ReadKey());
    session.chat.localKey = std::string(1, scan);
    ActOnExtendedKey(static_cast<unsigned char>(scan));
    DispatchMenus();
  } else if (key == keys::kEsc) {
    session.menus.menuState = Menu::kMain;
    MainMenuKey(session.chat.localKey.view());
    session.chat.localKey.clear();
  } else {
    TypeChar(session.chat.localKey.str());
  }
  return true;
}

void SendMacro(int n) {
  const Text<45>& macro = session.config.macroTexts[n];
  WriteBoth(macro.view());
  session.chat.lineBuffer += macro;
  if (session.config.logEnabled) session.chat.logLine += macro;
}

}  // namespace gabby
