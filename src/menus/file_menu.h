// The sysop's file menu: the DOS shell, the ASCII file send, the log toggle.
#pragma once

#include <string_view>

#include "menus/menu_bar.h"

namespace gabby {

// The file menu and the log state on row 1.
void DrawFileMenu();
// Draws the file menu, acts on the key (a scan code), draws the menu again
// and stays in the file menu.
Menu FileMenuKey(std::string_view key);
// The sysop leaves the chat for the command processor while the caller
// waits; the chat screen comes back as it was.
void RunDosShell();
// Puts PROMPT=<prompt> in front of the program's environment, which every
// later shell inherits.
void SetShellPrompt(std::string_view prompt);
// Asks for a file name on row 1 and types the file to the caller.
void SendAsciiFile();

}  // namespace gabby
