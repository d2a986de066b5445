// The sysop's file menu: DOS shell, ASCII file send, log toggle.
#pragma once

#include <cstdint>
#include <string_view>

namespace gabby {

// Draws the file menu, acts on the key and returns the next menu state.
int16_t FileMenuKey(std::string_view key);

}  // namespace gabby
