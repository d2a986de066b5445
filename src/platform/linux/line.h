// The caller's line on Linux: one back-end per kind of connection, chosen by
// GABBY_LINE, behind the FOSSIL calls of the platform.
//
//   stdio              the caller on standard input/output (a door run by a BBS
//                      that connects the caller to the door's streams)
//   socket:N           an inherited, connected socket carrying clean bytes
//   telnet:N           an inherited socket that speaks telnet
//   listen:PORT        wait for one telnet caller on that port (loopback)
//   listen:HOST:PORT   ... on that address
//   serial:DEVICE      a modem on a serial port
//   null               nothing attached: no carrier, output dropped
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace gabby {

class LineBackend {
 public:
  virtual ~LineBackend() = default;

  // The descriptor to wait on for caller input, -1 when there is none.
  virtual int InputFd() const = 0;
  // Takes whatever the caller has sent, without waiting, and appends the
  // clean bytes to the queue. End of file or a read error is lost carrier.
  virtual void ReadAvailable(std::deque<uint8_t>& input) = 0;
  // Carrier: the connection is up (DCD on a serial line).
  virtual bool Carrier() = 0;
  // Queues bytes for the caller; nothing is written until Flush or until the
  // buffer is large, so a file send is not one system call per byte.
  virtual void Write(const uint8_t* data, std::size_t n) = 0;
  // Writes everything queued, waiting for the line to take it, for at most
  // timeoutMs; a dead line drops what it could not take.
  virtual void Flush(unsigned timeoutMs) = 0;
  // Nothing queued in our buffer (and, where it can be asked, nothing left
  // in the kernel's output queue).
  virtual bool OutputEmpty() = 0;
  // Lowering DTR on a socket line ends the connection; on a serial line it
  // lowers the DTR signal.
  virtual void SetDtr(bool raised) = 0;
  // A telephone line is behind it (a modem), which can carry the call on in
  // voice; a network connection has none.
  virtual bool HasTelephone() const { return false; }
  // Hands the line back: the BBS owns it (nothing is closed that we did not
  // open ourselves).
  virtual void Release() = 0;
};

// Opens the line GABBY_LINE names. On failure returns nullptr and says why
// in error (which the program shows as "no driver").
std::unique_ptr<LineBackend> OpenLine(const std::string& setting, std::string& error);

// The back-ends, for OpenLine and the tests.
std::unique_ptr<LineBackend> OpenStdioLine(std::string& error);
std::unique_ptr<LineBackend> OpenSocketLine(int fd, std::string& error);
std::unique_ptr<LineBackend> OpenTelnetLine(int fd, std::string& error);
// Waits for one telnet caller; host empty means loopback.
std::unique_ptr<LineBackend> OpenListenLine(const std::string& host, int port, std::string& error);
std::unique_ptr<LineBackend> OpenSerialLine(const std::string& device, std::string& error);
std::unique_ptr<LineBackend> OpenNullLine();

// Set from the SIGHUP handler: the connection (or the terminal of a stdio
// line) hung up.
void NoteLineHangUp();

}  // namespace gabby
