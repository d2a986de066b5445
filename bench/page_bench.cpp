// A whole unanswered page (ten rounds, about 16 s) of the real program, its
// console on a pty whose other end this benchmark reads as the sysop's
// terminal, measured in the same run against a process that only sleeps as
// long:
//   - the CPU the page used, against the sleeping process's;
//   - the bytes written to the sysop's terminal per glow step (median and
//     p99 of the redraws), against one redraw of the whole screen.
// It reports; it asserts nothing.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "live/live_support.h"

using namespace gabby::bench;
using namespace gabby::live;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 2;
// A burst of output ends when the terminal stays quiet this long; the glow
// steps come 110 ms apart.
constexpr auto kBurstGap = std::chrono::milliseconds(40);

struct PageRun {
  double cpuSeconds = 0;
  double wallSeconds = 0;
  int exitCode = -1;
  std::vector<std::size_t> bursts;  // bytes of each redraw, in order
};

PageRun RunPage(const DemoSystem& demo) {
  PageRun run;
  std::string console;
  const int master = OpenConsolePty(console);

  const auto start = Clock::now();
  const pid_t pid = Spawn({GABBY_BINARY, "-u", "-t"},
                          {"GABBY_DRIVE_C=" + demo.Dir(), "GABBY=C:\\GABBY", "GABBY_LINE=null",
                           "GABBY_CONSOLE=" + console, "TERM=xterm-256color"});
  std::size_t burst = 0;
  auto last = Clock::now();
  int status = 0;
  rusage usage{};
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      char buf[65536];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        if (burst > 0 && Clock::now() - last > kBurstGap) {
          run.bursts.push_back(burst);
          burst = 0;
        }
        burst += static_cast<std::size_t>(n);
        last = Clock::now();
      }
    }
    if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
  }
  if (burst > 0) run.bursts.push_back(burst);
  run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.cpuSeconds = CpuSeconds(usage);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  close(master);
  return run;
}

}  // namespace

int main() {
  DemoSystem demo;
  if (!demo.Made()) {
    std::fprintf(stderr, "page_bench: the demo system could not be made\n");
    return 1;
  }
  // No HOUR line: nobody answers and no script is due, so ten whole rounds.
  Shell("sed -i '/^HOUR/d' " + Quote(demo.Dir() + "/GABBY/GABBY.CTL"));

  std::vector<std::size_t> steps;
  std::size_t fullScreen = 0;
  std::printf("%-28s %10s %10s %10s\n", "run", "wall s", "CPU s", "CPU %");
  for (int i = 0; i < kRuns; ++i) {
    const PageRun page = RunPage(demo);
    const double sleeping = SleepingCpu(page.wallSeconds);
    std::printf("%-28s %10.2f %10.3f %9.2f%%  exit %d\n", "unanswered page", page.wallSeconds,
                page.cpuSeconds, 100 * page.cpuSeconds / page.wallSeconds, page.exitCode);
    std::printf("%-28s %10.2f %10.3f %9.2f%%\n", "sleeping process (reference)", page.wallSeconds,
                sleeping, 100 * sleeping / page.wallSeconds);
    // The first burst draws the whole page screen; the last ones the closing
    // lines and the restored terminal. The rest are the glow steps.
    if (page.bursts.size() > 3) {
      fullScreen = std::max(fullScreen, page.bursts.front());
      steps.insert(steps.end(), page.bursts.begin() + 1, page.bursts.end() - 2);
    }
  }
  std::printf("\nbytes to the sysop's terminal per redraw during the rounds (%zu redraws)\n",
              steps.size());
  std::printf("  median %zu, p99 %zu; the first full page screen: %zu\n", Percentile(steps, 0.5),
              Percentile(steps, 0.99), fullScreen);
  return 0;
}
