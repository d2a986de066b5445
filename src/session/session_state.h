// The one record of GABBY's shared state, one instance for the life of the
// process. It is a record of records: each group is declared in the header
// of the part of the program that owns it, and every module reads and
// writes the fields directly (session.chat.lineBuffer, session.config.
// logEnabled), so a search for a group's name shows who touches it.
//
// State that lives only while one run of something lasts (a page, a script
// run) is not here: the run creates its own record (cosysop/page_screen.h,
// cosysop/script_run.h). The host interface's error word and delay count
// live in the HostKit's own record (hostkit/hostkit_state.h), which
// GabbyHelp shares.
#pragma once

#include "chat/chat_input.h"
#include "hostkit/clock_stamp.h"
#include "menus/menu_bar.h"
#include "session/configuration.h"
#include "session/startup.h"

namespace gabby {

// Where the session is on its way from start-up to the end.
struct SessionFlow {
  // The page screen runs; an end now gives exit code 10.
  bool pageInProgress = false;
  // The line is switched to voice: the main loop goes on without carrier.
  bool voiceMode = false;
  // Refreshed with ReadClock by whichever part needs the time.
  DateTimeRecord clockNow;
  // The first name of the co-sysop once one talked to the caller; a script
  // types it for [COSYSOP], empty before.
  Text<20> coSysopFirstName;
};

struct SessionState {
  CommandLine commandLine;  // session/startup.h
  CallerInfo caller;        // session/startup.h
  HostSettings host;        // session/configuration.h
  Configuration config;     // session/configuration.h
  SessionFlow flow;         // here
  ChatState chat;           // chat/chat_input.h
  MenuBarState menus;       // menus/menu_bar.h
};

extern SessionState session;

// Back to the state at process start (tests run many sessions in one process).
void ResetSessionState();

}  // namespace gabby
