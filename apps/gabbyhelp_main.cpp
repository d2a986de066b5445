// GabbyHelp: builds GABBY.DAT, the index of the co-sysop scripts.
#include <stdlib.h>

#include "gabbyhelp/script_index_builder.h"
#include "platform/linux/linux_platform.h"

int main(int argc, char** argv) {
  // Before anything is opened: nothing may get a standard stream's number.
  gabby::MakeStandardStreamsValid();
  // A command-line tool: the listing and why it stops go to standard output,
  // where a sysop's script or terminal reads them, unless a console is named.
  setenv("GABBY_CONSOLE", "none", 0);
  static gabby::LinuxPlatform platform(argc, argv);
  gabby::SetPlatform(&platform);
  gabby::BuildScriptIndex();
}
