// A pseudo-terminal pair for the tests: the master is the test's end (the
// caller's terminal, the modem, the sysop's terminal), the slave's path is
// what the program opens. The master is closed with the pair, or earlier
// to hang up.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace gabby::testing {

struct PtyPair {
  int master = -1;
  std::string slave;  // empty when no pair could be had

  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
  }
  ~PtyPair() { CloseMaster(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  void CloseMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
};

}  // namespace gabby::testing
