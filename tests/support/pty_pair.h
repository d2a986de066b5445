// A pseudo-terminal pair for the tests: the master is the test's end (the
// caller's terminal, the modem, the sysop's terminal), the slave's path is
// what the program opens. The master is closed with the pair, or earlier
// to hang up.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace gabby::testing {

struct PtyPair {
  int master = -1;
  std::string slave;  // empty when no pair could be had
  // The test's own handle on the slave once OpenWatch() opened it: it shows
  // the settings the device is left with, and keeps the master from reading
  // as hung up while the program has the slave closed.
  int watch = -1;

  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
  }
  ~PtyPair() {
    if (watch >= 0) close(watch);
    CloseMaster();
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // The window size the slave reports, as a terminal emulator sets it.
  void Resize(int rows, int cols) const {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master, TIOCSWINSZ, &size);
  }
  // Reads of the master return at once with what there is.
  void NonBlocking() const { fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK); }

  bool OpenWatch() {
    if (watch < 0 && !slave.empty()) watch = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    return watch >= 0;
  }
  // The slave's settings as the watch sees them.
  termios Mode() const {
    termios mode{};
    tcgetattr(watch, &mode);
    return mode;
  }

  // Hands the master to a caller that closes it itself.
  int ReleaseMaster() {
    const int fd = master;
    master = -1;
    return fd;
  }
  void CloseMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
};

}  // namespace gabby::testing
