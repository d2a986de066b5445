#include "platform/linux/line_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace gabby {

namespace {

// A flooding caller cannot keep one read pass going for ever; the rest is
// taken on the next pass.
constexpr std::size_t kReadPassLimit = 64 * 1024;

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

FdLine::FdLine(int inFd, int outFd)
    : inFd_(inFd), outFd_(outFd), inIsSocket_(IsSocket(inFd)), outIsSocket_(IsSocket(outFd)) {}

void FdLine::MarkLost() {
  lost_ = true;
  out_.clear();
}

void FdLine::ReadAvailable(std::string& raw) {
  if (lost_ || inFd_ < 0) return;
  char buffer[16 * 1024];
  for (std::size_t taken = 0; taken < kReadPassLimit;) {
    const ssize_t n = inIsSocket_ ? recv(inFd_, buffer, sizeof buffer, MSG_DONTWAIT)
                                  : read(inFd_, buffer, sizeof buffer);
    if (n > 0) {
      raw.append(buffer, static_cast<std::size_t>(n));
      taken += static_cast<std::size_t>(n);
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
  if (lost_ || outFd_ < 0) return;
  if (n == 1) {
    out_.push_back(*static_cast<const char*>(data));
  } else {
    out_.append(static_cast<const char*>(data), n);
  }
  if (out_.size() >= kWriteAheadLimit) Flush(kWriteAheadTimeoutMs);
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

void FdLine::Flush(unsigned timeoutMs) {
  if (lost_ || outFd_ < 0) {
    out_.clear();
    return;
  }
  using Clock = std::chrono::steady_clock;
  auto lastProgress = Clock::now();
  while (!out_.empty()) {
    const long written = WriteSome();
    if (written < 0) {
      MarkLost();
      return;
    }
    const auto now = Clock::now();
    if (written > 0) {
      lastProgress = now;
      continue;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastProgress).count();
    if (waited >= static_cast<long long>(timeoutMs)) {
      out_.clear();  // the line took nothing for too long: what is left is lost
      return;
    }
    pollfd fd{outFd_, POLLOUT, 0};
    const int ready = poll(&fd, 1, static_cast<int>(timeoutMs - waited));
    if (ready < 0 && errno != EINTR) {
      MarkLost();
      return;
    }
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
