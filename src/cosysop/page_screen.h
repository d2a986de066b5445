// The page screen that summons the sysop.
#pragma once

namespace gabby {

void PageSysop();

}  // namespace gabby
