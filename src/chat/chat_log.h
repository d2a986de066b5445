// GABBY.LOG, the chat log in the configuration directory, and the chat-mode
// banner that opens and closes every chat and stamps the log.
#pragma once

#include <string>
#include <string_view>

namespace gabby {

// Opens the log for appending (creating it when missing) while logging is on.
// A log that cannot be created is reported as error 5; after the sysop presses
// Enter the chat goes on without a log.
void OpenChatLog();
// " **** Chatmode <what>at <time> on <date> ****" on both screens; returns the
// stamp it used.
std::string ShowChatBanner(std::string_view what);
// The sysop's log switch.
void ToggleChatLog();

// Writes to the open log; a failing write ends the program.
void WriteLogText(std::string_view text);
// Writes the unfinished log line as a line of its own and empties it, so
// nothing typed is lost when a script takes over the chat's line.
void WritePendingLogLine();
// Closes the log; the result of closing is fetched and dropped.
void CloseChatLogFile();

}  // namespace gabby
