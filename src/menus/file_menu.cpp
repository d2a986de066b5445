#include "menus/file_menu.h"

#include "menus/menu_bar.h"

namespace gabby {

// The file menu is not built yet: its key leads back to the main menu.
Menu FileMenuKey(std::string_view) { return Menu::kMain; }

}  // namespace gabby
