// GabbyHelp: builds GABBY.DAT, the index of the co-sysop scripts.
#include <stdlib.h>

#include <cstdio>
#include <string_view>

#include "gabbyhelp/script_index_builder.h"
#include "platform/linux/linux_platform.h"

namespace {

constexpr const char* kUsage =
    "usage: gabbyhelp [-L<language>] [--check | -K [SCRIPT...]]\n"
    "Lists the co-sysop scripts COSYS<language><slot>.GAB of the directory named by GABBY\n"
    "with their [GABNAME] titles and writes GABBY.DAT, the legend of the page's function keys.\n"
    "  -L<language>  the scripts of that language instead of the sysop's own\n"
    "  --check, -K   then reads each script (or each SCRIPT named) as the co-sysop would and\n"
    "                prints NAME:LINE: what would happen and what to write instead, and how\n"
    "                long it types; exit code 1 when a caller would meet a problem\n";

bool AsksForUsage(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h" || a == "-?" || a == "/?") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForUsage(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Before anything is opened: nothing may get a standard stream's number.
  gabby::MakeStandardStreamsValid();
  // A command-line tool: the listing and why it stops go to standard output,
  // where a sysop's script or terminal reads them, unless a console is named.
  setenv("GABBY_CONSOLE", "none", 0);
  static gabby::LinuxPlatform platform(argc, argv);
  gabby::SetPlatform(&platform);
  gabby::BuildScriptIndex();
}
