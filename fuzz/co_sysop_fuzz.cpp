// A co-sysop script: the caller yells, the sysop hands the caller to
// COSYS101.GAB with F1, and the script runs to its end (or for three minutes
// on the virtual clock) while the caller answers now and then.
#include "fuzz/bbs_on_sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gabby::fuzz::FuzzBbs bbs;
  bbs.pc.WriteFile("C:\\GABBY\\COSYS101.GAB", gabby::fuzz::Bytes(data, size));
  bbs.pc.ExtendedKey(100, gabby::keys::ScanF(1));
  uint64_t at = 5000;
  for (const char* answer : {"yes\r", "no\r", "maybe\r", "y\r"}) {
    at = bbs.pc.CallerTypes(at, answer, 150) + 20'000;
  }
  bbs.Run({"-U"}, 3 * 60'000);
  return 0;
}
