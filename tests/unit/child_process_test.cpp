// A child of the door gets only what it is given: its standard streams, its
// environment, its signals at their defaults; a program that cannot start
// says why.
#include "platform/linux/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace gabby {
namespace {

// Runs the program with its standard output (and error, unless errorFd is
// given) into a pipe; what it wrote and its exit status.
struct Ran {
  std::string output;
  int status = -1;
};

Ran RunCollecting(ChildProgram program, int errorFd = -1) {
  Ran ran;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return ran;
  program.output = out[1];
  program.error = errorFd >= 0 ? errorFd : out[1];
  const StartedChild child = StartChild(program);
  close(out[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) ran.output.append(buffer, n);
  close(out[0]);
  if (child.Running()) waitpid(child.pid, &ran.status, 0);
  return ran;
}

TEST(ChildProcess, GetsItsStreamsAndEnvironmentAndNothingElseOfTheParents) {
  // A descriptor the parent left inheritable, and a signal it ignores.
  const int leaked = open("/dev/null", O_RDONLY);
  ASSERT_GT(leaked, STDERR_FILENO);
  struct sigaction ignore {};
  struct sigaction saved {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved);
  const std::vector<std::string> environment = {"ONLY=this"};
  // ls is the shell's only child when it looks: no pipe of the shell's open.
  ChildProgram program;
  program.arguments = {"/bin/sh", "-c",
                       "ls /proc/$$/fd; env | grep -v '^PWD='; "
                       "grep SigIgn /proc/$$/status"};
  program.environment = &environment;
  const Ran ran = RunCollecting(program);
  close(leaked);
  sigaction(SIGPIPE, &saved, nullptr);
  EXPECT_EQ(ran.output, "0\n1\n2\nONLY=this\nSigIgn:\t0000000000000000\n");
  EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0);
}

// The stream given a number another stream is about to take still arrives.
TEST(ChildProcess, AStreamGivenAStandardNumberReachesItsOwnPlace) {
  int err[2];
  ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
  const int savedInput = dup(STDIN_FILENO);
  ASSERT_EQ(dup2(err[1], STDIN_FILENO), STDIN_FILENO);
  close(err[1]);
  ChildProgram program;
  program.arguments = {"/bin/sh", "-c", "echo out; echo err >&2; read x || echo no input"};
  const Ran ran = RunCollecting(program, STDIN_FILENO);
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  char buffer[64] = {};
  const ssize_t n = read(err[0], buffer, sizeof buffer - 1);
  close(err[0]);
  EXPECT_EQ(ran.output, "out\nno input\n");
  EXPECT_EQ(std::string(buffer, n > 0 ? n : 0), "err\n");
}

TEST(ChildProcess, AProgramThatCannotStartSaysWhyAndLeavesNoChild) {
  ChildProgram program;
  program.arguments = {"/no/such/program"};
  const StartedChild child = StartChild(program);
  EXPECT_FALSE(child.Running());
  EXPECT_EQ(child.failed, StartedChild::Step::kExec);
  EXPECT_EQ(child.error, ENOENT);
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace gabby
