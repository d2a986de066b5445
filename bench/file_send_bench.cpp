// The ASCII file send of a real GABBY session: a 1 MB text file to a telnet
// caller on loopback, against writing the same bytes straight to a loopback
// socket, in the same run. Both are timed at the receiving end, from the
// file's first byte to its last, so the sysop's keys (sent through tmux) are
// not in the figure. It reports; it asserts nothing.
#include <poll.h>

#include <cstdio>
#include <thread>

#include "bench_support.h"
#include "live/live_support.h"

using namespace gabby::live;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kLastLine = "END OF THE FILE\r\n";

// 1 MB of 80-byte lines, the last one marked.
std::string Payload() {
  const std::string line = std::string(78, 'x') + "\r\n";
  std::string data;
  while (data.size() + line.size() < (1u << 20)) data += line;
  return data + kLastLine;
}

struct Arrival {
  double seconds = -1;  // from the first byte of the file to its last
  bool whole = false;
};

// Reads until the file's last line came; the clock starts when the file's
// first line shows among what arrived.
Arrival Receive(int fd, const std::string& data, std::string& seen) {
  const std::string first = data.substr(0, 80);
  Clock::time_point start{};
  bool started = false;
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    if (!started && seen.find(first) != std::string::npos) {
      start = Clock::now();
      started = true;
    }
    if (started && seen.find(kLastLine) != std::string::npos) {
      Arrival a;
      a.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      a.whole = seen.find(data) != std::string::npos;
      return a;
    }
  }
  return {};
}

// The reference: one write loop to a loopback TCP socket.
Arrival Direct(const std::string& data) {
  const int port = FreePort();
  std::thread server([&] {
    const int fd = gabby::bench::AcceptOne(port);
    if (fd < 0) return;
    gabby::bench::WriteAll(fd, data.data(), data.size());
    close(fd);
  });
  const int fd = ConnectLoopback(port);
  std::string seen;
  const Arrival a = Receive(fd, data, seen);
  close(fd);
  server.join();
  return a;
}

Arrival ThroughGabby(const std::string& data, int& status) {
  DemoSystem demo;
  Tmux tmux;
  const std::string path = demo.Dir() + "/BIG.TXT";
  std::ofstream(path, std::ios::binary) << data;
  const int port = FreePort();
  StartSysop(tmux, demo, "listen:" + std::to_string(port));
  const int caller = ConnectLoopback(port);
  std::string seen;
  Arrival a;
  if (caller >= 0 && tmux.WaitFor("sysop", "S)toryBox")) {
    tmux.Keys("sysop", "M-f");
    tmux.WaitFor("sysop", "S)hell");
    tmux.Keys("sysop", "M-d");
    tmux.WaitFor("sysop", "Enter the DOWNLoad-Filename:");
    tmux.Type("sysop", path);
    tmux.Keys("sysop", "Enter");
    a = Receive(caller, data, seen);
    tmux.Keys("sysop", "M-x");
  }
  WaitUntil([&] { return demo.ExitStatus() >= 0; });
  status = demo.ExitStatus();
  if (caller >= 0) close(caller);
  return a;
}

}  // namespace

int main() {
  const std::string data = Payload();
  int status = -1;
  const Arrival gabby = ThroughGabby(data, status);
  const Arrival direct = Direct(data);
  if (gabby.seconds < 0 || direct.seconds < 0) {
    std::fprintf(stderr, "file_send_bench: the file did not arrive (GABBY exit status %d)\n",
                 status);
    return 1;
  }
  std::printf(
      "1 MB file send to a telnet caller: GABBY %.1f ms%s, straight to a socket %.1f ms: %.1fx\n",
      gabby.seconds * 1000, gabby.whole ? "" : " (NOT WHOLE)", direct.seconds * 1000,
      gabby.seconds / direct.seconds);
  return 0;
}
