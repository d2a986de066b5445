// The caller's line on Linux: one back-end per kind of connection, chosen by
// GABBY_LINE, behind the FOSSIL calls of the platform.
//
//   stdio              the caller on standard input/output (a door run by a BBS
//                      that connects the caller to the door's streams)
//   socket:N           an inherited, connected socket carrying clean bytes
//   telnet:N           an inherited socket that speaks telnet
//   listen:PORT        wait for one telnet caller on that port (loopback)
//   listen:HOST:PORT   ... on that address
//   serial:DEVICE      a modem on a serial port, at the speed it has
//   serial:DEVICE:BAUD ... set to that speed
//   null               nothing attached: no carrier, output dropped
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace gabby {

// How long the end of a call waits for a caller who stopped reading once
// the program was asked to end: whoever asked waits for it to go.
constexpr unsigned kFlushWhenEndingMs = 300;

class LineBackend {
 public:
  virtual ~LineBackend() = default;

  // The most the line reads in one go: a flooding caller cannot keep one
  // read going for ever.
  static constexpr std::size_t kReadPassLimit = 64 * 1024;

  // The descriptor to wait on for caller input, -1 when there is none.
  virtual int InputFd() const = 0;
  // Takes what the caller has sent, at most `most` bytes of it, without
  // waiting, and appends the clean bytes (never more than were read) to the
  // queue. What is not taken stays with the kernel, which then makes the
  // caller wait. End of file or a read error is lost carrier.
  virtual void ReadAvailable(std::deque<uint8_t>& input, std::size_t most = kReadPassLimit) = 0;
  // Carrier: the connection is up (DCD on a serial line), and its output
  // has not been stuck (see Push).
  virtual bool Carrier() = 0;
  // Queues bytes for the caller without ever waiting; nothing is written
  // until Push or Flush or until the queue is large, so a file send is not
  // one system call per byte. While the queue is full (OutputFull) what is
  // sent is dropped.
  virtual void Write(const uint8_t* data, std::size_t n) = 0;
  // Writes what the line takes now, without waiting. A line that has taken
  // nothing for the stall limit (SetOutputStallLimitMs) while the queue is
  // full has a caller who is gone: carrier is lost.
  virtual void Push() = 0;
  // Writes everything queued, waiting for the line to take it; gives up,
  // dropping what is left, once the line has taken nothing for timeoutMs,
  // or for kFlushWhenEndingMs once a termination request or a hang-up
  // comes during the wait. For the end of a call, where nothing else is
  // left to do.
  virtual void Flush(unsigned timeoutMs) = 0;
  // Nothing queued in our buffer (and, where it can be asked, nothing left
  // in the kernel's output queue).
  virtual bool OutputEmpty() = 0;
  // The output queue is at its bound.
  virtual bool OutputFull() = 0;
  // The descriptor to wait on for room while output is queued; -1 when
  // nothing is queued.
  virtual int PendingOutputFd() const = 0;
  // How long a wait may last before Carrier must be asked again, in ms; -1
  // when the line's descriptors wake the wait for every change (end of
  // file, a hang-up, room for output). A stalled output queue and modem
  // lines nothing can wait on set a limit.
  virtual int CarrierCheckMs() const { return -1; }
  // Lowering DTR on a socket line ends the connection; on a serial line it
  // lowers the DTR signal.
  virtual void SetDtr(bool raised) = 0;
  // A telephone line is behind it (a modem), which can carry the call on in
  // voice; a network connection has none.
  virtual bool HasTelephone() const { return false; }
  // DTR and DCD are real modem lines (a serial port, not a pseudo-terminal
  // or a network connection).
  virtual bool HasModemControl() const { return false; }
  // Hands the line back: the BBS owns it (nothing is closed that we did not
  // open ourselves).
  virtual void Release() = 0;
};

// Opens the line GABBY_LINE names. On failure returns nullptr and says why
// in error (which the program shows as "no driver").
std::unique_ptr<LineBackend> OpenLine(const std::string& setting, std::string& error);

// The GABBY_LINE setting for the line a drop file names: "socket:N" or
// "telnet:N" for a descriptor that is a socket, "stdio" for anything else
// (a pseudo-terminal handed over as the socket, a local or a serial call).
std::string DroppedLineSetting(const DroppedLine& line);

// The back-ends, for OpenLine and the tests.
std::unique_ptr<LineBackend> OpenStdioLine(std::string& error);
std::unique_ptr<LineBackend> OpenSocketLine(int fd, std::string& error);
std::unique_ptr<LineBackend> OpenTelnetLine(int fd, std::string& error);
// Waits for one telnet caller; host empty means loopback.
std::unique_ptr<LineBackend> OpenListenLine(const std::string& host, int port, std::string& error);
// baud 0 keeps the speed the port has; another must be SerialSpeedKnown.
std::unique_ptr<LineBackend> OpenSerialLine(const std::string& device, unsigned baud,
                                            std::string& error);
inline std::unique_ptr<LineBackend> OpenSerialLine(const std::string& device, std::string& error) {
  return OpenSerialLine(device, 0, error);
}
// A speed the serial ports of this machine can be set to.
bool SerialSpeedKnown(long baud);
std::unique_ptr<LineBackend> OpenNullLine();

// What else a listen: line watches while it waits for its caller: input on
// fd (-1: none) asks endsWait, and its true ends the wait, which then fails;
// so does fd going away (a hang-up).
struct CallerWaitWatch {
  int fd = -1;
  std::function<bool()> endsWait;
};
void SetCallerWaitWatch(CallerWaitWatch watch);

// Set from the SIGHUP handler: the connection (or the terminal of a stdio
// line) hung up.
void NoteLineHangUp();

// How long a full output queue may go without the line taking anything
// before the caller counts as gone; kDefaultOutputStallLimitMs unless set.
constexpr unsigned kDefaultOutputStallLimitMs = 60000;
void SetOutputStallLimitMs(unsigned ms);

}  // namespace gabby
