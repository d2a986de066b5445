// The command processor: the sysop's shell, or a program, run as a child
// on the sysop's terminal while the console is suspended.
#include "platform/linux/linux_platform.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace gabby {

int LinuxPlatform::RunCommandProcessor(const std::string& program,
                                       const std::vector<std::string>& environment) {
  std::string shell = program;
  if (shell.empty()) shell = GetEnv("SHELL").value_or("");
  if (shell.empty()) shell = "/bin/sh";
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  BeforeBlocking();
  if (hasConsole_) terminal_.Suspend();
  const pid_t pid = fork();
  if (pid == 0) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
    // The shell runs on the sysop's terminal, which need not be our stdio.
    if (hasConsole_ && terminal_.InputFd() > STDERR_FILENO) {
      for (int fd = 0; fd <= 2; ++fd) dup2(terminal_.InputFd(), fd);
    }
    char* argv[] = {const_cast<char*>(shell.c_str()), nullptr};
    execve(shell.c_str(), argv, envp.data());
    _exit(127);
  }
  int status = -1;
  if (pid > 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (hasConsole_) terminal_.Resume();
  if (pid < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace gabby
