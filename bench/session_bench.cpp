// A real GABBY session on a loopback telnet line, measured against a
// reference in the same run:
//   - CPU while the chat sits idle for 10 s (goal: under 1% of a core),
//     against a process that only sleeps;
//   - keystroke echo round trip (goal: within 2x of a minimal echo server);
//   - resident memory of the session (goal: under 8 MB), against a process
//     that only sleeps.
// It reports; it asserts nothing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "live/live_support.h"

using namespace gabby::live;
using gabby::bench::Spawn;
using Clock = std::chrono::steady_clock;

namespace {

// utime + stime of a process, in seconds.
double CpuSeconds(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  std::istringstream in(stat.substr(close + 2));
  std::string field;
  unsigned long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::stoul(field);
    if (i == 15) stime = std::stoul(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long RssKb(pid_t pid) {
  const std::string status = ReadText("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}

// Reads until the text arrived or the deadline passed.
bool ReadUntil(int fd, const std::string& text, std::string& seen,
               std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
  const auto end = Clock::now() + deadline;
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// Median round trip of one byte and its echo, in microseconds.
double EchoMicros(int fd, int rounds) {
  std::vector<double> times;
  std::string seen;
  for (int i = 0; i < rounds; ++i) {
    seen.clear();
    const auto start = Clock::now();
    if (write(fd, "a", 1) != 1 || !ReadUntil(fd, "a", seen)) return -1;
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    seen.clear();
    // Take the character back, so the chat line never grows.
    if (write(fd, "\b", 1) != 1 || !ReadUntil(fd, "\b \b", seen)) return -1;
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The reference: a server that only echoes on a loopback socket.
double ReferenceEchoMicros(int rounds) {
  const int port = FreePort();
  std::atomic<bool> ready{false};
  std::thread server([&] {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener, 1);
    ready = true;
    const int fd = accept(listener, nullptr, nullptr);
    char buf[256];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
      if (buf[0] == '\b') {
        [[maybe_unused]] ssize_t w = write(fd, "\b \b", 3);
      } else {
        [[maybe_unused]] ssize_t w = write(fd, buf, static_cast<std::size_t>(n));
      }
    }
    close(fd);
    close(listener);
  });
  while (!ready) std::this_thread::yield();
  const int fd = ConnectLoopback(port);
  const double micros = EchoMicros(fd, rounds);
  close(fd);
  server.join();
  return micros;
}

}  // namespace

int main() {
  DemoSystem demo;
  const int port = FreePort();
  const pid_t gabby = Spawn({GABBY_BINARY, "-s"},
                            {"GABBY_DRIVE_C=" + demo.Dir(), "GABBY=C:\\GABBY",
                             "GABBY_LINE=listen:" + std::to_string(port), "GABBY_CONSOLE=none"},
                            false);
  const int caller = ConnectLoopback(port);
  std::string seen;
  if (caller < 0 || !ReadUntil(caller, "SysOp: ", seen)) {
    std::fprintf(stderr, "session_bench: GABBY did not answer on port %d\n", port);
    kill(gabby, SIGKILL);
    return 1;
  }
  // Let the start-up settle before measuring.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const pid_t sleeper = Spawn({"/bin/sleep", "30"}, {}, false);
  const double gabbyStart = CpuSeconds(gabby);
  const double sleeperStart = CpuSeconds(sleeper);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const double gabbyIdle = (CpuSeconds(gabby) - gabbyStart) / 10.0 * 100.0;
  const double sleeperIdle = (CpuSeconds(sleeper) - sleeperStart) / 10.0 * 100.0;
  const long gabbyRss = RssKb(gabby);
  const long sleeperRss = RssKb(sleeper);

  constexpr int kRounds = 300;
  const double gabbyEcho = EchoMicros(caller, kRounds);
  const double referenceEcho = ReferenceEchoMicros(kRounds);

  close(caller);
  int status = 0;
  waitpid(gabby, &status, 0);
  kill(sleeper, SIGKILL);
  waitpid(sleeper, nullptr, 0);

  std::printf(
      "idle chat CPU over 10 s:   GABBY %.2f%% of a core, sleeping process %.2f%% (goal < 1%%)\n",
      gabbyIdle, sleeperIdle);
  std::printf(
      "keystroke echo (median):  GABBY %.0f us, minimal echo server %.0f us: %.2fx (goal <= 2x)\n",
      gabbyEcho, referenceEcho, gabbyEcho / referenceEcho);
  std::printf("resident memory:          GABBY %ld kB, sleeping process %ld kB (goal < 8192 kB)\n",
              gabbyRss, sleeperRss);
  std::printf("session exit status after the caller hung up: %d\n",
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
