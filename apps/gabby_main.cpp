// GABBY: the chat door a BBS starts when a caller yells for the sysop.
#include "platform/linux/linux_platform.h"
#include "session/startup.h"

int main(int argc, char** argv) {
  gabby::MakeStandardStreamsValid();
  static gabby::LinuxPlatform platform(argc, argv);
  gabby::SetPlatform(&platform);
  gabby::StartUp();
}
