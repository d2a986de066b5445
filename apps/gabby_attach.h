// `gabby --attach`: the sysop's way to the consoles of the doors running
// on this user's tmux server (or the one GABBY_CONSOLE_SOCKET names).
#pragma once

#include <string>
#include <vector>

namespace gabby {

// arguments: what followed --attach: a node ("1", "node1" or the session's
// name), "--list", or nothing (the only console). Returns the exit status;
// attaching replaces the process with tmux.
int AttachToConsole(const std::vector<std::string>& arguments);

}  // namespace gabby
