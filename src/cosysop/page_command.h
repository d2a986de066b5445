// The page's message to a sysop who is not at the console: GABBY.CTL's
// PAGECOMMAND= names a program that is run once when a page starts, beside
// the page, which never waits for it. It learns of the page from its
// environment:
//   GABBY_CALLER    the caller's name        GABBY_NODE      the node
//   GABBY_SYSOP     the sysop's name         GABBY_SCHEDULE  the hour's entry
//   GABBY_ATTACH    the command that attaches to the console (empty without one)
// The value is split into the program and its arguments at blanks; "..."
// keeps blanks in one argument. No shell is involved, so nothing the caller
// chose for a name can become part of a command. The program's output is
// appended to PAGECMD.LOG beside GABBY.LOG; it is ended after PAGETIMEOUT=
// seconds (30 by default).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cosysop/page_screen.h"

namespace gabby {

std::vector<std::string> SplitCommandWords(std::string_view value);
// Starts the page command when there is one. One that cannot be started is
// said in GABBY.LOG (and where the machine reports errors); the page goes on
// either way.
void StartPageCommand(const PageRun& page);

}  // namespace gabby
