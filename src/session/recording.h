// The recording of the caller's screen that GABBY.CTL's RECORD= asks for:
// one new file a run in that directory, named by the date, the time and
// the node. A recording that cannot be made or written is told once, in
// the log and on the console, and the session goes on without it.
#pragma once

#include <string>

namespace gabby {

// Starts recording when RECORD= names a directory.
void StartRecording();
// Shows on the console why the run is not recorded, once the chat's screen
// is there to show it; nothing when it is.
void ShowRecordingNote();
// The file's name without its extension: 2026-12-22_2130_node1.
std::string RecordingStem();

}  // namespace gabby
