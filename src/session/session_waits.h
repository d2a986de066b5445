// The door's waits for the sysop's answer and its longer pauses. Each sleeps
// while it waits and ends as soon as the session cannot go on, looking at
// least every kSessionCheckMs where the machine cannot wake it for that:
// nobody waits out a question, or a pause, that nobody is left to answer or
// hear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gabby {

constexpr uint32_t kSessionCheckMs = 250;

// The machine asked the program to end, or the caller's carrier is gone
// (outside voice mode, where it is meant to be; test mode always has it).
bool SessionMustEnd();
// The sysop's next key (an extended key as 0, then its scan code). When
// the session must end first, or no console is there to press one, nobody
// will answer: Enter, which every question takes as its default.
uint8_t ReadSysopKey();
// A line typed at the console (as Platform::ReadConsoleLine), ended by
// Enter or by the end of the session.
std::string ReadSysopLine(std::size_t maxLength);
// Pauses ms; cut short, false, when the session must end.
bool PauseUnlessSessionEnds(uint32_t ms);

}  // namespace gabby
