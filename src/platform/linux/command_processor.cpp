// The command processor: the sysop's shell, or a program, run as a child
// on the sysop's terminal while the console is suspended.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/child_process.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/signals.h"
#include "platform/linux/terminal_text.h"

namespace gabby {

namespace {

// The program asked for, else the user's shell, else the system's.
std::string ChooseShell(Platform& platform, const std::string& program) {
  std::string shell = program;
  if (shell.empty()) shell = platform.GetEnv("SHELL").value_or("");
  if (shell.empty()) shell = "/bin/sh";
  return shell;
}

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

// Why the shell did not start, as the sysop is told.
std::string Failure(const StartedChild& started, const std::string& shell) {
  const char* step = started.failed == StartedChild::Step::kPipe   ? "pipe"
                     : started.failed == StartedChild::Step::kFork ? "fork"
                                                                   : shell.c_str();
  return std::string(step) + ": " + std::strerror(started.error);
}

// The child's exit code, -1 when it did not exit by itself.
int WaitForExit(pid_t pid) {
  int status = -1;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

CommandProcessorResult LinuxPlatform::RunCommandProcessor(
    const std::string& program, const std::vector<std::string>& environment,
    std::string_view notice) {
  // Without a console the only streams a shell could get are ours, which
  // may be the caller's line.
  if (!hasConsole_) return {false, -1, "there is no console to run it on"};
  // Nothing but the three standard streams goes to the shell: the caller's
  // line in particular must not stay open in a program the sysop leaves
  // running, or hanging up would not end the call.
  const std::string shell = ChooseShell(*this, program);
  ChildProgram child;
  child.arguments = {shell};
  child.environment = &environment;
  child.input = child.output = child.error = terminal_.InputFd();
  child.group = ChildGroup::kOnTerminal;

  BeforeBlocking();
  terminal_.Suspend();
  if (!notice.empty()) WriteAll(terminal_.OutputFd(), "\r\n" + std::string(notice) + "\r\n\r\n");
  CommandProcessorResult result;
  {
    KeyboardSignalsIgnored keyboardSignals;
    const StartedChild started = StartChild(child);
    if (started.Running()) {
      result.started = true;
      result.exitStatus = WaitForExit(started.pid);
    } else {
      result.failure = Failure(started, shell);
    }
  }
  TakeTerminalBack(terminal_.InputFd());
  terminal_.Resume();
  return result;
}

}  // namespace gabby
