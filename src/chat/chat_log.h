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

// Writes to the open log; a failing write ends the program. Each call is
// one write, so whole lines never mix with those of another node appending
// to the same log. While the log is held the text waits and goes with the
// rest of the burst's text in one write.
void WriteLogText(std::string_view text);
// Holds what is written to the log until FlushChatLog, or until a block of
// it is waiting: a burst of typing then costs one write, not one a line.
void HoldChatLog();
// Writes what the hold kept, and ends the hold. Before anything waits
// (an idle chat, a menu's question), so that nothing typed sits unwritten.
void FlushChatLog();
// A note of the program's in the log ("*** note ***" on a line of its own,
// cleaned): into the open log, or appended on its own when no chat has the
// log open (the page, or a chat with the log switched off in between).
void WriteLogNote(std::string_view note);
// Writes a chat line, as LogLineText makes it.
void WriteLogLine(std::string_view text);
// A chat line for the log: its text cleaned, then CR LF. A CR LF pair inside
// it stays: only the program puts one there (the co-sysop's paragraphs), as
// a CR typed by either side always ends the line.
std::string LogLineText(std::string_view text);
// Text for the log with every control character in caret notation (^J for
// LF, ^[ for ESC, ^@ for NUL, ^? for DEL); the rest stays as it is. What a
// caller types or a BBS file holds can then neither start a line of its own
// (a forged frame line), nor end the file for DOS tools (Ctrl-Z), nor act on
// the terminal of whoever reads the log.
std::string CleanLogText(std::string_view text);
// A frame line: head, the stamp, " *** with: ", the caller's name cleaned,
// CR LF.
std::string LogFrameLine(std::string_view head, std::string_view stamp);
// Writes the unfinished log line as a line of its own and empties it, so
// nothing typed is lost when a script takes over the chat's line.
void WritePendingLogLine();
// Closes the log; the result of closing is fetched and dropped.
void CloseChatLogFile();

}  // namespace gabby
