// The automatic co-sysop: when nobody answers the page, a script talks to
// the caller in the sysop's place, under the co-sysop's name, until it ends
// (the session ends with it) or the sysop presses a key and takes over.
//
// Scripts are COSYS<language digit><slot 01-40>.GAB in the configuration
// directory. The first line is never typed; "[COSYSOPNAME]name" there names
// the co-sysop (else COSYSOPNAME= of GABBY.CTL does).
#pragma once

#include <string_view>

namespace gabby {

// Runs the script of that name. Returns when it cannot be opened (the chat
// then starts as if the sysop had answered) or when the sysop took over, the
// key still waiting as the sysop's first chat key. Otherwise the session
// ends: at the script's end, on ESC at the console, on a lost caller.
// quietPage: the page was a silent one, so a bell also beeps at the console.
void RunCoSysop(std::string_view scriptName, bool quietPage);

}  // namespace gabby
