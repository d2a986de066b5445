// The sysop's file menu: DOS shell, ASCII file send, log toggle.
#pragma once

#include <string_view>

#include "menus/menu_bar.h"

namespace gabby {

// Draws the file menu, acts on the key and returns the next menu state.
Menu FileMenuKey(std::string_view key);

}  // namespace gabby
