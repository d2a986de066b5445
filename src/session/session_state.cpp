/*
 * Holds the shared session record and resets all its groups at once.
 */
#include "session/session_state.h"

namespace gabby {

SessionState session;

void ResetSessionState() { session = SessionState{}; }

}  // namespace gabby
