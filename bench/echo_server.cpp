// The reference for a caller's echo: a minimal server on a loopback port that
// sends back what its one client sends, a backspace as backspace, space,
// backspace (as a chat takes a character back). Usage: echo_server PORT
#include "bench_support.h"

using namespace gabby::bench;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = AcceptOne(std::atoi(argv[1]));
  if (fd < 0) return 1;
  char buf[65536];
  ssize_t n;
  std::string out;
  while ((n = read(fd, buf, sizeof buf)) > 0) {
    out.clear();
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '\b') {
        out += "\b \b";
      } else {
        out += buf[i];
      }
    }
    if (!WriteAll(fd, out.data(), out.size())) break;
  }
  close(fd);
  return 0;
}
