// The page screen that summons the sysop.
#pragma once

#include <cstdint>

#include "cosysop/script_index.h"
#include "platform/bounded_text.h"

namespace gabby {

// What one page keeps while it runs; the page creates it and it ends with
// the page.
struct PageRun {
  // The hour's schedule asks for a page without sound.
  bool quietPage = false;
  // Which function-key legend the sysop asked for (1..4), 0 for none.
  int16_t legendPage = 0;
  // The script the page hands the caller to.
  Text<255> scriptName;
  ScriptIndex index;
};

void PageSysop();

}  // namespace gabby
