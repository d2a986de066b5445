// The sysop's menu bar on row 1 of the console and its hot keys. The chat
// runs in the window of rows 2 to 23, which every drawing gives back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gabby {

// Which menu the bar shows, and so which handler the next extended key goes
// to.
enum class Menu : int16_t { kMain = 0, kFile = 1, kTelephone = 2 };

struct MenuBarState {
  Menu menuState = Menu::kMain;
  // The chat cursor, kept while a menu is drawn on row 1.
  uint8_t savedCursorX = 0;
  uint8_t savedCursorY = 0;
  // The program's environment as the shell prompt left it (NAME=value
  // entries), handed to every shell; taken from the machine at the first.
  std::optional<std::vector<std::string>> programEnvironment;
};

void SaveCursor();
void RestoreCursor();
// Row 1 blanked in blue; the window must be the whole screen.
void ClearMenuLine();
// The frame every menu drawing runs in: the chat cursor saved, the whole
// screen as window and a blue background for the segments, then the chat
// window, colours and cursor given back by EndMenuDrawing.
void BeginMenuDrawing();
void EndMenuDrawing();
// One segment of a bar: colour 14 for text, menuKeyColour for hot letters.
void WriteMenuText(std::string_view text);
void WriteMenuHotKey(std::string_view text);
void DrawMainMenu();
void DrawLogState();
// Draws the main menu, acts on the key (a scan code) and returns the next
// menu state.
Menu MainMenuKey(std::string_view key);
// The tools speak to the caller in green: ESC [0;32m.
constexpr const char* kGreenSequence = "\x1b[0;32m";
// Sends a colour sequence to an ANSI caller; others get nothing.
void SendToAnsiCaller(std::string_view sequence);
// The sysop's colour on both screens again, after a tool wrote in its own.
void BackToSysopColour();
// Asks " (y/N)" or " (Y/n)" on the console; defaultMark 32 makes yes the
// default, 0 no.
bool AskYesNoLocal(int defaultMark);

}  // namespace gabby
