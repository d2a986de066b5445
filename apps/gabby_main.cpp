// GABBY: the chat door a BBS starts when a caller yells for the sysop.
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/gabby_attach.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/tmux_console.h"
#include "session/startup.h"

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == gabby::kConsolePaneOption && argc == 3) {
    return gabby::KeepConsolePane(std::atoi(argv[2]));
  }
  if (first == "--attach")
    return gabby::AttachToConsole(std::vector<std::string>(argv + 2, argv + argc));
  gabby::MakeStandardStreamsValid();
  static gabby::LinuxPlatform platform(argc, argv);
  gabby::SetPlatform(&platform);
  gabby::StartUp();
}
