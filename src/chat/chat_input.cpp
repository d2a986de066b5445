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
  if (!session.logEnabled) return;
  session.logLine += mark;
  ++session.sideMarkCount;
}

void SwitchToCallerSide() {
  if (!session.sysopSideActive) return;
  if (session.callerAnsi) SendRemote(session.userColourSeq.view());
  Plat().console.TextColour(session.userColour);
  AddSpeakerMark(kCallerMark);
}

void SwitchToSysopSide() {
  if (session.sysopSideActive) return;
  if (session.callerAnsi) SendRemote(session.sysopColourSeq.view());
  Plat().console.TextColour(session.sysopColour);
  AddSpeakerMark(kSysopMark);
}

// The shared handling of a typed character of either side: into the
// buffers, the word and line work, then the echo on both screens.
void TypeChar(const std::string& key) {
  const char c = key[0];
  if (c != kBs) session.currentWord += UpperCaseText(key);
  session.lineBuffer += c;
  if (session.logEnabled) session.logLine += c;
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
  if (session.menuState == 0) session.menuState = MainMenuKey(session.localKey.view());
  if (session.menuState == 1) session.menuState = FileMenuKey(session.localKey.view());
  if (session.menuState == 2) session.menuState = TelephoneMenuKey(session.localKey.view());
}

}  // namespace

void StartChat() {
  TextScreen& console = Plat().console;
  console.ResetWindow();
  console.TextColour(15);
  console.TextBackground(0);
  console.ClearWindow();
  console.TextColour(session.sysopColour);
  SendRemote(session.sysopColourSeq.view());
  const std::string stamp = ShowChatBanner("starts ");
  SendRemoteLine(session.normalColourSeq.str() + " User : " + session.userColourSeq.str() +
                 session.callerName.str());
  SendRemoteLine(session.normalColourSeq.str() + " SysOp: " + session.sysopColourSeq.str() +
                 session.sysopName.str());
  WriteLocal(15, "Sysop    : ");
  WriteLocal(session.sysopColour, session.sysopName.view());
  ShowCallerPanel();
  WriteBothLine("");
  OpenChatLog();
  if (session.logEnabled) {
    WriteLogText("\r\n*** Chat Starts: " + stamp + " *** with: " + session.callerName.str() +
                 "\r\n");
  }
  session.voiceMode = false;
  session.sysopSideActive = false;
  ReadRemoteChar();
  session.currentWord.clear();
  session.logLine.clear();
  session.lineBuffer.clear();
  session.localKey.clear();
  session.sideMarkCount = 0;
}

bool PollCaller() {
  session.remoteKey = ReadRemoteChar();
  HandleCallerChar();
  return !session.remoteKey.empty();
}

bool PollCallerSide() {
  if (!session.testMode) return PollCaller();
  session.remoteKey.clear();
  if (Plat().KeyAvailable()) session.remoteKey = std::string(1, static_cast<char>(Plat().ReadKey()));
  HandleCallerChar();
  return !session.remoteKey.empty();
}

void HandleCallerChar() {
  if (session.remoteKey.empty()) return;
  SwitchToCallerSide();
  session.sysopSideActive = false;
  TypeChar(session.remoteKey.str());
}

bool HandleLocalKey() {
  if (!Plat().KeyAvailable()) return false;
  const char key = static_cast<char>(Plat().ReadKey());
  session.localKey = std::string(1, key);
  SwitchToSysopSide();
  session.sysopSideActive = true;
  if (key == keys::kExtended) {
    const char scan = static_cast<char>(Plat().ReadKey());
    session.localKey = std::string(1, scan);
    ActOnExtendedKey(static_cast<unsigned char>(scan));
    DispatchMenus();
  } else if (key == keys::kEsc) {
    session.menuState = 0;
    MainMenuKey(session.localKey.view());
    session.localKey.clear();
  } else {
    TypeChar(session.localKey.str());
  }
  return true;
}

void SendMacro(int n) {
  const Text<45>& macro = session.macroTexts[n];
  WriteBoth(macro.view());
  session.lineBuffer += macro;
  if (session.logEnabled) session.logLine += macro;
}

}  // namespace gabby
