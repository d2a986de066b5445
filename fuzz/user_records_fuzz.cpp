// The user records: the bytes are both the last-user file (the caller on
// line) and the user file (the sysop is its first record). A sysop's chat
// shows them in the caller's panel and the chat header.
#include "fuzz/bbs_on_sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gabby::fuzz::FuzzBbs bbs;
  bbs.pc.WriteFile(gabby::fuzz::kLastUserPath, gabby::fuzz::Bytes(data, size));
  bbs.pc.WriteFile(gabby::fuzz::kUserFilePath, gabby::fuzz::Bytes(data, size));
  bbs.ScriptChat(300);
  bbs.Run({"-S"}, 60'000);
  return 0;
}
