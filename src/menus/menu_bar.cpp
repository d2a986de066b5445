/*
 * Draws the menu bar on console row 1, above the chat window on rows 2 to 23, and acts on the main
 * menu's keys. A drawing starts with BeginMenuDrawing, which saves the cursor and opens the whole
 * screen, and ends with DrawLogState or EndMenuDrawing, which bring back the chat window, its
 * colours and the cursor. The cursor has a single place in session.menus, so a second save
 * replaces the first.
 */
#include "menus/menu_bar.h"

#include <string>

#include "chat/chat_log.h"
#include "cosysop/story_box.h"
#include "line/output.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "session/session_state.h"
#include "session/session_waits.h"

namespace gabby {

namespace {

constexpr int kMenuTextColour = 14;
constexpr int kMenuBackground = 1;
constexpr int kBlink = 128;

TextScreen& Console() { return Plat().console; }

void GiveBackChatWindow() {
  Console().Window(1, 2, 80, 23);
  Console().TextColour(session.config.sysopColour);
  Console().TextBackground(0);
  // Last, because the position was saved while the chat window was set.
  RestoreCursor();
}

}  // namespace

void SaveCursor() {
  session.menus.savedCursorX = static_cast<uint8_t>(Console().WhereX());
  session.menus.savedCursorY = static_cast<uint8_t>(Console().WhereY());
}

void RestoreCursor() { Console().GotoXY(session.menus.savedCursorX, session.menus.savedCursorY); }

// Sets no window itself, so the caller resets it first. The menu background stays on for the text
// that follows.
void ClearMenuLine() {
  Console().TextBackground(kMenuBackground);
  Console().GotoXY(1, 1);
  Console().Write(RepeatChar(80, ' '));
  Console().GotoXY(1, 1);
}

void BeginMenuDrawing() {
  SaveCursor();
  Console().ResetWindow();
  Console().TextBackground(kMenuBackground);
  Console().GotoXY(1, 1);
}

void EndMenuDrawing() { GiveBackChatWindow(); }

void WriteMenuText(std::string_view text) { WriteLocal(kMenuTextColour, text); }

void WriteMenuHotKey(std::string_view text) { WriteLocal(session.config.menuKeyColour, text); }

// The pieces fill columns 1 to 57 exactly and DrawLogState goes on at 58. The row is not cleared
// first, so a shorter text would leave remains of another menu.
void DrawMainMenu() {
  BeginMenuDrawing();
  WriteMenuText("  e");
  WriteMenuHotKey("X)");
  WriteMenuText("it Chat   ");
  WriteMenuHotKey("F)");
  WriteMenuText("ile Menu    ");
  WriteMenuHotKey("T)");
  WriteMenuText("elephone Menu    ");
  WriteMenuHotKey("S)");
  WriteMenuText("toryBox");
  DrawLogState();
}

// Does not save the cursor: it returns to where the last SaveCursor found it.
void DrawLogState() {
  Console().ResetWindow();
  Console().GotoXY(58, 1);
  Console().TextBackground(kMenuBackground);
  WriteMenuText("   Toggle ");
  WriteMenuHotKey("L)");
  WriteMenuText("og ");
  const int blinking = session.config.menuKeyColour + kBlink;
  if (session.config.logEnabled) {
    WriteLocal(blinking, "ON");
    WriteMenuText("/OFF");
  } else {
    WriteMenuText("ON/");
    WriteLocal(blinking, "OFF  ");
  }
  GiveBackChatWindow();
}

Menu MainMenuKey(std::string_view key) {
  DrawMainMenu();
  // An empty key becomes -1, which matches no case, so the menu is only redrawn.
  const int k = key.empty() ? -1 : static_cast<unsigned char>(key[0]);
  switch (k) {
    case keys::kScanAltF:
      return Menu::kFile;
    case keys::kScanAltT:
      return Menu::kTelephone;
    case keys::kScanAltS:
      RunStoryBox();
      DrawMainMenu();
      return Menu::kMain;
    case keys::kScanAltL:
      ToggleChatLog();
      DrawLogState();
      return Menu::kMain;
    default:
      return Menu::kMain;
  }
}

void SendToAnsiCaller(std::string_view sequence) {
  if (session.caller.callerAnsi) SendRemote(sequence);
}

void BackToSysopColour() {
  Console().TextColour(session.config.sysopColour);
  SendToAnsiCaller(session.config.sysopColourSeq.view());
}

// defaultMark is 32 for yes on Enter, 0 for no. It also sets the capital in the question: 32 gives
// 121 - 32 = 89 (Y) and 110 (n), 0 gives 121 (y) and 110 - 32 = 78 (N). Other keys are passed over
// until one answers.
bool AskYesNoLocal(int defaultMark) {
  std::string question = " (";
  question += static_cast<char>(121 - defaultMark);
  question += '/';
  question += static_cast<char>(110 - (32 - defaultMark));
  question += ")\a";
  Console().Write(question);
  for (;;) {
    uint8_t key = ReadSysopKey();
    if (key == keys::kExtended) {
      // An extended key is no answer; its scan code must not pass for a
      // letter (Shift-F6 arrives as the code of "Y").
      ReadSysopKey();
      continue;
    }
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 32);
    if (key == 'Y') {
      Console().Write("Y");
      return true;
    }
    if (key == 'N') {
      Console().Write("N");
      return false;
    }
    if (key == keys::kEnter) return defaultMark == 32;
  }
}

}  // namespace gabby
