#include "menus/telephone_menu.h"

#include "menus/menu_bar.h"

namespace gabby {

// The telephone menu is not built yet: its key leads back to the main menu.
Menu TelephoneMenuKey(std::string_view) { return Menu::kMain; }

}  // namespace gabby
