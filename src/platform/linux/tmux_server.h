// The tmux server the sysop's console lives on: the one of the user that
// runs the door, or the one whose socket GABBY_CONSOLE_SOCKET names (a
// socket in a directory other users can reach, for a sysop who logs in as
// another user than the BBS). Every tmux command is started directly, its
// arguments as they are: no shell ever sees them.
#pragma once

#include <string>
#include <vector>

namespace gabby {

class TmuxServer {
 public:
  // The server GABBY_CONSOLE_SOCKET names, else the user's default one.
  static TmuxServer FromEnvironment();

  // The socket's path; empty for the user's default server.
  const std::string& Socket() const { return socket_; }

  // Runs tmux with the arguments and waits for it; its standard output goes
  // to output (when given), standard error to error. The exit status, or
  // -1 when tmux could not be run at all (the reason in error).
  int Run(const std::vector<std::string>& arguments, std::string* output = nullptr,
          std::string* error = nullptr) const;
  // Replaces this process with tmux and the arguments; returns only when
  // that failed.
  void Exec(const std::vector<std::string>& arguments) const;

 private:
  std::vector<std::string> Command(const std::vector<std::string>& arguments) const;

  std::string socket_;
};

// The word as a shell takes it back: as it is when it holds only characters
// no shell treats specially, else in single quotes. An empty word is ''.
std::string ShellWord(const std::string& word);
// The console session's name for a node.
std::string ConsoleSessionName(const std::string& node);
// The prefix every console session's name starts with.
inline constexpr char kConsoleSessionPrefix[] = "gabby-node";

}  // namespace gabby
