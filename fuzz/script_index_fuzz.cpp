// GABBY.DAT, the script index: the page reads it for the function-key legend,
// which the sysop shows for every row of keys before answering.
#include "fuzz/bbs_on_sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gabby::fuzz::FuzzBbs bbs;
  bbs.pc.WriteFile("C:\\GABBY\\GABBY.DAT", gabby::fuzz::Bytes(data, size));
  bbs.pc.Key(200, "h");
  bbs.pc.Key(2000, "H");
  bbs.pc.Key(4000, "\b");
  bbs.pc.ExtendedKey(6000, gabby::keys::kScanAltH);
  bbs.pc.Key(9000, " ");
  bbs.ScriptChat(9500);
  bbs.Run({"-U"}, 60'000);
  return 0;
}
