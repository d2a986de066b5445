// The caller's line on Linux, each back-end on a loopback connection: socket
// pairs, pipes and pseudo-terminals stand in for the BBS's caller, and a
// listening line takes a caller on 127.0.0.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "platform/linux/line.h"
#include "support/loopback.h"
#include "support/pty_pair.h"
#include "support/text_helpers.h"

namespace gabby {
namespace {

using testing::Bytes;
using testing::ConnectOnce;
using testing::FreePort;

// It bounds each poll and flush separately, not a whole test: a helper that polls again after
// every few bytes starts a fresh five seconds each time.
constexpr int kWaitMs = 5000;  // the longest any step waits for the other side

// A write may take only part of the bytes, so done marks where the next one starts. The ASSERT
// returns from this helper only; the calling test goes on and fails at its own checks.
void WriteAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0) << std::strerror(errno);
    done += static_cast<std::size_t>(n);
  }
}

// Reads until count bytes arrived, the other side closed, or nothing came
// for kWaitMs.
std::string ReadBytes(int fd, std::size_t count) {
  std::string got;
  char buffer[65536];
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kWaitMs) <= 0) break;
    // Asking for no more than is still missing leaves later bytes in the kernel for the next call.
    // The terminal test relies on this when it reads "ready", "got:abc\n" and "!" one after
    // another.
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
    if (n < 0 && errno == EINTR) continue;
    // Zero is end of file. An error ends the loop too, and the caller gets what came so far, so
    // its comparison shows the shortfall.
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// True only if nothing is left unread before the end: a waiting byte makes read return 1. Callers
// must first have read all they expect. A hang-up also wakes poll, so the read then tells the two
// apart.
bool SeesEndOfFile(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, kWaitMs) <= 0) return false;
  char byte;
  return read(fd, &byte, 1) == 0;
}

void Send(LineBackend& line, const std::string& bytes) {
  line.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  line.Flush(kWaitMs);
}

// Takes the caller's bytes until count arrived or the line is gone.
std::string TakeInput(LineBackend& line, std::size_t count) {
  std::deque<uint8_t> input;
  // InputFd is asked again on every pass because it turns to -1 once the line has lost its caller,
  // and that is what ends the loop after end of file.
  while (input.size() < count && line.InputFd() >= 0) {
    pollfd p{line.InputFd(), POLLIN, 0};
    if (poll(&p, 1, kWaitMs) <= 0) break;
    const std::size_t before = input.size();
    // The count only ends the loop and is not passed on, so one read may bring more. The surplus
    // stays in the result, where a test comparing the whole string sees it.
    line.ReadAvailable(input);
    // Readable but nothing taken and still up: end of file went unnoticed.
    if (input.size() == before && line.InputFd() >= 0) break;
  }
  return std::string(input.begin(), input.end());
}

// F_GETFD only asks for the descriptor's flags, so the probe changes nothing; it fails when the
// number is not open.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) >= 0; }

// Both ends of a connected stream socket: the line's and the caller's.
struct SocketPair {
  int line = -1, peer = -1;
  SocketPair() {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) == 0) {
      line = sv[0];
      peer = sv[1];
    }
  }
  // The pair closes the line's end itself, as the BBS would. Tests declare the pair before the
  // line, so the line is destroyed first and never outlives its descriptor.
  ~SocketPair() {
    if (line >= 0) close(line);
    if (peer >= 0) close(peer);
  }
  // The -1 keeps the destructor from closing the number a second time, when it may already belong
  // to another descriptor.
  void ClosePeer() {
    close(peer);
    peer = -1;
  }
};

// A pseudo-terminal: the master is the caller's side.
using Pty = testing::PtyPair;

// Runs body in a child process, whose standard streams it may take over
// without touching ours; its exit code tells how far it got.
pid_t StartChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  // _exit skips the exit handlers and stream flushing that the child copied from the test program,
  // so buffered test output is not printed twice.
  if (pid == 0) _exit(body());
  return pid;
}

// Bodies return 0 or codes from 10 up, one for each step that can fail. Death by a signal gives
// 100 plus its number, so SIGPIPE (13) shows as 113 and cannot be taken for a step. A failed fork
// gives -1.
int ExitCode(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// ----- clean sockets -------------------------------------------------------------------

TEST(SocketLine, CarriesCleanBytesBothWays) {
  SocketPair pair;
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  EXPECT_TRUE(line->Carrier());
  // All 256 values, so that a byte changed, dropped or doubled on the way shows, among them NUL,
  // CR, LF and 255, which the telnet line treats specially.
  const std::string everyByte = [] {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    return all;
  }();
  WriteAll(pair.peer, everyByte);
  EXPECT_EQ(TakeInput(*line, 256), everyByte);
  Send(*line, everyByte);
  EXPECT_TRUE(line->OutputEmpty());
  EXPECT_EQ(ReadBytes(pair.peer, 256), everyByte);
}

TEST(SocketLine, PeerCloseIsLostCarrier) {
  SocketPair pair;
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  WriteAll(pair.peer, "bye");
  pair.ClosePeer();
  // Ten bytes are asked for though three were sent, so the loop keeps reading until it meets the
  // end of file that follows "bye".
  EXPECT_EQ(TakeInput(*line, 10), "bye");
  EXPECT_FALSE(line->Carrier());
  EXPECT_EQ(line->InputFd(), -1);
}

TEST(SocketLine, WritingToAClosedPeerIsLostCarrierNotSigpipe) {
  SocketPair pair;
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  pair.ClosePeer();
  // The default SIGPIPE action would end this test program.
  Send(*line, "anyone there?");
  EXPECT_FALSE(line->Carrier());
  // Bytes that can no longer go out must not stay queued, or a program waiting for empty output
  // would wait on a caller who has left.
  EXPECT_TRUE(line->OutputEmpty());
}

TEST(SocketLine, LoweringDtrHangsUpButTheBbsKeepsItsDescriptor) {
  SocketPair pair;
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  line->SetDtr(true);
  EXPECT_TRUE(line->Carrier());
  line->SetDtr(false);
  EXPECT_FALSE(line->Carrier());
  // The caller sees the end although pair.line is still open, so the hang-up has to end the
  // connection itself and not merely close a descriptor.
  EXPECT_TRUE(SeesEndOfFile(pair.peer));
  line->Release();
  line.reset();
  EXPECT_TRUE(IsOpen(pair.line));
}

TEST(SocketLine, ReleaseLeavesTheConnectionUp) {
  SocketPair pair;
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  line->Release();
  line.reset();
  // This writes to the descriptor directly, with the line object already gone: it works only if
  // neither Release nor the destructor shut the connection down.
  WriteAll(pair.line, "still here");
  EXPECT_EQ(ReadBytes(pair.peer, 10), "still here");
}

// Both ends of a TCP connection on 127.0.0.1.
struct TcpPair {
  int line = -1, peer = -1;
  TcpPair() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = testing::LoopbackAddress(0);
    socklen_t length = sizeof address;
    // Port 0 lets the kernel pick a free one, and getsockname reads back which it chose, so test
    // runs side by side do not collide.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(listener, 1) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      // Connecting before accepting works on one thread because the kernel completes the
      // connection into the listener's backlog, where accept then finds it.
      peer = testing::ConnectOnce(ntohs(address.sin_port));
      line = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    close(listener);
  }
  ~TcpPair() {
    if (line >= 0) close(line);
    if (peer >= 0) close(peer);
  }
};

int NoDelay(int fd) {
  // If getsockopt fails the -1 stays, which matches neither the 0 nor the 1 the test expects.
  int on = -1;
  socklen_t size = sizeof on;
  getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &size);
  return on;
}

// The line gathers its output into blocks itself: TCP must not hold back a
// burst's short last segment for the caller's acknowledgement. The BBS gets
// its socket back as it came.
TEST(SocketLine, SendsWithoutDelayAndHandsTheSocketBackAsItCame) {
  TcpPair pair;
  ASSERT_GE(pair.line, 0);
  ASSERT_EQ(NoDelay(pair.line), 0);
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(NoDelay(pair.line), 1);
  line->Release();
  line.reset();
  EXPECT_EQ(NoDelay(pair.line), 0);
}

TEST(SocketLine, AMegabyteFlushArrivesIntact) {
  SocketPair pair;
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  std::string data(1 << 20, '\0');
  // With i * 7 alone the pattern would repeat every 256 bytes and a lost block of that size could
  // go unseen. The i / 251 term shifts it: byte 0 is 0, but byte 256 is (1792 + 1) & 0xFF = 1.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  std::string received;
  // The caller reads on its own thread because a megabyte is more than the socket is expected to
  // buffer: on one thread the flush would wait for a reader that has not started.
  std::thread reader([&] { received = ReadBytes(pair.peer, data.size()); });
  Send(*line, data);
  reader.join();
  EXPECT_TRUE(line->OutputEmpty());
  EXPECT_EQ(received.size(), data.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print two megabyte strings.
  EXPECT_TRUE(received == data);
}

TEST(SocketLine, ALongSendGoesOutWithoutWaitingForAFlush) {
  SocketPair pair;
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  // A file send, a byte at a time as the program transmits it.
  const std::string file(64 * 1024, 'f');
  for (char c : file) {
    const auto byte = static_cast<uint8_t>(c);
    line->Write(&byte, 1);
  }
  // 48 of the 64 KiB must arrive before any flush. The last 16 KiB may still sit in the line's own
  // queue, so they are read only after the flush below.
  EXPECT_EQ(ReadBytes(pair.peer, 48 * 1024).size(), 48u * 1024);
  line->Flush(kWaitMs);
  EXPECT_EQ(ReadBytes(pair.peer, 16 * 1024).size(), 16u * 1024);
}

TEST(SocketLine, AFlushGivesUpOnALineThatTakesNothing) {
  SocketPair pair;
  std::string error;
  auto line = OpenSocketLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  // The caller reads nothing: the kernel's buffer is full.
  const std::string block(4096, 'x');
  std::size_t queued = 0;
  // MSG_DONTWAIT makes send fail instead of block once the buffer is full, which ends the loop.
  // The total is kept so that exactly these bytes can be read back later.
  for (ssize_t n; (n = send(pair.line, block.data(), block.size(), MSG_DONTWAIT)) > 0;) queued += static_cast<std::size_t>(n);
  line->Write(reinterpret_cast<const uint8_t*>("lost"), 4);
  line->Flush(0);
  EXPECT_TRUE(line->OutputEmpty());  // dropped, not kept for ever
  EXPECT_TRUE(line->Carrier());      // a stalled line is not a dead one
  // Draining the filler makes room again. Had "lost" been kept, it would come out ahead of "after"
  // and the last check would read it instead.
  EXPECT_EQ(ReadBytes(pair.peer, queued), std::string(queued, 'x'));
  Send(*line, "after");
  EXPECT_EQ(ReadBytes(pair.peer, 5), "after");
}

// Three different failures: a descriptor of another type, a socket with no peer, and no descriptor
// at all. Both openers must give the same reason, which is searched for within the message.
TEST(SocketLine, RefusesWhatIsNotAConnectedSocket) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int unconnected = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const struct {
    int fd;
    const char* why;
  } cases[] = {
      {fds[0], "is not a socket"},
      {unconnected, "is not a connected socket"},
      {-1, "is not open"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(OpenSocketLine(c.fd, error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_FALSE(OpenTelnetLine(c.fd, error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  close(fds[0]);
  close(fds[1]);
  close(unconnected);
}

// ----- telnet --------------------------------------------------------------------------

constexpr int IAC = 255, DONT = 254, DO = 253, WILL = 251;
constexpr int kBinary = 0, kEcho = 1, kSga = 3, kNaws = 31;
// Five commands of three bytes, compared in this exact order. WILL offers what the line does
// itself, DO asks it of the client, so suppress-go-ahead and binary are settled for both
// directions and echo only for the line's.
const std::string kOffer =
    Bytes({IAC, WILL, kEcho, IAC, WILL, kSga, IAC, DO, kSga, IAC, WILL, kBinary, IAC, DO, kBinary});

TEST(TelnetLine, SpeaksTelnetWithAClient) {
  SocketPair pair;
  std::string error;
  auto line = OpenTelnetLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  // The offer goes out when the line opens.
  EXPECT_EQ(ReadBytes(pair.peer, kOffer.size()), kOffer);
  // Traced through: the two DO answers vanish, "hi" passes, CR NUL becomes CR, the doubled IAC
  // becomes one 0xFF, the NAWS offer vanishes but needs an answer, and CR LF becomes CR. That
  // leaves the five bytes expected below.
  WriteAll(pair.peer, Bytes({IAC, DO, kEcho, IAC, DO, kSga, 'h', 'i', '\r', 0, IAC, IAC, IAC, WILL, kNaws}) + "\r\n");
  EXPECT_EQ(TakeInput(*line, 5), "hi\r\xFF\r");
  // The refusal of NAWS goes out with the next flush.
  line->Flush(kWaitMs);
  // These are the first bytes after the offer, so the client's agreement to echo and
  // suppress-go-ahead drew no reply; answering an agreement could set both sides replying to each
  // other without end.
  EXPECT_EQ(ReadBytes(pair.peer, 3), Bytes({IAC, DONT, kNaws}));
  Send(*line, "\xFFok\r\n");
  // Five bytes become six: a data byte of 0xFF is doubled so the client does not take it for a
  // command, while CR LF goes out unchanged.
  EXPECT_EQ(ReadBytes(pair.peer, 6), Bytes({IAC, IAC, 'o', 'k', '\r', '\n'}));
  line->SetDtr(false);
  EXPECT_FALSE(line->Carrier());
  EXPECT_TRUE(SeesEndOfFile(pair.peer));
  line.reset();
  EXPECT_TRUE(IsOpen(pair.line));  // inherited: the BBS closes it
}

TEST(TelnetLine, PeerCloseIsLostCarrier) {
  SocketPair pair;
  std::string error;
  auto line = OpenTelnetLine(pair.line, error);
  ASSERT_TRUE(line) << error;
  pair.ClosePeer();
  // Called for its effect only: the byte never comes, but the read finds the end of file and marks
  // the carrier lost.
  TakeInput(*line, 1);
  EXPECT_FALSE(line->Carrier());
  EXPECT_EQ(line->InputFd(), -1);
}

TEST(ListenLine, TakesOneTelnetCallerOnLoopback) {
  const int port = FreePort();
  ASSERT_GT(port, 0);
  int client = -1;
  // OpenLine does not return until a caller has connected, so the caller has to come from another
  // thread.
  std::thread caller([&] {
    // The listener comes up when the line opens, a moment after this starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (client < 0 && std::chrono::steady_clock::now() < deadline) {
      // Until the listener is up a connect is refused, so it is tried again every millisecond. The
      // deadline makes sure the thread ends and can be joined.
      client = ConnectOnce(port);
      if (client < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::string error;
  auto line = OpenLine("listen:127.0.0.1:" + std::to_string(port), error);
  // The join comes before the first ASSERT because a failed one returns, and destroying a thread
  // not yet joined ends the program. After it, client can be read without a race.
  caller.join();
  ASSERT_TRUE(line) << error;
  ASSERT_GE(client, 0);
  EXPECT_EQ(ReadBytes(client, kOffer.size()), kOffer);
  WriteAll(client, "ok\r\n");
  // The LF after CR is dropped even though this client never answered the offer.
  EXPECT_EQ(TakeInput(*line, 3), "ok\r");
  Send(*line, "hello");
  EXPECT_EQ(ReadBytes(client, 5), "hello");
  // One caller only: the listener is closed once the caller is in.
  const int second = ConnectOnce(port);
  EXPECT_LT(second, 0);
  if (second >= 0) close(second);
  line->SetDtr(false);
  EXPECT_FALSE(line->Carrier());
  EXPECT_TRUE(SeesEndOfFile(client));
  close(client);
}

TEST(ListenLine, APortInUseIsAnError) {
  const int busy = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0 from the braces above, so the kernel picks it. The socket must really
  // listen, and stays open until the check is done, to keep the port taken.
  ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(busy, 1), 0);
  ASSERT_EQ(getsockname(busy, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  std::string error;
  EXPECT_FALSE(OpenListenLine("", port, error));
  EXPECT_EQ(error, "listen:127.0.0.1:" + std::to_string(port) + ": " + std::strerror(EADDRINUSE));
  close(busy);
}

// ----- standard input and output -------------------------------------------------------

TEST(StdioLine, OnATerminalRunsRawAndPutsTheModeBack) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  const pid_t child = StartChild([&] {
    // The fork copied the master as well. Were this copy left open, the parent's CloseMaster would
    // not hang up the terminal and the last step would wait in vain.
    close(pty.master);
    // O_NOCTTY keeps the terminal from becoming the child's controlling one, so its loss is seen
    // through the line and not as a signal.
    const int slave = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0 || dup2(slave, 0) < 0 || dup2(slave, 1) < 0) return 10;
    close(slave);
    std::string error;
    auto line = OpenLine("stdio", error);
    if (!line) return 11;
    termios mode{};
    if (tcgetattr(0, &mode) != 0 || (mode.c_lflag & (ICANON | kEcho | ISIG)) || (mode.c_oflag & OPOST)) return 12;
    Send(*line, "ready");
    if (TakeInput(*line, 3) != "abc") return 13;  // no Enter needed: raw
    Send(*line, "got:abc\n");
    line->Release();
    line.reset();
    // Besides the terminal mode, blocking reads must be back: O_NONBLOCK belongs to the open file,
    // which other processes may share.
    if (tcgetattr(0, &mode) != 0 || !(mode.c_lflag & ICANON) || (fcntl(0, F_GETFL) & O_NONBLOCK)) return 14;
    // A terminal that goes away is lost carrier.
    auto again = OpenLine("stdio", error);
    if (!again) return 15;
    // The "!" tells the parent that the second line is open; only then does it close the master.
    Send(*again, "!");
    TakeInput(*again, 1000);
    if (again->Carrier() || again->InputFd() != -1) return 16;
    return 0;
  });
  // The child's line is raw, so nothing it is sent is echoed, and its LF stays LF.
  EXPECT_EQ(ReadBytes(pty.master, 5), "ready");
  // Sent only after "ready", when the terminal is known to be raw. Earlier, the terminal could
  // echo the letters and hold them back until Enter.
  WriteAll(pty.master, "abc");
  EXPECT_EQ(ReadBytes(pty.master, 8), "got:abc\n");
  EXPECT_EQ(ReadBytes(pty.master, 1), "!");
  pty.CloseMaster();
  // Collected last, since the child's final step waits for the master to close.
  EXPECT_EQ(ExitCode(child), 0);
}

TEST(StdioLine, OnPipesEndOfFileAndHangUpAreLostCarrier) {
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t child = StartChild([&] {
    if (dup2(toChild[0], 0) < 0 || dup2(fromChild[1], 1) < 0) return 10;
    // The child must drop its own copy of toChild[1] in particular: while any write end is open,
    // its standard input never reaches end of file.
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
    std::string error;
    auto line = OpenLine("stdio", error);
    if (!line || !line->Carrier()) return 11;
    if (TakeInput(*line, 3) != "xyz") return 12;
    Send(*line, "ok");
    // The parent closes its end after "ok": end of file.
    TakeInput(*line, 1000);
    if (line->Carrier() || line->InputFd() != -1) return 13;
    line->Release();
    line.reset();
    if (fcntl(0, F_GETFL) & O_NONBLOCK) return 14;
    return 0;
  });
  // The parent drops the ends it does not use. With fromChild[1] closed here, a child that dies
  // early shows as end of file instead of a full wait.
  close(toChild[0]);
  close(fromChild[1]);
  WriteAll(toChild[1], "xyz");
  EXPECT_EQ(ReadBytes(fromChild[0], 2), "ok");
  close(toChild[1]);
  close(fromChild[0]);
  EXPECT_EQ(ExitCode(child), 0);
}

TEST(StdioLine, AHangUpIsLostCarrier) {
  int toChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  const pid_t child = StartChild([&] {
    // The child keeps its copy of the write end, so standard input does not reach end of file when
    // the parent closes its ends. The carrier can then fall only through the noted hang-up.
    if (dup2(toChild[0], 0) < 0) return 10;
    std::string error;
    auto line = OpenLine("stdio", error);
    if (!line || !line->Carrier()) return 11;
    // The call names no line, so what it notes holds for the whole process. In a child it cannot
    // mark the lines of other tests as hung up.
    NoteLineHangUp();
    if (line->Carrier()) return 12;
    return 0;
  });
  close(toChild[0]);
  close(toChild[1]);
  EXPECT_EQ(ExitCode(child), 0);
}

// ----- serial --------------------------------------------------------------------------

TEST(SerialLine, OnAPseudoTerminal) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  // A second handle on the device shows the settings it is left with.
  ASSERT_TRUE(pty.OpenWatch());
  std::string error;
  auto line = OpenLine("serial:" + pty.slave, error);
  ASSERT_TRUE(line) << error;
  EXPECT_TRUE(line->Carrier());  // no modem lines: always there
  EXPECT_FALSE(line->HasModemControl());
  // Without modem control, moving DTR must do no harm: the bytes below still have to pass both
  // ways.
  line->SetDtr(false);
  line->SetDtr(true);
  // On a terminal in its usual mode CR would arrive as LF, and nothing would arrive before a line
  // end. Both show here if the device is not raw.
  WriteAll(pty.master, "at\r\xFF");
  EXPECT_EQ(TakeInput(*line, 4), "at\r\xFF");
  Send(*line, "a\nb\xFF");
  EXPECT_TRUE(line->OutputEmpty());
  EXPECT_EQ(ReadBytes(pty.master, 4), "a\nb\xFF");  // raw: LF not turned into CR LF
  line->Release();
  // Read through the second handle, which shows the device itself and does not depend on the
  // line's descriptor.
  EXPECT_TRUE(pty.Mode().c_lflag & ICANON);
}

TEST(SerialLine, ADeviceThatGoesAwayIsLostCarrier) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  std::string error;
  auto line = OpenSerialLine(pty.slave, error);
  ASSERT_TRUE(line) << error;
  pty.CloseMaster();
  // The loss is noticed by reading, so one read has to be tried before the carrier is asked for.
  TakeInput(*line, 1);
  EXPECT_FALSE(line->Carrier());
}

TEST(SerialLine, RefusesWhatIsNotATerminal) {
  std::string error;
  // /dev/null opens without trouble and fails only the terminal check, while the second path
  // already fails to open; each has its own message.
  EXPECT_FALSE(OpenSerialLine("/dev/null", error));
  EXPECT_EQ(error, "serial:/dev/null: not a serial device");
  EXPECT_FALSE(OpenSerialLine("/nonexistent/ttyS9", error));
  EXPECT_EQ(error, std::string("serial:/nonexistent/ttyS9: ") + std::strerror(ENOENT));
}

// ----- nothing attached, and the choice of line ----------------------------------------

TEST(NullLine, HasNoCarrierAndDropsOutput) {
  auto line = OpenNullLine();
  EXPECT_EQ(line->InputFd(), -1);
  EXPECT_FALSE(line->Carrier());
  Send(*line, "lost");
  EXPECT_TRUE(line->OutputEmpty());
  std::deque<uint8_t> input;
  // Reading without a descriptor must simply add nothing, so callers need no special case for this
  // line.
  line->ReadAvailable(input);
  EXPECT_TRUE(input.empty());
}

TEST(OpenLine, OpensEachKindItNames) {
  SocketPair socketPair, telnetPair;
  Pty pty;
  // Descriptors are passed as decimal text, the way a setting names one the process already holds.
  // The pairs outlive each line opened in the loop.
  const std::string settings[] = {"null", "socket:" + std::to_string(socketPair.line),
                               "telnet:" + std::to_string(telnetPair.line), "serial:" + pty.slave};
  for (const auto& setting : settings) {
    std::string error;
    auto line = OpenLine(setting, error);
    ASSERT_TRUE(line) << setting << ": " << error;
    // Only a modem line can go on in voice.
    EXPECT_EQ(line->HasTelephone(), setting.rfind("serial:", 0) == 0) << setting;
  }
}

TEST(OpenLine, SaysWhatIsWrongWithASetting) {
  // A message that quotes the setting comes from reading it. "socket:999" reads well and fails
  // only on opening, so it is not quoted; the case needs descriptor 999 to be unused in the test
  // process.
  const struct {
    std::string setting, error;
  } cases[] = {
      {"",
       "not set (one of stdio, socket:N, telnet:N, listen:PORT, listen:HOST:PORT, serial:DEVICE, "
       "serial:DEVICE:BAUD or null)"},
      {"bogus",
       "\"bogus\" is not a line (one of stdio, socket:N, telnet:N, listen:PORT, listen:HOST:PORT, "
       "serial:DEVICE, serial:DEVICE:BAUD or null)"},
      {"STDIO", "\"STDIO\" is not a line"},
      {"null:1", "\"null:1\" is not a line"},
      {"socket:abc", "\"socket:abc\": socket: needs a descriptor number"},
      {"socket:", "\"socket:\": socket: needs a descriptor number"},
      {"socket:-1", "\"socket:-1\": socket: needs a descriptor number"},
      {"telnet:3x", "\"telnet:3x\": telnet: needs a descriptor number"},
      {"socket:999", "socket:999: descriptor 999 is not open"},
      {"listen:", "\"listen:\": listen: needs a port number from 1 to 65535"},
      {"listen:0", "\"listen:0\": listen: needs a port number from 1 to 65535"},
      {"listen:65536", "\"listen:65536\": listen: needs a port number from 1 to 65535"},
      {"listen:localhost:", "\"listen:localhost:\": listen: needs a port number from 1 to 65535"},
      {"listen:telnet", "\"listen:telnet\": listen: needs a port number from 1 to 65535"},
      {"serial:", "\"serial:\": serial: needs a device"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(OpenLine(c.setting, error)) << c.setting;
    // Only the start is compared, so the short entries may leave out the list of valid forms that
    // the first two spell out in full.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.setting << " -> " << error;
  }
}

}  // namespace
}  // namespace gabby
