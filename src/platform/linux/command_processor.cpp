// The command processor: the sysop's shell, or a program, run as a child
// on the sysop's terminal while the console is suspended.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/linux_platform.h"

namespace gabby {

namespace {

// The program asked for, else the user's shell, else the system's.
std::string ChooseShell(Platform& platform, const std::string& program) {
  std::string shell = program;
  if (shell.empty()) shell = platform.GetEnv("SHELL").value_or("");
  if (shell.empty()) shell = "/bin/sh";
  return shell;
}

// execve's environment: pointers into the strings, ended by a null.
std::vector<char*> EnvironmentPointers(const std::vector<std::string>& environment) {
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  return envp;
}

// Writes all of the text, as far as the terminal takes it.
void WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Nothing but the three standard streams goes to the shell: the caller's
// line in particular must not stay open in a program the sysop leaves
// running, or hanging up would not end the call. keep is the descriptor
// that reports a failed start.
void CloseInheritedDescriptors(int keep) {
  if (keep > STDERR_FILENO + 1) close_range(STDERR_FILENO + 1, keep - 1, 0);
  close_range(keep + 1, ~0U, 0);
}

// In the child: the signals as a new program expects them, the terminal as
// its standard streams, then the shell. A failed start sends errno through
// failurePipe, which closes by itself when the shell starts.
[[noreturn]] void RunShell(const std::string& shell, char* const* envp, int terminalFd,
                           int failurePipe) {
  for (int sig : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
  // Started with its standard streams closed, the program may have got one
  // of their numbers for the pipe: move it out of their way.
  if (failurePipe <= STDERR_FILENO)
    failurePipe = fcntl(failurePipe, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  // A console that is not our controlling terminal becomes the shell's, so
  // that its job control and Ctrl-C work there.
  if (tcgetpgrp(terminalFd) < 0 && setsid() >= 0) ioctl(terminalFd, TIOCSCTTY, 0);
  for (int fd = 0; fd <= 2; ++fd) dup2(terminalFd, fd);
  CloseInheritedDescriptors(failurePipe);
  char* argv[] = {const_cast<char*>(shell.c_str()), nullptr};
  execvpe(shell.c_str(), argv, envp);
  const int error = errno;
  [[maybe_unused]] ssize_t n = write(failurePipe, &error, sizeof error);
  _exit(127);
}

// The child's exit code, -1 when it did not exit by itself.
int WaitForExit(pid_t pid) {
  int status = -1;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The errno of a failed start, 0 when the shell started.
int StartError(int failurePipe) {
  int error = 0;
  ssize_t n;
  while ((n = read(failurePipe, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// While the shell runs, Ctrl-C and Ctrl-\ typed in it are the shell's:
// the terminal sends them to us as well, and they must not end the chat.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~KeyboardSignalsIgnored() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

// A shell with job control makes itself the terminal's foreground; one that
// ended without handing the terminal back (killed) would leave us stopped
// at the next draw. Takes it back when it is our controlling terminal.
void TakeTerminalBack(int terminalFd) {
  const pid_t foreground = tcgetpgrp(terminalFd);
  if (foreground < 0 || foreground == getpgrp()) return;
  struct sigaction ignore {};
  struct sigaction saved {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &saved);
  tcsetpgrp(terminalFd, getpgrp());
  sigaction(SIGTTOU, &saved, nullptr);
}

}  // namespace

CommandProcessorResult LinuxPlatform::RunCommandProcessor(
    const std::string& program, const std::vector<std::string>& environment,
    std::string_view notice) {
  // Without a console the only streams a shell could get are ours, which
  // may be the caller's line.
  if (!hasConsole_) return {false, -1, "there is no console to run it on"};
  const std::string shell = ChooseShell(*this, program);
  const std::vector<char*> envp = EnvironmentPointers(environment);
  int failurePipe[2];
  if (pipe2(failurePipe, O_CLOEXEC) != 0) {
    return {false, -1, std::string("pipe: ") + std::strerror(errno)};
  }

  BeforeBlocking();
  terminal_.Suspend();
  if (!notice.empty()) WriteAll(terminal_.OutputFd(), "\r\n" + std::string(notice) + "\r\n\r\n");
  CommandProcessorResult result;
  {
    KeyboardSignalsIgnored keyboardSignals;
    const pid_t pid = fork();
    if (pid == 0) RunShell(shell, envp.data(), terminal_.InputFd(), failurePipe[1]);
    close(failurePipe[1]);
    if (pid < 0) {
      result.failure = std::string("fork: ") + std::strerror(errno);
    } else if (const int error = StartError(failurePipe[0])) {
      WaitForExit(pid);
      result.failure = shell + ": " + std::strerror(error);
    } else {
      result.started = true;
      result.exitStatus = WaitForExit(pid);
    }
    close(failurePipe[0]);
  }
  TakeTerminalBack(terminal_.InputFd());
  terminal_.Resume();
  return result;
}

}  // namespace gabby
