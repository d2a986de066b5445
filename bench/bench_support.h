// What the benchmarks of the real program share: starting and stopping a
// process with its output gone, its CPU time, wake-ups and memory, a
// sleeping process as the reference, the console's pty, a loopback server's
// one client, the text a terminal would show of a byte stream, and
// percentiles of the figures.
#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_pair.h"

namespace gabby::bench {

// Starts argv[0] with the environment entries added and its standard
// streams on /dev/null; in a session of its own unless told otherwise (the
// program then has no controlling terminal but the console it is given).
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   bool ownSession = true) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (ownSession) setsid();
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

inline double CpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The CPU of a process that only sleeps that long: the floor of any figure.
inline double SleepingCpu(double seconds) {
  const pid_t pid = Spawn({"/bin/sleep", std::to_string(seconds)}, {});
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return CpuSeconds(usage);
}

// A pty of 80 x 25 for the sysop's console; name gets the terminal's path.
// The master is the caller's to close.
inline int OpenConsolePty(std::string& name) {
  testing::PtyPair pty;
  pty.Resize(25, 80);
  name = pty.slave;
  return pty.ReleaseMaster();
}

// Holds the terminal end of a console pty open, so its master never reads
// as hung up while the program under test opens, closes or has not yet
// opened it.
inline int HoldTerminal(const std::string& name) { return open(name.c_str(), O_RDWR | O_NOCTTY); }

// Waits for a process the benchmark started to end, at most for the limit,
// then kills it. Returns its exit code, -1 when it had to be killed or did
// not end by itself.
inline int WaitExit(pid_t pid, std::chrono::milliseconds limit) {
  if (pid <= 0) return -1;
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// Ends a process the benchmark started: SIGTERM, then SIGKILL when it is
// still there after the grace period.
inline int Stop(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(3)) {
  if (pid <= 0) return -1;
  kill(pid, SIGTERM);
  return WaitExit(pid, grace);
}

inline std::string ProcText(pid_t pid, const std::string& file) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number after the "Name:" line of a /proc status-like text, or -1.
inline long ProcField(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
  }
  return -1;
}

inline std::vector<std::string> Threads(pid_t pid) {
  std::vector<std::string> tids;
  DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (!dir) return tids;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') tids.push_back(entry->d_name);
  }
  closedir(dir);
  return tids;
}

// Every time a thread of the process was switched off the CPU, voluntarily
// (it went to sleep) or not; an idle process's count grows only when it
// wakes up. -1 when the process is gone.
inline long ContextSwitches(pid_t pid) {
  long total = -1;
  for (const std::string& tid : Threads(pid)) {
    const std::string status = ProcText(pid, "task/" + tid + "/status");
    const long voluntary = ProcField(status, "voluntary_ctxt_switches");
    const long forced = ProcField(status, "nonvoluntary_ctxt_switches");
    if (voluntary < 0 || forced < 0) continue;
    total = std::max(total, 0L) + voluntary + forced;
  }
  return total;
}

// The CPU time of a running process's threads so far, in seconds, to the
// nanosecond the scheduler keeps; -1 when the process is gone.
inline double RunningCpuSeconds(pid_t pid) {
  double total = -1;
  for (const std::string& tid : Threads(pid)) {
    const std::string stat = ProcText(pid, "task/" + tid + "/schedstat");
    if (stat.empty()) continue;
    total = std::max(total, 0.0) + std::strtod(stat.c_str(), nullptr) / 1e9;
  }
  return total;
}

// The proportional set size: the process's share of the memory it maps,
// shared pages divided among their users. -1 when unknown.
inline long PssKb(pid_t pid) { return ProcField(ProcText(pid, "smaps_rollup"), "Pss"); }

inline bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Listens on the loopback port and takes its first client; -1 on failure.
// The client's socket sends without TCP's delay, as GABBY's socket lines
// do, so a reference is measured on the same terms as the program.
inline int AcceptOne(int port) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0) {
    close(listener);
    return -1;
  }
  const int fd = accept(listener, nullptr, nullptr);
  close(listener);
  if (fd >= 0) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// What a terminal shows of a caller's byte stream: telnet commands and
// escape sequences taken out, the rest kept.
struct ShownText {
  enum class State { kText, kIac, kIacOption, kIacSub, kIacSubIac, kEsc, kEscCharset, kCsi };
  State state = State::kText;
};

inline void FeedText(ShownText& shown, const char* data, std::size_t size, std::string& text) {
  using State = ShownText::State;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    switch (shown.state) {
      case State::kText:
        if (c == 0xff) {
          shown.state = State::kIac;
        } else if (c == 0x1b) {
          shown.state = State::kEsc;
        } else {
          text += static_cast<char>(c);
        }
        break;
      case State::kIac:
        if (c == 0xff) {
          text += static_cast<char>(c);
          shown.state = State::kText;
        } else if (c >= 251) {  // WILL, WONT, DO, DONT and their option
          shown.state = State::kIacOption;
        } else {
          shown.state = c == 250 ? State::kIacSub : State::kText;
        }
        break;
      case State::kIacOption: shown.state = State::kText; break;
      case State::kIacSub: shown.state = c == 0xff ? State::kIacSubIac : State::kIacSub; break;
      case State::kIacSubIac: shown.state = c == 240 ? State::kText : State::kIacSub; break;
      case State::kEsc:
        shown.state = c == '[' ? State::kCsi : c == '(' || c == ')' ? State::kEscCharset : State::kText;
        break;
      case State::kEscCharset: shown.state = State::kText; break;
      case State::kCsi: shown.state = c >= 0x40 && c <= 0x7e ? State::kText : State::kCsi; break;
    }
  }
}

template <typename T>
T Percentile(std::vector<T> values, double p) {
  if (values.empty()) return T{};
  std::sort(values.begin(), values.end());
  const std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

}  // namespace gabby::bench
