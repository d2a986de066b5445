// A program beside the session: started directly (no shell sees its
// arguments), its output appended to a file, and ended after its bound. The
// door never waits for it: a watcher process of its own, not a child of the
// door, waits for it and ends it when it hangs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/linux_platform.h"

extern char** environ;

namespace gabby {

namespace {

// How long a program that was asked to end may take before it is killed.
constexpr int kEndGraceMs = 2000;

std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The door's environment with the program's own entries over it.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& added) {
  std::vector<std::string> merged;
  auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& mine : added) replaced = replaced || name(mine) == name(entry);
    if (!replaced) merged.push_back(entry);
  }
  merged.insert(merged.end(), added.begin(), added.end());
  return merged;
}

// Waits up to ms for the process behind pidfd to end; true when it did.
bool EndsWithin(int pidfd, int ms) {
  pollfd gone{pidfd, POLLIN, 0};
  int ready;
  while ((ready = poll(&gone, 1, ms)) < 0 && errno == EINTR) {
  }
  return ready > 0;
}

// The watcher: starts the program in a process group of its own, says on
// report whether it started (0 or the errno), waits for it up to the bound
// and ends the group when it is still there.
[[noreturn]] void Watch(std::vector<std::string> arguments, std::vector<std::string> environment,
                        int outputFd, int report, uint32_t limitMs) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files, outputFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, outputFd, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  const int started = posix_spawnp(&child, arguments[0].c_str(), &files, &attributes,
                                   Pointers(arguments).data(), Pointers(environment).data());
  [[maybe_unused]] ssize_t n = write(report, &started, sizeof started);
  close(report);
  close(outputFd);
  if (started != 0) _exit(1);
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (pidfd >= 0 && !EndsWithin(pidfd, static_cast<int>(limitMs))) {
    kill(-child, SIGTERM);
    if (!EndsWithin(pidfd, kEndGraceMs)) kill(-child, SIGKILL);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  _exit(0);
}

// The program's output file, opened as the door opens its own files: only
// a regular file, never waiting for a named pipe's reader; else /dev/null.
// An error the door's file operations left pending stays pending.
struct Output {
  int fd = -1;
  bool doorsFile = false;
};

Output OpenOutput(DosFiles& files, const std::string& dosPath) {
  const uint16_t earlier = files.TakeIoResult();
  const FileHandle file = files.Open(dosPath, FileAccess::kAppendOrCreate);
  files.TakeIoResult();
  files.PutBackIoResult(earlier);
  if (file != kNoFile) return {file, true};
  return {open("/dev/null", O_WRONLY | O_CLOEXEC), false};
}

void CloseOutput(DosFiles& files, const Output& output) {
  if (!output.doorsFile) {
    close(output.fd);
    return;
  }
  const uint16_t earlier = files.TakeIoResult();
  files.Close(output.fd);
  files.TakeIoResult();
  files.PutBackIoResult(earlier);
}

}  // namespace

std::string LinuxPlatform::StartSideProgram(const SideProgram& program) {
  if (program.arguments.empty() || program.arguments[0].empty()) return "no program named";
  const Output output = OpenOutput(files_, program.outputPath);
  const int outputFd = output.fd;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    CloseOutput(files_, output);
    return std::strerror(errno);
  }
  std::vector<std::string> arguments = program.arguments;
  std::vector<std::string> environment = MergedEnvironment(program.environment);
  const pid_t middle = fork();
  if (middle == 0) {
    // The watcher is nobody's child but init's: the door reaps only this
    // short-lived middle process. Nothing of the door's stays open in it
    // (the caller's line above all) but its own two descriptors.
    setsid();
    if (fork() != 0) _exit(0);
    // The door's handlers write to the door's wake-up pipe, which is not
    // the watcher's.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGWINCH, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
      signal(sig, SIG_DFL);
    }
    const int keepOutput = fcntl(outputFd, F_DUPFD, 100);
    const int keepReport = fcntl(report[1], F_DUPFD, 101);
    const int null = open("/dev/null", O_RDWR);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) dup2(null, fd);
    dup2(keepOutput, 3);
    dup2(keepReport, 4);
    fcntl(3, F_SETFD, FD_CLOEXEC);
    fcntl(4, F_SETFD, FD_CLOEXEC);
    close_range(5, ~0U, 0);
    Watch(std::move(arguments), std::move(environment), 3, 4, program.limitMs);
  }
  close(report[1]);
  CloseOutput(files_, output);
  int status = 0;
  if (middle > 0) {
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // The program's start is a moment; should the watcher never say, the
  // page goes on regardless.
  int started = middle > 0 ? ECHILD : errno;
  pollfd said{report[0], POLLIN, 0};
  if (middle > 0 && poll(&said, 1, 2000) > 0 &&
      read(report[0], &started, sizeof started) != static_cast<ssize_t>(sizeof started)) {
    started = ECHILD;
  }
  close(report[0]);
  if (started == 0) return {};
  return program.arguments[0] + ": " + std::strerror(started);
}

}  // namespace gabby
