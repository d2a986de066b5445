// The caller's line, reached through the FOSSIL driver: the only calls the
// program makes on it.
#pragma once

#include <cstdint>
#include <string>

namespace gabby {

// What the line has to know, handed over once when it is opened. The line
// keeps its own copy: nothing it needs changes while the caller is on line.
struct LineSettings {
  // Every driver call names this port.
  uint16_t fossilPort = 0;
  // Bits of the line status that must all be set for carrier.
  uint16_t carrierMask = 0;
  // No caller on line: carrier always present, nothing ever arrives.
  bool testMode = false;
  // The caller's terminal, for clearing its screen.
  bool callerAnsi = false;
  int16_t callerScreenLength = 0;
  // The caller's terminal speaks UTF-8: the line converts to and from the
  // CP437 the program speaks.
  bool callerUtf8 = false;
};

// The settings of the open line.
extern LineSettings lineSettings;

// Takes the settings and starts the driver; false when no driver answers
// (the caller decides what that means for the program).
[[nodiscard]] bool InitFossil(const LineSettings& settings);
// True at once in test mode; else every bit of carrierMask is set in the
// line status.
bool CarrierPresent();
// The next character from the caller (0 or 1 of them); empty in test mode.
// A NUL is no character (it is dropped), and DEL, the Backspace of telnet
// clients and serial terminals, comes as the chat's backspace, BS.
std::string ReadRemoteChar();
// Up to `most` of the characters waiting from the caller as they came, left
// waiting; none in test mode. ReadRemoteChar would give them as they are up
// to the first NUL or DEL.
std::size_t PeekRemoteRun(char* out, std::size_t most);
// Takes n characters PeekRemoteRun showed, none of them a NUL or a DEL.
void TakeRemoteRun(std::size_t n);
// All waiting input; the result keeps its first 255 characters. A caller
// who keeps sending cannot hold it for ever: it stops after
// kDrainLimit characters.
std::string DrainRemoteInput();
// The line's output queue can take more (the transmitter is not full).
bool OutputRoom();
void PurgeRemoteInput();
// Returns when all queued output has been sent.
void FlushRemoteOutput();
void SetDtr(int level);
// Waits until the line status says the output is completely sent, for at
// most kTransmitterWaitLimitMs; the driver's flush first, which gives up on
// a line that takes nothing.
void WaitTransmitterEmpty();
void DeinitFossil();

// A line whose output never drains (a dead modem) must not hold the program
// forever: the waits that repeat until the line answers give up after these.
constexpr unsigned kTransmitterWaitLimitMs = 30000;
constexpr unsigned kDrainLimit = 16384;

}  // namespace gabby
