// The command processor: the sysop's shell, or a program, run as a child
// on the sysop's terminal while the console is suspended.
#include "platform/linux/linux_platform.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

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

// In the child: the signals as a new program expects them, the terminal
// (when there is one, -1 otherwise) as its standard streams, then the shell.
[[noreturn]] void RunShell(const std::string& shell, char* const* envp, int terminalFd) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
  // The shell runs on the sysop's terminal, which need not be our stdio.
  if (terminalFd > STDERR_FILENO) {
    for (int fd = 0; fd <= 2; ++fd) dup2(terminalFd, fd);
  }
  char* argv[] = {const_cast<char*>(shell.c_str()), nullptr};
  execve(shell.c_str(), argv, envp);
  _exit(127);
}

// The child's exit code, -1 when it did not exit by itself.
int WaitForExit(pid_t pid) {
  int status = -1;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int LinuxPlatform::RunCommandProcessor(const std::string& program,
                                       const std::vector<std::string>& environment) {
  const std::string shell = ChooseShell(*this, program);
  const std::vector<char*> envp = EnvironmentPointers(environment);

  BeforeBlocking();
  if (hasConsole_) terminal_.Suspend();
  const pid_t pid = fork();
  if (pid == 0) RunShell(shell, envp.data(), hasConsole_ ? terminal_.InputFd() : -1);
  const int code = pid > 0 ? WaitForExit(pid) : -1;
  if (hasConsole_) terminal_.Resume();
  return code;
}

}  // namespace gabby
