#include "menus/telephone_menu.h"

#include <string>

#include "chat/chat_log.h"
#include "hostkit/clock_stamp.h"
#include "line/fossil.h"
#include "line/output.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "session/session_end.h"
#include "session/session_state.h"
#include "session/session_waits.h"

namespace gabby {

namespace {

constexpr int kGreen = 2;
constexpr int kYellow = 14;
// Both sides have their handsets up before the modem lets go of the line.
constexpr uint32_t kPickUpPhoneMs = 5500;

TextScreen& Console() { return Plat().console; }

std::string NewStamp() {
  ReadClock(session.flow.clockNow);
  return FormatStamp(session.flow.clockNow);
}

// A network caller has no telephone to talk on: hanging up would only cut
// the call for good. Test mode has no caller to lose.
bool VoiceIsPossible() { return session.commandLine.testMode || Plat().LineHasTelephone(); }

void SayVoiceNeedsAModem() {
  SaveCursor();
  Console().ResetWindow();
  ClearMenuLine();
  WriteLocal(kYellow, " *** VOICE needs a modem line: the caller stays in the chat ***");
  EndMenuDrawing();
}

// Until the carrier is back or a key waits at the console (left for the
// chat), however long that takes. Bytes the modem sends meanwhile (its echo,
// its result codes) stay for the chat, so the wait is one that ends on a
// key only; the carrier is looked at after each.
void WaitForCarrierOrKey() {
  while (!CarrierPresent() && !Plat().KeyAvailable() && !Plat().EndRequested()) {
    if (!Plat().WaitForKey(kIdleWaitMs)) Plat().PauseMs(kIdleWaitMs);
  }
}

struct TelephoneMenuEntry {
  uint8_t scan;
  void (*action)();
};

constexpr TelephoneMenuEntry kTelephoneMenuKeys[] = {
    {keys::kScanAltV, JumpToVoice},
    {keys::kScanAltR, ReturnFromVoice},
};

}  // namespace

void DrawTelephoneMenu() {
  BeginMenuDrawing();
  WriteMenuText("  Jump to ");
  WriteMenuHotKey("V)");
  WriteMenuText("oice    ");
  WriteMenuHotKey("A)");
  WriteMenuText("bort this User    ");
  WriteMenuHotKey("R)");
  WriteMenuText("eturn to Chat    ");
  WriteMenuHotKey("[ESC]");
  WriteMenuText(" for MAINMENU  ");
  EndMenuDrawing();
}

Menu TelephoneMenuKey(std::string_view key) {
  DrawTelephoneMenu();
  const int scan = key.empty() ? -1 : static_cast<unsigned char>(key[0]);
  for (const TelephoneMenuEntry& entry : kTelephoneMenuKeys) {
    if (entry.scan != scan) continue;
    if (VoiceIsPossible()) {
      entry.action();
    } else {
      SayVoiceNeedsAModem();
    }
  }
  return Menu::kTelephone;
}

void JumpToVoice() {
  const std::string sysop = session.host.sysopFirstName.str();
  const std::string caller = session.caller.callerFirstName.str();
  WriteBothLine("");
  Console().TextColour(kGreen);
  SendToAnsiCaller(kGreenSequence);
  // Each side reads its own first name; the caller's terminal beeps twice.
  Console().Write(sysop);
  SendRemote(caller + "\a\a");
  WriteBothLine(", please pick up your PHONE and wait ...");
  WriteBothLine("Within 5 seconds we will jump to VOICE ...");
  WriteBothLine("");
  // A caller who hangs up meanwhile, or an end request, ends the session.
  if (!PauseUnlessSessionEnds(kPickUpPhoneMs)) return;
  SendRemoteLine("To RETURN to DATA, type ATA <enter> ...");
  Console().WriteLine(sysop + ", remind " + caller + " to type ATA first, when returning to DATA,");
  Console().WriteLine("BEFORE you type Alt_R to reconnect.");
  WriteBothLine("");
  HangUp();
  session.flow.voiceMode = true;
  if (session.config.logEnabled) {
    WriteLogText("\r\n");
    WriteLogText("*** Jumped to Voice at " + NewStamp() + "\r\n");
  }
}

void ReturnFromVoice() {
  Console().TextColour(kGreen);
  Console().WriteLine(session.host.sysopFirstName.str() + ", hangup your PHONE after CONNECT ...");
  SendSlowly("ATD\r");
  WaitForCarrierOrKey();
  SendToAnsiCaller(kGreenSequence);
  WriteBothLine("**** Connection reactivated ****");
  BackToSysopColour();
  const std::string stamp = NewStamp();
  if (session.config.logEnabled) WriteLogText("*** Return to CHAT from VOICE at " + stamp + "\r\n");
  // The chat line and the log line start afresh.
  session.chat.lineBuffer.clear();
  session.chat.logLine.clear();
  session.flow.voiceMode = false;
}

}  // namespace gabby
