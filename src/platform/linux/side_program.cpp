// A program beside the session: started directly (no shell sees its
// arguments), its output appended to a file, and ended after its bound. The
// door never waits for it: a watcher process of its own, not a child of the
// door, waits for it and ends it when it hangs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/child_process.h"
#include "platform/linux/linux_platform.h"

extern char** environ;

namespace gabby {

namespace {

// How long a program that was asked to end may take before it is killed.
constexpr int kEndGraceMs = 2000;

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
[[noreturn]] void Watch(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment, int outputFd, int report,
                        uint32_t limitMs) {
  // The door may have given up listening for the report; the watch goes on.
  signal(SIGPIPE, SIG_IGN);
  ChildProgram program;
  program.arguments = arguments;
  program.environment = &environment;
  program.output = program.error = outputFd;
  program.group = ChildGroup::kOwn;
  const StartedChild child = StartChild(program);
  const int started = child.Running() ? 0 : child.error;
  [[maybe_unused]] ssize_t n = write(report, &started, sizeof started);
  close(report);
  close(outputFd);
  if (!child.Running()) _exit(1);
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child.pid, 0));
  if (pidfd >= 0 && !EndsWithin(pidfd, static_cast<int>(limitMs))) {
    kill(-child.pid, SIGTERM);
    if (!EndsWithin(pidfd, kEndGraceMs)) kill(-child.pid, SIGKILL);
  }
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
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
  const std::vector<std::string> environment = MergedEnvironment(program.environment);
  const pid_t middle = ForkChild();
  if (middle == 0) {
    // The watcher is nobody's child but init's: the door reaps only this
    // short-lived middle process. Nothing of the door's stays open in it
    // (the caller's line above all) but its own two descriptors.
    setsid();
    if (fork() != 0) _exit(0);
    int keep[] = {outputFd, report[1]};
    KeepOnlyDescriptors(-1, -1, -1, keep);
    Watch(program.arguments, environment, keep[0], keep[1], program.limitMs);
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
