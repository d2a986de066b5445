// The choice of the tmux console, made once the door knows its node: the
// console opened at construction (a terminal) stays unless tmux is asked for.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/linux/linux_platform.h"
#include "platform/linux/signals.h"
#include "platform/linux/terminal_text.h"

namespace gabby {

namespace {

void SayWhereTheConsoleWent(int fd, const std::string& attachCommand) {
  if (fd < 0) return;
  // The command holds paths the sysop chose: shown, never obeyed.
  WriteAll(fd, PlainText("GABBY: the console is in tmux: " + attachCommand) + "\r\n");
  close(fd);
}

}  // namespace

void LinuxPlatform::OfferAttachableConsole(const AttachableConsole& console) {
  // GABBY_CONSOLE decides when it is set: the machine's own setting comes
  // before the configuration's wish.
  const char* setting = std::getenv("GABBY_CONSOLE");
  const bool chosen =
      setting != nullptr && *setting != '\0' ? consoleWaitsForTmux_ : console.wanted;
  if (!chosen || tmux_.IsOpen()) return;
  consoleWaitsForTmux_ = false;
  std::string path;
  std::string error;
  // The terminal stays the console until the session is there to take it.
  if (!tmux_.Open(console, path, error)) {
    tmux_.Close();
    startupNote_ = std::string(hasConsole_ ? "GABBY: the console stays on the terminal: tmux: "
                                           : "GABBY: no console for the sysop: tmux: ") +
                   error;
    ReportError(startupNote_);
    return;
  }
  // What the named users' access could not be given for.
  const std::string refused = error;
  // The terminal given up for the session is told where the console went.
  const int leftTerminal = hasConsole_ ? dup(terminal_.OutputFd()) : -1;
  if (hasConsole_) {
    terminal_.Close();
    hasConsole_ = false;
  }
  if (terminal_.Open(path, error, "tmux-256color")) {
    hasConsole_ = true;
    // The note of a console that did not open at start-up no longer holds.
    startupNote_.clear();
    exitNote_.clear();
    if (!refused.empty()) startupNote_ = "GABBY: the console lets nobody else in: " + refused;
    InstallSignalHandlers(&terminal_);
    DrawConsole();
    SayWhereTheConsoleWent(leftTerminal, tmux_.AttachCommand());
    return;
  }
  if (leftTerminal >= 0) close(leftTerminal);
  tmux_.Close();
  startupNote_ = "GABBY: no console for the sysop: tmux: " + error;
  ReportError(startupNote_);
}

}  // namespace gabby
