/*
 * Turns the lines of GABBY.DAT into an array of titles and paints ten of them as one legend page.
 * ShowKeyLegend reloads the array on each call, so what the caller's ScriptIndex held before is
 * lost. Array and screen are tied by one formula, slot = (page - 1) * 10 + key, so Shift F-3 is
 * slot 13. A failed load reaches the screen the same way, written into the array as titles.
 */
#include "cosysop/script_index.h"

#include <string>
#include <string_view>

#include "hostkit/io_errors.h"
#include "hostkit/text_file.h"
#include "hostkit/timing.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "screen/text_module.h"
#include "session/session_waits.h"
#include "session/session_state.h"

namespace gabby {

namespace {

constexpr std::size_t kIndexLineWidth = 40;
constexpr int kLegendPages = 4;
constexpr int kKeysPerPage = 10;
constexpr int kPathKey = 2;
constexpr int kErrorKey = 5;
constexpr uint16_t kLegendShownMs = 1200;
constexpr std::string_view kLegendLabels[kLegendPages] = {"F-", "Shft F-", "Ctrl F-", "Alt  F-"};
constexpr std::string_view kMissingIndexText = "*** ERROR #7 GABBY.DAT not found !!!!";

void TakeIndexLine(std::string_view line, ScriptIndex& index) {
  line = line.substr(0, kIndexLineWidth);
  // "7 Pizza" gives slot 7 and "12 Pizza" slot 12. When two lines name the same slot, the later
  // title stands.
  const int slot = TextToNumber(ExtractWords(1, 1, line).substr(0, 2));
  if (slot < 1 || slot > kScriptSlots) return;
  // substr throws when its start lies past the end, so a line as short as "7" must take the empty
  // title instead.
  index.scriptTitles[slot] = line.size() > 2 ? line.substr(2) : std::string_view();
}

}  // namespace

void TwoToneBeep() {
  Platform& pc = Plat();
  pc.ToneOn(800);
  pc.PauseMs(150);
  pc.ToneOn(600);
  pc.PauseMs(100);
  pc.ToneOff();
}

void LoadScriptIndex(ScriptIndex& index) {
  for (Text<40>& title : index.scriptTitles) title.clear();
  const std::string path = session.commandLine.ctlPath.str() + "\\GABBY.DAT";
  TextFile file;
  OpenTextFile(file, path);
  if (LastIoError() != 0) {
    CloseTextFile(file);
    TwoToneBeep();
    for (int page = 1; page <= kLegendPages; ++page) {
      index.scriptTitles[(page - 1) * kKeysPerPage + kPathKey] = path;
      index.scriptTitles[(page - 1) * kKeysPerPage + kErrorKey] = kMissingIndexText;
    }
    return;
  }
  Line line;
  while (ReadTextLine(file, line)) TakeIndexLine(line.view(), index);
  CloseTextFile(file);
  LastIoError();
}

void ShowKeyLegend(int legendPage, ScriptIndex& index) {
  LoadScriptIndex(index);
  // Page 1 stands in for a page out of range, which keeps both the label lookup and the slot
  // number inside their arrays.
  if (legendPage < 1 || legendPage > kLegendPages) legendPage = 1;
  const std::string_view label = kLegendLabels[legendPage - 1];
  for (int key = 1; key <= kKeysPerPage; ++key) {
    const uint8_t row = static_cast<uint8_t>(key + 7);
    WriteAt(10, row, 14, 0, std::string(label) + RightAlignText(NumberToText(key), 2, ' '));
    const Text<40>& title = index.scriptTitles[(legendPage - 1) * kKeysPerPage + key];
    if (!title.empty()) WriteAt(21, row, 11, 0, title.view());
  }
  // Cut short when the session must end; the page's next round ends it.
  PauseUnlessSessionEnds(kLegendShownMs);
}

}  // namespace gabby
