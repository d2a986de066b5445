// The sysop's telephone menu: from typing to talking on the same telephone
// line and back.
#pragma once

#include <string_view>

#include "menus/menu_bar.h"

namespace gabby {

// The telephone menu on row 1 (no log state; column 80 is left as it is).
void DrawTelephoneMenu();
// Draws the telephone menu, acts on the key (a scan code) and stays in the
// telephone menu.
Menu TelephoneMenuKey(std::string_view key);
// Both pick up their handsets, then the sysop's modem hangs up; the chat
// goes on without carrier.
void JumpToVoice();
// The sysop's modem originates again and the chat goes on when the carrier
// is back (or when the sysop presses a key).
void ReturnFromVoice();

}  // namespace gabby
