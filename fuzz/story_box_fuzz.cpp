// The StoryBox: the sysop plays the story file in a chat; the caller's key
// asks whether to halt it, and the caller goes on listening.
#include "fuzz/bbs_on_sim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gabby::fuzz::FuzzBbs bbs;
  std::vector<std::string> ctl = gabby::fuzz::ConfigurationLines();
  ctl.push_back("STORYBOX=C:\\GABBY\\STORY.TXT");
  bbs.pc.WriteFile(gabby::fuzz::kCtlPath, gabby::fuzz::DosText(ctl));
  bbs.pc.WriteFile("C:\\GABBY\\STORY.TXT", gabby::fuzz::Bytes(data, size));
  bbs.pc.ExtendedKey(1000, gabby::keys::kScanAltS);
  bbs.pc.CallerTypes(1300, "xn", 1000);
  bbs.pc.Type(60'000, "ok", 100);
  bbs.pc.ExtendedKey(61'000, gabby::keys::kScanAltX);
  bbs.Run({"-S"}, 120'000);
  return 0;
}
