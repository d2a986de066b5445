// The reference for a sysop's paste: a plain relay that copies what is typed
// on a terminal to the one client of a loopback port, byte for byte.
// Usage: tty_relay TERMINAL PORT
#include "bench_support.h"

using namespace gabby::bench;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int tty = open(argv[1], O_RDWR | O_NOCTTY);
  if (tty < 0) return 1;
  termios mode{};
  tcgetattr(tty, &mode);
  cfmakeraw(&mode);
  tcsetattr(tty, TCSANOW, &mode);
  const int fd = AcceptOne(std::atoi(argv[2]));
  if (fd < 0) return 1;
  char buf[65536];
  ssize_t n;
  while ((n = read(tty, buf, sizeof buf)) > 0) {
    if (!WriteAll(fd, buf, static_cast<std::size_t>(n))) break;
  }
  close(fd);
  return 0;
}
