/*
 * Waits for the sysop's keys and pauses in bounded sleeps, asking SessionMustEnd between them so
 * that neither outlasts the session for long.
 */
#include "session/session_waits.h"

#include <algorithm>

#include "line/fossil.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "session/session_state.h"

namespace gabby {

bool SessionMustEnd() {
  return Plat().EndRequested() || (!session.flow.voiceMode && !CarrierPresent());
}

uint8_t ReadSysopKey() {
  for (;;) {
    if (Plat().KeyAvailable()) return Plat().ReadKey();
    if (SessionMustEnd() || !Plat().WaitForKeyUnlessEnded(kSessionCheckMs)) return keys::kEnter;
  }
}

std::string ReadSysopLine(std::size_t maxLength) {
  return Plat().ReadConsoleLine(maxLength, ReadSysopKey);
}

bool PauseUnlessSessionEnds(uint32_t ms) {
  for (uint32_t left = ms; left > 0;) {
    if (SessionMustEnd()) return false;
    // The min keeps the unsigned count from wrapping: with 100 left and 120 reported, 100 is taken
    // off and the loop ends.
    left -= std::min(left, Plat().PauseUnlessEnded(left, kSessionCheckMs));
  }
  return !SessionMustEnd();
}

}  // namespace gabby
