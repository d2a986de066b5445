// The sysop's telephone menu: jump to voice and back.
#pragma once

#include <string_view>

#include "menus/menu_bar.h"

namespace gabby {

// Draws the telephone menu, acts on the key and returns the next menu state.
Menu TelephoneMenuKey(std::string_view key);

}  // namespace gabby
