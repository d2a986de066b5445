#include "line/output.h"

#include <string>

#include "line/fossil.h"
#include "line/screen_recording.h"
#include "platform/platform.h"

namespace gabby {

void SendRemote(std::string_view text) {
  if (text.empty()) return;
  Plat().FossilTransmitBlock(lineSettings.fossilPort, reinterpret_cast<const uint8_t*>(text.data()),
                             text.size());
  RecordOutput(text);
}

void SendRemoteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  SendRemote(line);
}

void WriteBoth(std::string_view text) {
  SendRemote(text);
  Plat().console.Write(text);
}

void WriteBothLine(std::string_view text) {
  SendRemoteLine(text);
  Plat().console.WriteLine(text);
}

void WriteLocal(int colour, std::string_view text) {
  Plat().console.TextColour(colour);
  Plat().console.Write(text);
}

void SendSlowly(std::string_view text) {
  for (char c : text) {
    SendRemote(std::string_view(&c, 1));
    Plat().PauseMs(200);
  }
}

void ClearBothScreens() {
  if (lineSettings.callerAnsi) {
    // Terminals of the xterm family take the form feed for a line feed; the
    // ANSI clear and home after it clear them too.
    SendRemoteLine("\f\x1b[2J\x1b[H");
    Plat().console.ResetWindow();
    Plat().console.ClearWindow();
    return;
  }
  // The length comes from a byte: 1 to 256 empty lines scroll the caller clean.
  const int lines = (lineSettings.callerScreenLength & 0xFF) + 1;
  for (int i = 0; i < lines; ++i) WriteBothLine("");
}

}  // namespace gabby
