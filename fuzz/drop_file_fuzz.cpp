// The drop files of BBS packages: the first byte picks the file's name (and
// so its format), the rest is its content. Each input is read by GABBY
// whole, as a sysop's chat with the caller's panel.
#include <array>

#include "fuzz/bbs_on_sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr std::array<const char*, 6> kNames = {
      "DOOR32.SYS", "door.sys", "CHAIN.TXT", "DORINFO1.DEF", "BBSDEV.DRP", "dorinfoa.def"};
  if (size == 0) return 0;
  const std::string path = std::string("C:\\NODE1\\") + kNames[data[0] % kNames.size()];
  gabby::fuzz::FuzzBbs bbs;
  bbs.pc.WriteFile(path, gabby::fuzz::Bytes(data + 1, size - 1));
  bbs.ScriptChat(300);
  bbs.Run({"-S", "-D" + path}, 60'000);
  return 0;
}
