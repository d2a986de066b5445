#include "platform/linux/tmux_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/linux/child_process.h"
#include "platform/linux/clock_reading.h"

namespace gabby {

namespace {

// A tmux command is a moment's work; one that takes longer than this (a
// server that hangs) is given up, so that the door never hangs with it.
constexpr int kCommandLimitMs = 5000;

// False when the command's time ran out before it closed its outputs.
bool ReadBoth(int outFd, int errFd, std::string* output, std::string* error) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  int open = 2;
  char buffer[4096];
  const uint64_t start = ReadClock(CLOCK_MONOTONIC, kMsPerSecond);
  while (open > 0) {
    const uint64_t spent = ReadClock(CLOCK_MONOTONIC, kMsPerSecond) - start;
    if (spent >= kCommandLimitMs) return false;
    const int ready = poll(fds, 2, static_cast<int>(kCommandLimitMs - spent));
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[i].fd = -1;
        --open;
        continue;
      }
      std::string* into = i == 0 ? output : error;
      if (into) into->append(buffer, static_cast<std::size_t>(n));
    }
  }
  return true;
}

// Close-on-exec pipes for the outputs; false (errno says why) when there
// are none.
bool MakePipes(int (&outPipe)[2], int (&errPipe)[2]) {
  if (pipe2(outPipe, O_CLOEXEC) != 0) return false;
  if (pipe2(errPipe, O_CLOEXEC) == 0) return true;
  const int why = errno;
  close(outPipe[0]);
  close(outPipe[1]);
  errno = why;
  return false;
}

// -1, with why tmux could not be run in error.
int NotRun(int why, std::string* error) {
  if (error) *error = std::string("tmux: ") + std::strerror(why);
  return -1;
}

// Waits for the tmux client: its exit status, what it said on standard
// error into error.
int Finish(pid_t child, bool finished, std::string& errors, std::string* error) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r')) errors.pop_back();
  if (!finished) errors = "tmux did not answer";
  if (error) *error = errors;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TmuxServer TmuxServer::FromEnvironment() {
  TmuxServer server;
  const char* socket = std::getenv("GABBY_CONSOLE_SOCKET");
  if (socket != nullptr) server.socket_ = socket;
  return server;
}

std::vector<std::string> TmuxServer::Command(const std::vector<std::string>& arguments) const {
  std::vector<std::string> command = {"tmux"};
  if (!socket_.empty()) {
    command.emplace_back("-S");
    command.push_back(socket_);
  }
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// Standard input is /dev/null; nothing else of the door's is open in tmux
// (the caller's line above all: a tmux server that kept it would hold the
// call open after the door ended).
int TmuxServer::Run(const std::vector<std::string>& arguments, std::string* output,
                    std::string* error) const {
  int outPipe[2], errPipe[2];
  if (!MakePipes(outPipe, errPipe)) return NotRun(errno, error);
  ChildProgram tmux;
  tmux.arguments = Command(arguments);
  tmux.output = outPipe[1];
  tmux.error = errPipe[1];
  const StartedChild child = StartChild(tmux);
  close(outPipe[1]);
  close(errPipe[1]);
  std::string errors;
  const bool finished = child.Running() && ReadBoth(outPipe[0], errPipe[0], output, &errors);
  // The tmux client, not the server it waits for.
  if (child.Running() && !finished) kill(child.pid, SIGKILL);
  close(outPipe[0]);
  close(errPipe[0]);
  if (!child.Running()) return NotRun(child.error, error);
  return Finish(child.pid, finished, errors, error);
}

void TmuxServer::Exec(const std::vector<std::string>& arguments) const {
  const std::vector<std::string> command = Command(arguments);
  const std::vector<char*> argv = ExecPointers(command);
  execvp(argv[0], argv.data());
}

std::string ShellWord(const std::string& word) {
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789/._-=:@%+,") == std::string::npos) {
    return word;
  }
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ConsoleSessionName(const std::string& node) { return kConsoleSessionPrefix + node; }

}  // namespace gabby
