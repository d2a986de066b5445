// The sysop's console in a detached tmux session of its own, 80x25, named
// after the node (gabby-node1), which the sysop attaches to from any
// terminal with `gabby --attach`. tmux is the engine: the session's one pane
// runs a keeper that only waits for the door to end, and the door drives
// the pane's terminal as it drives any other console.
//
// The session goes with the door: the door ends it when it ends, and the
// keeper ends (taking the pane and the session with it) when the door's
// process is gone without that, after a crash or SIGKILL.
#pragma once

#include <string>
#include <string_view>

#include "platform/linux/tmux_server.h"
#include "platform/platform.h"

namespace gabby {

class TmuxConsole {
 public:
  // The session's options that the list of consoles shows.
  static constexpr char kPidOption[] = "@gabby-pid";
  static constexpr char kNodeOption[] = "@gabby-node";
  static constexpr char kCallerOption[] = "@gabby-caller";
  static constexpr char kActivityOption[] = "@gabby-activity";

  TmuxConsole() = default;
  ~TmuxConsole() { Close(); }
  TmuxConsole(const TmuxConsole&) = delete;
  TmuxConsole& operator=(const TmuxConsole&) = delete;

  // Makes the session on the server of GABBY_CONSOLE_SOCKET (or the user's
  // own) and lets the named users in. The path of the pane's terminal in
  // terminalPath; false, with the reason in error, when there is none.
  bool Open(const AttachableConsole& console, std::string& terminalPath, std::string& error);
  bool IsOpen() const { return open_; }
  // What a user types to attach to this console.
  std::string AttachCommand() const;
  void Describe(std::string_view activity);
  // Ends the session; safe to call more than once.
  void Close();

 private:
  bool SetOption(const char* option, const std::string& value);
  // A name for the session: the node's own, unless a live door holds it.
  std::string FreeSessionName(const std::string& node);

  TmuxServer server_ = TmuxServer::FromEnvironment();
  std::string session_;
  std::string node_;
  bool open_ = false;
};

// What `gabby --attach` is given for the console in session: the node, as
// the sysop types it, when the session has the node's own name; else the
// session's name (a second door on the node, whose node names the first).
std::string AttachName(const std::string& node, const std::string& session);
// Whether name may be a user's name for tmux's access list: not empty, not
// taken for an option ('-' first), nothing tmux or a reader would split it
// at (';', blanks, control characters).
bool PlausibleUserName(std::string_view name);

// The keeper in the console's pane: waits, without reading the terminal,
// until the process doorPid is gone. Returns the exit status.
int KeepConsolePane(int doorPid);
// GABBY_CONSOLE's value for this console.
inline constexpr char kTmuxConsole[] = "tmux";
// The option of gabby that runs KeepConsolePane.
inline constexpr char kConsolePaneOption[] = "--console-pane";

}  // namespace gabby
