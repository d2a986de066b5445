#include "cosysop/co_sysop.h"

namespace gabby {

// The script interpreter is not built yet; every script counts as missing,
// so the chat starts as if the sysop had answered.
void RunCoSysop(std::string_view) {}

}  // namespace gabby
