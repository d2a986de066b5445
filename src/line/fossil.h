// The caller's line, reached through the FOSSIL driver: the only calls the
// program makes on it. The port is always the session's fossilPort.
#pragma once

#include <string>

namespace gabby {

// Starts the driver; a missing driver ends the program with error 1.
void InitFossil();
// True at once in test mode; else every bit of carrierMask is set in the
// line status.
bool CarrierPresent();
// The next character from the caller (0 or 1 of them); empty in test mode.
std::string ReadRemoteChar();
// All waiting input; the result keeps its first 255 characters.
std::string DrainRemoteInput();
void PurgeRemoteInput();
// Returns when all queued output has been sent.
void FlushRemoteOutput();
void SetDtr(int level);
// Waits until the line status says the output is completely sent, for at
// most kTransmitterWaitLimitMs.
void WaitTransmitterEmpty();
void DeinitFossil();

// A line whose output never drains (a dead modem) must not hold the program
// forever: the waits that repeat until the line answers give up after these.
constexpr unsigned kTransmitterWaitLimitMs = 30000;

}  // namespace gabby
