// GABBY.CTL as the sysop may have written it: a caller yells, the page runs
// under the hour's schedule, the sysop answers and chats with the macros and
// abbreviations the file sets.
#include "fuzz/bbs_on_sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gabby::fuzz::FuzzBbs bbs;
  bbs.pc.WriteFile(gabby::fuzz::kCtlPath, gabby::fuzz::Bytes(data, size));
  bbs.pc.Key(2500, " ");
  bbs.ScriptChat(3000);
  bbs.Run({"-U"}, 60'000);
  return 0;
}
