#include "menus/file_menu.h"

#include "menus/menu_bar.h"

namespace gabby {

// The file menu is not built yet: its key leads back to the main menu.
int16_t FileMenuKey(std::string_view) { return kMainMenu; }

}  // namespace gabby
