/*
 * Holds the single HostKitState object; resetting assigns a fresh one with the default values.
 */
#include "hostkit/hostkit_state.h"

namespace gabby {

HostKitState hostKit;

void ResetHostKitState() { hostKit = HostKitState{}; }

}  // namespace gabby
