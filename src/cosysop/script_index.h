// The script index GABBY.DAT, as the page's function-key legend reads it.
//
// GABBY.DAT lies in the configuration directory and holds one line per
// script slot that has a title: the slot number (1 to 40, no leading zeros),
// one blank and the title. GabbyHelp writes it.
#pragma once

#include <array>

#include "platform/bounded_text.h"

namespace gabby {

constexpr int kScriptSlots = 40;

// The titles of the scripts, as the page's legend shows them.
struct ScriptIndex {
  std::array<Text<40>, kScriptSlots + 1> scriptTitles;  // slots 1..40
};

// Speaker 800 Hz for 150 ms, then 600 Hz for 100 ms, then silence.
void TwoToneBeep();

// Fills the titles from GABBY.DAT in the configuration directory. Each line counts with its first
// 40 characters: the slot is the first two characters of its first word,
// the title the line from its third character on (so titles of slots 10-40
// keep the separating blank in front); other slots than 1 to 40 are
// ignored. A missing file gives the two-tone beep, and every legend page
// shows the file's expected path on its key-2 row and the error on its
// key-5 row.
void LoadScriptIndex(ScriptIndex& index);

// The legend of ten function keys and their scripts' titles inside the
// page's frame, read afresh from GABBY.DAT: page 1 is F1-F10, 2 Shift,
// 3 Ctrl, 4 Alt. Then a wait of 1200 ms. Direct writes; the cursor stays.
void ShowKeyLegend(int legendPage, ScriptIndex& index);

}  // namespace gabby
