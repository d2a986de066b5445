// GABBY_LINE: which back-end carries the caller.
#include <signal.h>
#include <sys/stat.h>

#include <charconv>
#include <string_view>

#include "platform/linux/line.h"
#include "platform/linux/line_fd.h"

namespace gabby {

namespace {

// Set from a signal handler, so it is a sig_atomic_t, written whole, and volatile, so that each
// look at it reads memory again. Nothing here sets it back to 0: a hang-up once noted stays noted.
volatile sig_atomic_t lineHungUp = 0;

constexpr const char* kLineKinds =
    "stdio, socket:N, telnet:N, listen:PORT, listen:HOST:PORT, serial:DEVICE, serial:DEVICE:BAUD "
    "or null";

// A whole decimal number within [low, high], nothing before or after it.
bool ParseNumber(std::string_view text, long low, long high, long& value) {
  if (text.empty()) return false;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars skips no blanks and takes no plus sign; stopping early, as at the x of "5x", fails
  // the end test, and a number too big for a long comes back as a fault. A number outside the
  // bounds is still stored in value, so callers must go by the result.
  return fault == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

void NoteLineHangUp() { lineHungUp = 1; }

bool LineHangUpNoted() { return lineHungUp != 0; }

std::string DroppedLineSetting(const DroppedLine& line) {
  struct stat status {};
  // A negative, closed or non-socket descriptor falls back to stdio.
  if (line.socketFd < 0 || fstat(line.socketFd, &status) != 0 || !S_ISSOCK(status.st_mode))
    return "stdio";
  return (line.telnet ? "telnet:" : "socket:") + std::to_string(line.socketFd);
}

std::unique_ptr<LineBackend> OpenLine(const std::string& setting, std::string& error) {
  const std::string_view text = setting;
  if (text.empty()) {
    error = std::string("not set (one of ") + kLineKinds + ")";
    return nullptr;
  }
  if (text == "stdio") return OpenStdioLine(error);
  if (text == "null") return OpenNullLine();
  // The colon is part of the prefix, so a bare "socket" falls through to the last error.
  for (std::string_view kind : {"socket:", "telnet:"}) {
    if (!StartsWith(text, kind)) continue;
    long fd = 0;
    if (!ParseNumber(text.substr(kind.size()), 0, 1L << 30, fd)) {
      error = "\"" + setting + "\": " + std::string(kind) + " needs a descriptor number";
      return nullptr;
    }
    // The bound of 1L << 30 above keeps these casts to int lossless.
    return kind == "socket:" ? OpenSocketLine(static_cast<int>(fd), error)
                             : OpenTelnetLine(static_cast<int>(fd), error);
  }
  if (StartsWith(text, "listen:")) {
    const std::string_view address = text.substr(7);
    // The last colon splits, so a host may hold colons itself: "::1:2323" gives host "::1" and
    // port 2323, while "2323" alone leaves the host empty.
    const std::size_t colon = address.rfind(':');
    const std::string_view host = colon == std::string_view::npos ? std::string_view() : address.substr(0, colon);
    const std::string_view portText = colon == std::string_view::npos ? address : address.substr(colon + 1);
    long port = 0;
    if (!ParseNumber(portText, 1, 65535, port)) {
      error = "\"" + setting + "\": listen: needs a port number from 1 to 65535";
      return nullptr;
    }
    return OpenListenLine(std::string(host), static_cast<int>(port), error);
  }
  if (StartsWith(text, "serial:")) {
    // serial:DEVICE or serial:DEVICE:BAUD; without a speed the port keeps
    // its own.
    std::string_view device = text.substr(7);
    long baud = 0;
    // Whatever follows the last colon must be a speed, so a device name containing a colon needs
    // one after it. The lower bound of 1 refuses an explicit 0, which would mean no change of
    // speed.
    if (const std::size_t colon = device.rfind(':'); colon != std::string_view::npos) {
      if (!ParseNumber(device.substr(colon + 1), 1, 4000000, baud) || !SerialSpeedKnown(baud)) {
        error = "\"" + setting + "\": serial:DEVICE:BAUD needs a speed such as 9600 or 115200";
        return nullptr;
      }
      device = device.substr(0, colon);
    }
    // Tested after the split, to catch "serial::9600" as well as "serial:".
    if (device.empty()) {
      error = "\"" + setting + "\": serial: needs a device";
      return nullptr;
    }
    return OpenSerialLine(std::string(device), static_cast<unsigned>(baud), error);
  }
  error = "\"" + setting + "\" is not a line (one of " + kLineKinds + ")";
  return nullptr;
}

}  // namespace gabby
