// What the benchmarks of the real program share: starting a process with
// its output gone, its CPU time, a sleeping process as the reference, the
// console's pty, and percentiles of the figures.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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
inline int OpenConsolePty(std::string& name) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ioctl(master, TIOCSWINSZ, &size);
  name = ptsname(master);
  return master;
}

template <typename T>
T Percentile(std::vector<T> values, double p) {
  if (values.empty()) return T{};
  std::sort(values.begin(), values.end());
  const std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

}  // namespace gabby::bench
