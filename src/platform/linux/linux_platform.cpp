#include "platform/linux/linux_platform.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

extern char** environ;

namespace gabby {

LinuxPlatform::LinuxPlatform(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
  files_.MapDrivesFromEnvironment();
}

bool LinuxPlatform::KeyAvailable() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

uint8_t LinuxPlatform::ReadKey() {
  unsigned char c = 0;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n == 0 || errno != EINTR) ExitProcess(0);  // no keyboard left
  }
}

void LinuxPlatform::FlushTypeAhead() {
  while (KeyAvailable()) {
    unsigned char c;
    if (read(STDIN_FILENO, &c, 1) <= 0) break;
  }
}

static std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

DosDate LinuxPlatform::Date() {
  std::tm tm = LocalNow();
  DosDate d;
  d.year = static_cast<uint16_t>(tm.tm_year + 1900);
  d.month = static_cast<uint8_t>(tm.tm_mon + 1);
  d.day = static_cast<uint8_t>(tm.tm_mday);
  d.dayOfWeek = static_cast<uint8_t>(tm.tm_wday);
  return d;
}

DosTime LinuxPlatform::Time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  DosTime t;
  t.hour = static_cast<uint8_t>(tm.tm_hour);
  t.minute = static_cast<uint8_t>(tm.tm_min);
  t.second = static_cast<uint8_t>(tm.tm_sec);
  t.hundredths = static_cast<uint8_t>(ts.tv_nsec / 10000000);
  return t;
}

void LinuxPlatform::PauseMs(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint64_t LinuxPlatform::MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

std::optional<std::string> LinuxPlatform::GetEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::vector<std::string> LinuxPlatform::Environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

int LinuxPlatform::RunCommandProcessor(const std::string& program,
                                       const std::vector<std::string>& environment) {
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Prints the console's rows down to the cursor, so what the program showed
// stays readable in the terminal after it ends.
void LinuxPlatform::PrintScreen() {
  int last = console.CursorRow();
  for (int row = last + 1; row <= TextScreen::kRows; ++row) {
    if (console.RowText(row).find_first_not_of(' ') != std::string::npos) last = row;
  }
  for (int row = 1; row <= last; ++row) {
    std::string text = console.RowText(row);
    text.erase(text.find_last_not_of(' ') + 1);
    for (char& c : text) {
      unsigned char u = static_cast<unsigned char>(c);
      if (u < 32 || u >= 127) c = '?';
    }
    std::printf("%s\n", text.c_str());
  }
  std::fflush(stdout);
}

void LinuxPlatform::EndProcess(int code) {
  PrintScreen();
  std::exit(code);
}

void LinuxPlatform::SeedRandomFromTime() {
  random_.seed(static_cast<uint32_t>(MonotonicMs() ^ static_cast<uint64_t>(std::time(nullptr))));
}

uint32_t LinuxPlatform::Random(uint32_t n) {
  if (n == 0) return 0;
  return std::uniform_int_distribution<uint32_t>(0, n - 1)(random_);
}

void LinuxPlatform::WaitForInput(uint32_t timeoutMs) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  poll(&p, 1, static_cast<int>(timeoutMs));
}

}  // namespace gabby
