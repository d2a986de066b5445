#include "platform/linux/tmux_console.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/linux/terminal_text.h"

namespace gabby {

namespace {

std::string ThisProgram() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "gabby";
  return std::string(path, static_cast<std::size_t>(n));
}

// A text for tmux as the sysop's terminal shows it: the CP437 bytes as
// UTF-8, control characters as '?'. A last ';' would end the tmux command
// it is given in; tmux takes "\;" for the character itself.
std::string OptionText(std::string_view cp437) {
  std::string text = Cp437ToPlainUtf8(cp437);
  if (!text.empty() && text.back() == ';') text.insert(text.size() - 1, "\\");
  return text;
}

// The node as a word of a session name and of a tmux format: letters,
// digits, '-' and '_' only, whatever a drop file called it.
std::string NodeWord(std::string_view node) {
  std::string word;
  for (char c : node) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       c == '-' || c == '_';
    if (plain) word += c;
  }
  return word.empty() ? "0" : word;
}

bool ProcessLives(long pid) {
  return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

std::string AttachName(const std::string& node, const std::string& session) {
  return session == ConsoleSessionName(node) ? node : session;
}

bool PlausibleUserName(std::string_view name) {
  if (name.empty() || name.front() == '-') return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7F || c == ';') return false;
  }
  return true;
}

std::string TmuxConsole::FreeSessionName(const std::string& node) {
  const std::string name = ConsoleSessionName(node);
  if (server_.Run({"has-session", "-t", "=" + name}) != 0) return name;
  std::string holder;
  server_.Run({"show-options", "-qv", "-t", "=" + name + ":", kPidOption}, &holder);
  if (ProcessLives(std::atol(holder.c_str()))) return name + "-" + std::to_string(getpid());
  // What a door that is gone left behind.
  server_.Run({"kill-session", "-t", "=" + name});
  return name;
}

bool TmuxConsole::Open(const AttachableConsole& console, std::string& terminalPath,
                       std::string& error) {
  Close();
  node_ = NodeWord(console.node);
  session_ = FreeSessionName(node_);
  const std::string pid = std::to_string(getpid());
  const int made = server_.Run({"new-session", "-d", "-s", session_, "-x", "80", "-y", "25", "-c",
                                "/", ThisProgram(), kConsolePaneOption, pid},
                               nullptr, &error);
  if (made != 0) {
    if (error.empty()) error = "tmux could not make the session " + session_;
    return false;
  }
  open_ = true;
  const std::string target = "=" + session_ + ":";
  // What the list of consoles shows, first: another door takes a session
  // without its pid for one left behind. 80x25 whatever the attached
  // terminal's size; no pane left over once the keeper ends; the session
  // stays while nobody is attached. One tmux run for all of them, the
  // commands parted by ";" (tmux skips the rest after one that fails).
  const struct {
    bool window;
    const char* name;
    std::string value;
  } options[] = {
      {false, kPidOption, pid},
      {false, kNodeOption, node_},
      {false, kCallerOption, OptionText(console.caller)},
      {false, kActivityOption, OptionText(console.activity)},
      {true, "window-size", "manual"},
      {true, "remain-on-exit", "off"},
      {false, "destroy-unattached", "off"},
      {false, "status-left-length", "40"},
      {false, "status-right", "GABBY node " + node_ + "  Ctrl-b d detaches"},
  };
  std::vector<std::string> settings;
  for (const auto& option : options) {
    if (!settings.empty()) settings.emplace_back(";");
    settings.insert(settings.end(), {"set-option", option.window ? "-w" : "-q", "-t", target,
                                     option.name, option.value});
  }
  server_.Run(settings);
  std::string grantErrors;
  for (const std::string& user : console.allowedUsers) {
    std::string why;
    if (!PlausibleUserName(user)) {
      grantErrors += (grantErrors.empty() ? "" : "; ") + ("not a user name: " + PlainText(user));
    } else if (server_.Run({"server-access", "-a", "--", user}, nullptr, &why) != 0) {
      grantErrors += (grantErrors.empty() ? "" : "; ") + (why.empty() ? user : why);
    }
  }
  std::string tty;
  if (server_.Run({"display-message", "-p", "-t", target, "#{pane_tty}"}, &tty, &error) != 0 ||
      tty.empty()) {
    Close();
    if (error.empty()) error = "tmux names no terminal for " + session_;
    return false;
  }
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r')) tty.pop_back();
  terminalPath = tty;
  error = grantErrors;
  return true;
}

bool TmuxConsole::SetOption(const char* option, const std::string& value) {
  return server_.Run({"set-option", "-t", "=" + session_ + ":", option, value}) == 0;
}

void TmuxConsole::Describe(std::string_view activity) {
  if (open_) SetOption(kActivityOption, OptionText(activity));
}

std::string TmuxConsole::AttachCommand() const {
  if (!open_) return {};
  std::string command;
  if (!server_.Socket().empty()) {
    command = "GABBY_CONSOLE_SOCKET=" + ShellWord(server_.Socket()) + " ";
  }
  return command + ShellWord(ThisProgram()) + " --attach " + ShellWord(AttachName(node_, session_));
}

void TmuxConsole::Close() {
  if (!open_) return;
  open_ = false;
  server_.Run({"kill-session", "-t", "=" + session_});
}

int KeepConsolePane(int doorPid) {
  // The pane closing (the session killed) ends the keeper too.
  signal(SIGHUP, SIG_DFL);
  const long fd = syscall(SYS_pidfd_open, doorPid, 0);
  if (fd >= 0) {
    pollfd gone{static_cast<int>(fd), POLLIN, 0};
    while (poll(&gone, 1, -1) < 0 && errno == EINTR) {
    }
    return 0;
  }
  // A kernel without pidfd: look now and then.
  while (ProcessLives(doorPid)) sleep(1);
  return 0;
}

}  // namespace gabby
