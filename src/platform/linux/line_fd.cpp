#include "platform/linux/line_fd.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/clock_reading.h"
#include "platform/linux/line.h"
#include "platform/linux/signals.h"

namespace gabby {

namespace {

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

unsigned stallLimitMs = kDefaultOutputStallLimitMs;

uint64_t NowMs() { return ReadClock(CLOCK_MONOTONIC, kMsPerSecond); }

// Sets TCP_NODELAY on a TCP socket; its value before, or -1 when the
// descriptor is no TCP socket.
int SetNoDelay(int fd, int on) {
  int before = 0;
  socklen_t size = sizeof before;
  if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &before, &size) != 0) return -1;
  if (before != on) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return before != 0 ? 1 : 0;
}

}  // namespace

void SetOutputStallLimitMs(unsigned ms) { stallLimitMs = ms; }

unsigned OutputStallLimitMs() { return stallLimitMs; }

FdLine::FdLine(int inFd, int outFd)
    : inFd_(inFd), outFd_(outFd), inIsSocket_(IsSocket(inFd)), outIsSocket_(IsSocket(outFd)) {
  // Output is already gathered into blocks here and pushed before every
  // wait; TCP's own holding back of a short last segment until the
  // caller's acknowledgement (which the caller in turn delays) would only
  // add tens of milliseconds to the end of every burst.
  if (outIsSocket_) noDelayBefore_ = SetNoDelay(outFd_, 1);
}

void FdLine::MarkLost() {
  // An inherited socket goes back to its owner as it came.
  if (!lost_ && noDelayBefore_ == 0) SetNoDelay(outFd_, 0);
  lost_ = true;
  out_.clear();
}

void FdLine::ReadAvailable(std::string& raw, std::size_t most) {
  if (lost_ || inFd_ < 0) return;
  char buffer[16 * 1024];
  for (std::size_t taken = 0; taken < most;) {
    const std::size_t size = std::min(sizeof buffer, most - taken);
    const ssize_t n =
        inIsSocket_ ? recv(inFd_, buffer, size, MSG_DONTWAIT) : read(inFd_, buffer, size);
    if (n > 0) {
      raw.append(buffer, static_cast<std::size_t>(n));
      taken += static_cast<std::size_t>(n);
      // Less than asked for: that was all there was, and asking again
      // would only cost a call that says so.
      if (static_cast<std::size_t>(n) < size) return;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && WouldBlock(errno)) return;
    // End of file, EIO from a terminal that hung up, ECONNRESET, ...
    MarkLost();
    return;
  }
}

void FdLine::Write(const void* data, std::size_t n) {
  if (lost_ || outFd_ < 0 || Full()) return;
  if (out_.empty()) pushAt_ = kPushStep;
  if (n == 1) {
    out_.push_back(*static_cast<const char*>(data));
  } else {
    out_.append(static_cast<const char*>(data), n);
  }
  if (out_.size() >= pushAt_) {
    Push();
    pushAt_ = out_.size() + kPushStep;
  }
}

long FdLine::WriteSome() {
  for (;;) {
    const ssize_t n = outIsSocket_ ? send(outFd_, out_.data(), out_.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                                   : write(outFd_, out_.data(), out_.size());
    if (n > 0) {
      out_.erase(0, static_cast<std::size_t>(n));
      return n;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || WouldBlock(errno)) return 0;
    return -1;  // EPIPE, ECONNRESET, EIO, ...
  }
}

bool FdLine::WriteWhatFits() {
  bool moved = out_.empty();
  while (!out_.empty()) {
    const long written = WriteSome();
    if (written < 0) return false;
    if (written == 0) break;
    moved = true;
  }
  if (moved) movedMs_ = NowMs();
  if (out_.empty()) movedMs_ = 0;
  return true;
}

uint64_t FdLine::BlockedMs() const { return movedMs_ == 0 ? 0 : NowMs() - movedMs_; }

int FdLine::MsUntilStall() const {
  if (lost_ || !Full() || movedMs_ == 0) return -1;
  const uint64_t blocked = BlockedMs();
  const uint64_t limit = OutputStallLimitMs();
  return blocked >= limit ? 1 : static_cast<int>(limit - blocked);
}

void FdLine::Push() {
  if (lost_ || outFd_ < 0) {
    out_.clear();
    return;
  }
  // The first push that finds the line full starts the stall clock.
  if (movedMs_ == 0 && !out_.empty()) movedMs_ = NowMs();
  if (!WriteWhatFits()) {
    MarkLost();
    return;
  }
  if (Full() && BlockedMs() >= OutputStallLimitMs()) MarkLost();
}

void FdLine::Flush(unsigned timeoutMs) {
  if (lost_ || outFd_ < 0) {
    out_.clear();
    return;
  }
  if (movedMs_ == 0 && !out_.empty()) movedMs_ = NowMs();
  for (;;) {
    if (!WriteWhatFits()) {
      MarkLost();
      return;
    }
    if (out_.empty()) return;
    const uint64_t waited = BlockedMs();
    if (waited >= timeoutMs) {
      out_.clear();  // the line took nothing for too long: what is left is lost
      movedMs_ = 0;
      return;
    }
    pollfd fd{outFd_, POLLOUT, 0};
    const int ready = poll(&fd, 1, static_cast<int>(timeoutMs - waited));
    if (ready < 0 && errno != EINTR) {
      MarkLost();
      return;
    }
    if (ready < 0 && EndSignalPending()) timeoutMs = std::min(timeoutMs, kFlushWhenEndingMs);
    if (ready > 0 && (fd.revents & (POLLERR | POLLNVAL))) {
      MarkLost();
      return;
    }
    if (ready > 0 && (fd.revents & POLLHUP) && !(fd.revents & POLLOUT)) {
      MarkLost();
      return;
    }
  }
}

bool IsSocket(int fd) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool CheckConnectedSocket(int fd, std::string& error) {
  const std::string name = "descriptor " + std::to_string(fd);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    error = name + " is not open";
    return false;
  }
  if (!S_ISSOCK(st.st_mode)) {
    error = name + " is not a socket";
    return false;
  }
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
    error = name + " is not a connected socket";
    return false;
  }
  return true;
}

int MakeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  if (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
  return flags;
}

}  // namespace gabby
