// The sysop's console from anywhere: the node the door runs on, and the
// offer of a console the sysop attaches to (GABBY.CTL's CONSOLE=TMUX, or
// the machine's own setting).
#pragma once

#include <string>

namespace gabby {

// The node this door runs on: the task number of the host parameters.
// Whatever else comes to name the node (a BBS's drop file) is taken here.
std::string SessionNode();
// Offers the machine the attachable console for this node and caller.
void OfferSysopConsole();

}  // namespace gabby
