// What the descriptor-based line back-ends share: a buffered, non-blocking
// byte transfer on the descriptors of a connection, and the checks an
// inherited socket must pass.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace gabby {

class FdLine {
 public:
  // Output is pushed out by itself once this much is queued.
  static constexpr std::size_t kWriteAheadLimit = 64 * 1024;
  // How long such a push waits for a line that takes nothing.
  static constexpr unsigned kWriteAheadTimeoutMs = 10000;

  FdLine() = default;
  // inFd and outFd may be the same descriptor, or -1 for none. Sockets are
  // read and written with MSG_DONTWAIT and MSG_NOSIGNAL, which leaves the
  // descriptor's own flags alone; any other descriptor must already be
  // non-blocking.
  FdLine(int inFd, int outFd);

  // The descriptor to wait on for input; -1 once the connection is gone.
  int InFd() const { return lost_ ? -1 : inFd_; }
  // End of file, a hang-up or an error was seen: carrier is gone for good.
  bool Lost() const { return lost_; }
  // The connection is gone: what is queued is dropped, nothing more is
  // read or written.
  void MarkLost();

  // Appends the raw bytes that have arrived, without waiting.
  void ReadAvailable(std::string& raw);
  // The same, straight into the platform's input queue.
  void ReadAvailable(std::deque<uint8_t>& input) {
    std::string raw;
    ReadAvailable(raw);
    input.insert(input.end(), raw.begin(), raw.end());
  }
  // Queues bytes; dropped when the connection is gone.
  void Write(const void* data, std::size_t n);
  // Writes what is queued. Gives up when the line has taken nothing for
  // timeoutMs, dropping the rest: a live but slow line is not cut short,
  // a dead one does not hold the program.
  void Flush(unsigned timeoutMs);
  bool Empty() const { return out_.empty(); }

 private:
  // One attempt to write from the queue: >0 bytes taken, 0 the line is
  // full, <0 the connection is gone.
  long WriteSome();

  int inFd_ = -1;
  int outFd_ = -1;
  bool inIsSocket_ = false;
  bool outIsSocket_ = false;
  bool lost_ = false;
  std::string out_;
};

bool IsSocket(int fd);
// An inherited descriptor that should be a connected socket; says why not.
bool CheckConnectedSocket(int fd, std::string& error);
// Sets O_NONBLOCK; returns the flags it had before, -1 on failure.
int MakeNonBlocking(int fd);

// True once a hang-up of the line was noted (SIGHUP).
bool LineHangUpNoted();

}  // namespace gabby
