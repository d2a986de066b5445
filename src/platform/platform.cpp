// The installed platform and the few services built on its primitives.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/keys.h"

namespace gabby {

namespace {

Platform* installed = nullptr;

}  // namespace

Platform& Plat() {
  if (installed == nullptr) {
    std::fputs("GABBY: no platform installed (SetPlatform was not called)\n", stderr);
    std::abort();
  }
  return *installed;
}

void SetPlatform(Platform* platform) { installed = platform; }

// The BIOS tick runs at 1193180 / 65536 Hz, one tick every 54.925 ms.
uint16_t Platform::TickCount() {
  return static_cast<uint16_t>(MonotonicMs() * 1000 / 54925);
}

std::string Platform::ReadConsoleLine(std::size_t maxLength, uint8_t (*readKey)()) {
  auto next = [&] { return readKey ? readKey() : ReadKey(); };
  std::string text;
  for (;;) {
    uint8_t key = next();
    if (key == keys::kEnter) break;
    if (key == keys::kExtended) {
      next();  // the scan code; no editing keys beyond backspace
    } else if (key == keys::kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        console.Write("\b \b");
      }
    } else if (key >= 32 && text.size() < maxLength) {
      char c = static_cast<char>(key);
      text.push_back(c);
      console.Write(std::string_view(&c, 1));
    }
  }
  console.Write("\r\n");
  return text;
}

}  // namespace gabby

namespace gabby {

void Platform::ExitProcess(int code) {
  EndProcess(code);
  // EndProcess does not come back; should a broken one do so, stop anyway.
  std::abort();
}

}  // namespace gabby
