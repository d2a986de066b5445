#include "cosysop/page_screen.h"

namespace gabby {

// Paging is not built yet; a yell goes straight to the chat.
void PageSysop() {}

}  // namespace gabby
