// What the descriptor-based line back-ends share: a buffered, non-blocking
// byte transfer on the descriptors of a connection, and the checks an
// inherited socket must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace gabby {

class FdLine {
 public:
  // The most output queued for the caller: beyond it what is sent is
  // dropped, since waiting for the line would hold up the sysop's console.
  static constexpr std::size_t kOutputQueueLimit = 64 * 1024;
  // Output is pushed out by itself each time this much more is queued.
  static constexpr std::size_t kPushStep = 16 * 1024;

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

  // Appends the raw bytes that have arrived, at most `most`, without
  // waiting.
  void ReadAvailable(std::string& raw, std::size_t most);
  // The same, straight into the platform's input queue.
  void ReadAvailable(std::deque<uint8_t>& input, std::size_t most) {
    std::string raw;
    ReadAvailable(raw, most);
    input.insert(input.end(), raw.begin(), raw.end());
  }
  // Queues bytes without waiting; dropped when the connection is gone or
  // the queue is full. A write is kept or dropped whole, so a telnet
  // command is never cut.
  void Write(const void* data, std::size_t n);
  // Writes what the line takes now. A full queue the line has taken nothing
  // from for the stall limit: the caller is gone.
  void Push();
  // Writes what is queued, waiting. Gives up when the line has taken
  // nothing for timeoutMs (counted from when it last took something),
  // dropping the rest: a live but slow line is not cut short, a dead one
  // does not hold the program.
  void Flush(unsigned timeoutMs);
  bool Empty() const { return out_.empty(); }
  bool Full() const { return out_.size() >= kOutputQueueLimit; }
  int PendingFd() const { return lost_ || out_.empty() ? -1 : outFd_; }
  // How long until a full queue the line takes nothing from makes the
  // caller count as gone (at least 1 ms); -1 while no stall is under way.
  int MsUntilStall() const;

 private:
  // One attempt to write from the queue: >0 bytes taken, 0 the line is
  // full, <0 the connection is gone.
  long WriteSome();
  // Writes until the line takes no more; false when the connection is gone.
  bool WriteWhatFits();
  // How long the line has taken nothing while output waited, in ms.
  uint64_t BlockedMs() const;

  int inFd_ = -1;
  int outFd_ = -1;
  bool inIsSocket_ = false;
  bool outIsSocket_ = false;
  // TCP_NODELAY of the output socket before the line set it (0 or 1); -1
  // when it is no TCP socket.
  int noDelayBefore_ = -1;
  bool lost_ = false;
  std::string out_;
  std::size_t pushAt_ = kPushStep;
  // When the line last took something or had nothing to take (0: it has
  // not been blocked since).
  uint64_t movedMs_ = 0;
};

// The stall limit SetOutputStallLimitMs set.
unsigned OutputStallLimitMs();

bool IsSocket(int fd);
// An inherited descriptor that should be a connected socket; says why not.
bool CheckConnectedSocket(int fd, std::string& error);
// Sets O_NONBLOCK; returns the flags it had before, -1 on failure.
int MakeNonBlocking(int fd);

// True once a hang-up of the line was noted (SIGHUP).
bool LineHangUpNoted();

}  // namespace gabby
