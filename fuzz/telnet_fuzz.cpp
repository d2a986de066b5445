// The telnet decoder: whatever a caller's client sends, cut into reads at
// places the input chooses, then the door's own output through the same
// session. Going out, every 0xFF is doubled and nothing else added.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/telnet_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gabby::TelnetSession telnet;
  telnet.Negotiate();
  // The first byte says how long each read is, so a command or a CR pair
  // falls across reads.
  const size_t readSize = size == 0 ? 1 : 1 + data[0] % 64;
  for (size_t at = size == 0 ? 0 : 1; at < size; at += readSize) {
    telnet.Receive(data + at, std::min(readSize, size - at));
    telnet.FromNetwork().clear();
  }
  telnet.ToNetwork().clear();

  telnet.Send(data, size);
  const size_t doubled = static_cast<size_t>(std::count(data, data + size, 0xFF));
  if (telnet.ToNetwork().size() != size + doubled) {
    std::fprintf(stderr, "%zu bytes went out as %zu\n", size, telnet.ToNetwork().size());
    std::abort();
  }
  return 0;
}
