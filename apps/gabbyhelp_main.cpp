// GabbyHelp: builds GABBY.DAT, the index of the co-sysop scripts.
#include "gabbyhelp/script_index_builder.h"
#include "platform/linux/linux_platform.h"

int main(int argc, char** argv) {
  // Before anything is opened: nothing may get a standard stream's number.
  gabby::MakeStandardStreamsValid();
  static gabby::LinuxPlatform platform(argc, argv);
  gabby::SetPlatform(&platform);
  gabby::BuildScriptIndex();
}
