// The sysop's menu bar on row 1 of the console and its hot keys. The chat
// runs in the window of rows 2 to 23, which every drawing gives back.
#pragma once

#include <cstdint>
#include <string_view>

namespace gabby {

constexpr int16_t kMainMenu = 0;
constexpr int16_t kFileMenu = 1;
constexpr int16_t kTelephoneMenu = 2;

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
int16_t MainMenuKey(std::string_view key);
// Asks " (y/N)" or " (Y/n)" on the console; defaultMark 32 makes yes the
// default, 0 no.
bool AskYesNoLocal(int defaultMark);

}  // namespace gabby
