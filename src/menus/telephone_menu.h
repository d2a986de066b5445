// The sysop's telephone menu: jump to voice and back.
#pragma once

#include <cstdint>
#include <string_view>

namespace gabby {

// Draws the telephone menu, acts on the key and returns the next menu state.
int16_t TelephoneMenuKey(std::string_view key);

}  // namespace gabby
