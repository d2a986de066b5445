// The host BBS's parameter file: a sysop's chat with the node's port, carrier
// mask, sysop name and user directory (and so the last-user file) from it.
#include "fuzz/bbs_on_sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gabby::fuzz::FuzzBbs bbs;
  bbs.pc.WriteFile(gabby::fuzz::kParameterPath, gabby::fuzz::Bytes(data, size));
  bbs.ScriptChat(300);
  bbs.Run({"-S"}, 60'000);
  return 0;
}
