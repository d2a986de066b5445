#include "platform/linux/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/signals.h"

extern char** environ;

namespace gabby {

namespace {

// Closes every descriptor from 3 up but the kept ones.
void CloseAllBut(std::span<const int> keep) {
  unsigned from = STDERR_FILENO + 1;
  for (;;) {
    unsigned next = ~0U;  // the lowest kept one from `from` on
    for (int fd : keep) {
      if (fd >= 0 && static_cast<unsigned>(fd) >= from && static_cast<unsigned>(fd) < next) {
        next = static_cast<unsigned>(fd);
      }
    }
    if (next == ~0U) {
      close_range(from, ~0U, 0);
      return;
    }
    if (next > from) close_range(from, next - 1, 0);
    from = next + 1;
  }
}

void JoinGroup(ChildGroup group, int terminalFd) {
  switch (group) {
    case ChildGroup::kDoors: return;
    case ChildGroup::kOwn: setpgid(0, 0); return;
    case ChildGroup::kOnTerminal:
      if (tcgetpgrp(terminalFd) < 0 && setsid() >= 0) ioctl(terminalFd, TIOCSCTTY, 0);
      return;
  }
}

// The errno the child sent, 0 when the pipe closed on a successful exec.
int ReadStartError(int pipeFd) {
  int error = 0;
  ssize_t n;
  while ((n = read(pipeFd, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

std::vector<char*> ExecPointers(const std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

pid_t ForkChild() {
  // Signals wait, blocked, until the child has its defaults back: one that
  // came between the fork and that would run the door's handler in it.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
  const pid_t pid = fork();
  if (pid == 0) {
    RestoreDefaultSignals();
    return pid;
  }
  const int forkError = errno;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = forkError;
  return pid;
}

void KeepOnlyDescriptors(int input, int output, int error, std::span<int> keep) {
  for (int& fd : keep) {
    if (fd >= 0 && fd <= STDERR_FILENO) fd = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  // Each stream's descriptor is lifted above the standard numbers first:
  // one given as another stream's number would be gone once that is set.
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int given[] = {input, output, error};
  int lifted[3];
  for (int i = 0; i < 3; ++i) {
    lifted[i] = fcntl(given[i] >= 0 ? given[i] : null, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  }
  // A stream that cannot be set is closed rather than left as the door's.
  for (int i = 0; i < 3; ++i) {
    if (lifted[i] < 0 || dup2(lifted[i], i) < 0) close(i);
  }
  CloseAllBut(keep);
}

StartedChild StartChild(const ChildProgram& program) {
  StartedChild started;
  const std::vector<char*> argv = ExecPointers(program.arguments);
  const std::vector<char*> envp =
      program.environment ? ExecPointers(*program.environment) : std::vector<char*>{};
  int failure[2];
  if (argv.size() < 2) {
    started.failed = StartedChild::Step::kExec;
    started.error = ENOENT;
    return started;
  }
  if (pipe2(failure, O_CLOEXEC) != 0) {
    started.failed = StartedChild::Step::kPipe;
    started.error = errno;
    return started;
  }
  started.pid = ForkChild();
  if (started.pid == 0) {
    JoinGroup(program.group, program.input);
    int keep[] = {failure[1]};
    KeepOnlyDescriptors(program.input, program.output, program.error, keep);
    execvpe(argv[0], argv.data(), program.environment ? envp.data() : environ);
    // The pipe closes by itself when the program starts; this is the news
    // that it did not.
    const int error = errno;
    [[maybe_unused]] ssize_t n = write(keep[0], &error, sizeof error);
    _exit(127);
  }
  const int forkError = errno;
  close(failure[1]);
  if (started.pid < 0) {
    close(failure[0]);
    started.failed = StartedChild::Step::kFork;
    started.error = forkError;
    return started;
  }
  started.error = ReadStartError(failure[0]);
  close(failure[0]);
  if (started.error != 0) {
    while (waitpid(started.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    started.failed = StartedChild::Step::kExec;
    started.pid = -1;
  }
  return started;
}

}  // namespace gabby
