// A caller who speaks telnet: on an inherited socket (the BBS's, never
// closed by us), or on a connection we accepted ourselves (ours, closed
// when the line is handed back or DTR is lowered).
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/line.h"
#include "platform/linux/line_fd.h"
#include "platform/linux/signals.h"
#include "platform/linux/telnet_session.h"

namespace gabby {

namespace {

// How long the opening negotiation may take to go out.
constexpr unsigned kNegotiationFlushMs = 2000;

class TelnetLine : public LineBackend {
 public:
  TelnetLine(int fd, bool owned) : fd_(fd), owned_(owned), io_(fd, fd) {
    session_.Negotiate();
    TakeProtocolOutput();
    io_.Flush(kNegotiationFlushMs);
  }

  ~TelnetLine() override { Close(); }

  int InputFd() const override { return io_.InFd(); }

  // Never more clean bytes than raw ones: nothing the caller sends is
  // expanded (see TelnetSession).
  void ReadAvailable(std::deque<uint8_t>& input, std::size_t most) override {
    std::string raw;
    io_.ReadAvailable(raw, most);
    session_.Receive(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
    // Answers to the client's negotiation go out with the next flush.
    TakeProtocolOutput();
    std::string& clean = session_.FromNetwork();
    input.insert(input.end(), clean.begin(), clean.end());
    clean.clear();
  }

  bool Carrier() override { return !io_.Lost(); }

  // The program sends a byte at a time; the telnet encoding is done on
  // whole blocks, so a file send costs no more than the socket writes.
  void Write(const uint8_t* data, std::size_t n) override {
    pending_.append(reinterpret_cast<const char*>(data), n);
    if (pending_.size() >= kEncodeBlock) EncodePending();
  }

  void Push() override {
    EncodePending();
    io_.Push();
  }
  void Flush(unsigned timeoutMs) override {
    EncodePending();
    io_.Flush(timeoutMs);
  }
  bool OutputEmpty() override { return pending_.empty() && io_.Empty(); }
  bool OutputFull() override { return io_.Full(); }
  int PendingOutputFd() const override { return io_.PendingFd(); }
  int CarrierCheckMs() const override { return io_.MsUntilStall(); }

  void SetDtr(bool raised) override {
    if (raised || fd_ < 0) return;
    shutdown(fd_, SHUT_RDWR);
    io_.MarkLost();
    Close();
  }

  void Release() override {
    io_.MarkLost();
    Close();
  }

 private:
  static constexpr std::size_t kEncodeBlock = 16 * 1024;

  void EncodePending() {
    if (pending_.empty()) return;
    session_.Send(reinterpret_cast<const uint8_t*>(pending_.data()), pending_.size());
    pending_.clear();
    TakeProtocolOutput();
  }

  void TakeProtocolOutput() {
    std::string& out = session_.ToNetwork();
    io_.Write(out.data(), out.size());
    out.clear();
  }

  // Only a connection we accepted ourselves is ours to close.
  void Close() {
    if (owned_ && fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  int fd_;
  bool owned_;
  FdLine io_;
  TelnetSession session_;
  std::string pending_;  // clean bytes not yet telnet-encoded
};

CallerWaitWatch callerWaitWatch;

// Waits for the listening socket to take a caller. A request to end (the
// BBS's SIGTERM), the watch's word or its descriptor going away stops the
// wait.
int AcceptOneCaller(int listener, std::string& error) {
  for (;;) {
    pollfd fds[3] = {
        {listener, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}, {callerWaitWatch.fd, POLLIN, 0}};
    if (poll(fds, 3, -1) < 0 && errno != EINTR) {
      error = std::string("waiting for a caller: ") + std::strerror(errno);
      return -1;
    }
    // The wake-up pipe is emptied once the poll has seen it, so no signal
    // that comes in between is lost.
    if (fds[1].revents & POLLIN) DrainSignalWake();
    if (TakeTerminateRequest()) {
      error = "asked to end while waiting for a caller";
      return -1;
    }
    if (fds[2].revents != 0 && callerWaitWatch.endsWait && callerWaitWatch.endsWait()) {
      error = "the wait for a caller was ended";
      return -1;
    }
    // A watched descriptor that is gone for good (the sysop's terminal)
    // ends the wait: nobody is left who could end it.
    if (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      error = "the watched terminal went away";
      return -1;
    }
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) return fd;
    // The caller who knocked may already be gone; wait for the next.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) continue;
    error = std::string("accepting a caller: ") + std::strerror(errno);
    return -1;
  }
}

}  // namespace

void SetCallerWaitWatch(CallerWaitWatch watch) { callerWaitWatch = std::move(watch); }

std::unique_ptr<LineBackend> OpenTelnetLine(int fd, std::string& error) {
  if (!CheckConnectedSocket(fd, error)) {
    error = "telnet:" + std::to_string(fd) + ": " + error;
    return nullptr;
  }
  return std::make_unique<TelnetLine>(fd, false);
}

std::unique_ptr<LineBackend> OpenListenLine(const std::string& host, int port, std::string& error) {
  const std::string name = host.empty() ? "127.0.0.1" : host;
  const std::string where = "listen:" + name + ":" + std::to_string(port);
  if (port < 1 || port > 65535) {
    error = where + ": no such port";
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int fault = getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (fault != 0 || found == nullptr) {
    error = where + ": " + gai_strerror(fault);
    return nullptr;
  }
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0) {
    error = where + ": " + std::strerror(errno);
    freeaddrinfo(found);
    return nullptr;
  }
  const int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  const bool listening = bind(listener, found->ai_addr, found->ai_addrlen) == 0 && listen(listener, 1) == 0;
  freeaddrinfo(found);
  if (!listening) {
    error = where + ": " + std::strerror(errno);
    close(listener);
    return nullptr;
  }
  const int fd = AcceptOneCaller(listener, error);
  close(listener);
  if (fd < 0) {
    error = where + ": " + error;
    return nullptr;
  }
  return std::make_unique<TelnetLine>(fd, true);
}

}  // namespace gabby
