// The speaker. On a Linux virtual console the PC's tone is the console's
// own (KIOCSOUND takes the timer's divisor); any other terminal has only its
// bell, rung once as a tone starts.
#include "platform/linux/linux_platform.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

namespace gabby {

void LinuxPlatform::ToneOn(uint16_t hertz) {
  if (hasConsole_ && terminal_.IsVirtualConsole() && hertz > 0) {
    ioctl(terminal_.OutputFd(), KIOCSOUND, 1193180 / hertz);
  } else if (hasConsole_ && !toneOn_) {
    terminal_.Bell();  // a terminal has no speaker: one bell when a tone starts
  }
  toneOn_ = true;
}

void LinuxPlatform::ToneOff() {
  if (hasConsole_ && terminal_.IsVirtualConsole()) ioctl(terminal_.OutputFd(), KIOCSOUND, 0);
  toneOn_ = false;
}

}  // namespace gabby
