// HostKit's start-up step: clears the file error and, on 4 April 1988 only,
// shows the module's banner.
#pragma once

namespace gabby {

void HostKitStartUp();

}  // namespace gabby
