// A minute of the automatic co-sysop typing to a telnet caller, the real
// program on loopback with its console on a pty (the sysop presses F9 at the
// page), measured in the same run against a process that only sleeps as
// long:
//   - the CPU the co-sysop run used, against the sleeping process's;
//   - what the caller got: characters received, and the gaps between them
//     (median and p99), which are the script's typing pauses.
// The script types at the default speed with long [DELAY] pauses between
// its lines. It reports; it asserts nothing.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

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
constexpr const char* kF9 = "\x1b[20~";

// About a minute at TYPESPEED=400: three sentences, each followed by ten
// quiet seconds.
std::string BenchScript() {
  std::string script = "[COSYSOPNAME]Bench the Co-Sysop\r\n";
  for (int i = 0; i < 3; ++i) {
    script += "The sysop is not here, but I can keep you company a while.[DELAY][10000]\r\n";
  }
  return script;
}

struct CoSysopRun {
  double cpuSeconds = 0;
  double wallSeconds = 0;
  int exitCode = -1;
  std::size_t letters = 0;
  std::vector<double> gapsMs;  // between the letters the caller received
};

CoSysopRun RunCoSysop(const DemoSystem& demo) {
  CoSysopRun run;
  std::string console;
  const int master = OpenConsolePty(console);
  const int port = FreePort();
  const auto start = Clock::now();
  const pid_t pid =
      Spawn({GABBY_BINARY, "-u"}, {"GABBY_DRIVE_C=" + demo.Dir(), "GABBY=C:\\GABBY",
                                   "GABBY_LINE=listen:" + std::to_string(port),
                                   "GABBY_CONSOLE=" + console, "TERM=xterm-256color"});
  const int caller = ConnectLoopback(port);
  bool kicked = false;
  bool typing = false;  // between the script's first letter and the banner
  auto lastLetter = Clock::now();
  int status = 0;
  rusage usage{};
  for (;;) {
    pollfd p[2] = {{master, POLLIN, 0}, {caller, POLLIN, 0}};
    if (poll(p, 2, 20) > 0) {
      char buf[65536];
      if (p[0].revents & POLLIN) {
        // The page is up once the console draws: the sysop sends the co-sysop.
        if (read(master, buf, sizeof buf) > 0 && !kicked) {
          kicked = write(master, kF9, std::strlen(kF9)) > 0;
        }
      }
      if (p[1].revents & POLLIN) {
        const ssize_t n = read(caller, buf, sizeof buf);
        for (ssize_t i = 0; i < n; ++i) {
          if (buf[i] == 'T') typing = true;   // the script's first letter
          if (buf[i] == '*') typing = false;  // the closing banner
          if (!typing || buf[i] < 'a' || buf[i] > 'z') continue;
          const auto now = Clock::now();
          if (run.letters > 0) {
            run.gapsMs.push_back(
                std::chrono::duration<double, std::milli>(now - lastLetter).count());
          }
          lastLetter = now;
          ++run.letters;
        }
      }
    }
    if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
  }
  run.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.cpuSeconds = CpuSeconds(usage);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (caller >= 0) close(caller);
  close(master);
  return run;
}

}  // namespace

int main() {
  DemoSystem demo;
  if (!demo.Made()) {
    std::fprintf(stderr, "cosysop_bench: the demo system could not be made\n");
    return 1;
  }
  Shell("sed -i '/^HOUR/d' " + Quote(demo.Dir() + "/GABBY/GABBY.CTL"));
  std::FILE* script = std::fopen((demo.Dir() + "/GABBY/COSYS109.GAB").c_str(), "wb");
  if (!script) return 1;
  const std::string text = BenchScript();
  std::fwrite(text.data(), 1, text.size(), script);
  std::fclose(script);

  std::vector<double> gaps;
  std::printf("%-28s %10s %10s %10s\n", "run", "wall s", "CPU s", "CPU %");
  for (int i = 0; i < kRuns; ++i) {
    const CoSysopRun run = RunCoSysop(demo);
    const double sleeping = SleepingCpu(run.wallSeconds);
    std::printf("%-28s %10.2f %10.3f %9.2f%%  exit %d, %zu letters\n", "co-sysop typing",
                run.wallSeconds, run.cpuSeconds, 100 * run.cpuSeconds / run.wallSeconds,
                run.exitCode, run.letters);
    std::printf("%-28s %10.2f %10.3f %9.2f%%\n", "sleeping process (reference)", run.wallSeconds,
                sleeping, 100 * sleeping / run.wallSeconds);
    gaps.insert(gaps.end(), run.gapsMs.begin(), run.gapsMs.end());
  }
  std::printf("\nms between the letters the caller received (%zu gaps, pauses included)\n",
              gaps.size());
  std::printf("  median %.0f, p99 %.0f\n", Percentile(gaps, 0.5), Percentile(gaps, 0.99));
  return 0;
}
