// The four-line panel of the caller's details, for the sysop only.
#pragma once

namespace gabby {

// Reads the last-user file afresh and shows the panel at the cursor; leaves
// the cursor at the start of the line after it.
void ShowCallerPanel();

}  // namespace gabby
