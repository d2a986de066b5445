// The automatic co-sysop: a script talks to the caller in the sysop's place.
#pragma once

#include <string_view>

namespace gabby {

// Runs the script of that name from the configuration directory. Returns
// when the script cannot be opened or the sysop took over; otherwise the
// script ends the session.
void RunCoSysop(std::string_view scriptName);

}  // namespace gabby
