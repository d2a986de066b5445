// Live tests: the built programs on real terminals (tmux panes), a real
// telnet client and real sockets on the loopback address.
//
// Waits here are for readiness (a pane showing a text, a port accepting),
// bounded by a deadline so a broken program fails the test instead of
// hanging it; no test asserts how long anything takes.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/loopback.h"

namespace gabby::live {

using testing::ConnectOnce;
using testing::FreePort;
using testing::LoopbackAddress;

inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// Polls until the condition holds or the deadline passes.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// Connects to the loopback port, retrying while the listener comes up; -1 on
// failure.
inline int ConnectLoopback(int port) {
  int fd = -1;
  WaitUntil([&] {
    fd = ConnectOnce(port);
    return fd >= 0;
  });
  return fd;
}

// Reads what has arrived on a non-blocking descriptor into seen.
inline void ReadSome(int fd, std::string& seen) {
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
    seen.append(buf, static_cast<std::size_t>(n));
}

// Reads what arrives on fd into seen until the text is among it or the
// deadline passed.
inline bool ReadUntil(int fd, const std::string& text, std::string& seen) {
  return WaitUntil([&] {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 20) > 0) {
      char buf[65536];
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<std::size_t>(n));
    }
    return seen.find(text) != std::string::npos;
  });
}

// A tmux server of our own (its own socket), so the tests never touch a
// tmux the developer runs.
class Tmux {
 public:
  Tmux() : socket_("gabby-live-" + std::to_string(getpid())) {}
  ~Tmux() { Shell(Base() + " kill-server 2>/dev/null"); }

  std::string Base() const { return "tmux -L " + socket_; }

  // A window of 100 x 30 running the command in a shell that notes its exit
  // status in statusFile and keeps the pane open.
  void Start(const std::string& name, const std::string& command, const std::string& statusFile) {
    const std::string wrapped = command + "; echo $? > " + Quote(statusFile) + "; exec sleep 600";
    const std::string op = started_ ? " new-window -t live -n " + name
                                    : " new-session -d -s live -x 100 -y 30 -n " + name;
    Shell(Base() + op + " " + Quote("exec bash -c " + Quote(wrapped)) + " 2>&1");
    if (!started_) Shell(Base() + " set -g remain-on-exit on");
    started_ = true;
  }

  std::string Capture(const std::string& name) const {
    return Shell(Base() + " capture-pane -p -t live:" + name + " 2>/dev/null");
  }
  bool Shows(const std::string& name, const std::string& text) const {
    return Capture(name).find(text) != std::string::npos;
  }
  bool WaitFor(const std::string& name, const std::string& text) const {
    return WaitUntil([&] { return Shows(name, text); });
  }
  // Keys as tmux names them (literal text with -l).
  void Keys(const std::string& name, const std::string& keys) const {
    Shell(Base() + " send-keys -t live:" + name + " " + keys);
  }
  void Type(const std::string& name, const std::string& text) const {
    Shell(Base() + " send-keys -l -t live:" + name + " " + Quote(text));
  }
  std::string Format(const std::string& name, const std::string& format) const {
    return Shell(Base() + " display -p -t live:" + name + " " + Quote(format));
  }

 private:
  std::string socket_;
  bool started_ = false;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A demo BBS in a fresh directory, made by the demo tool.
class DemoSystem {
 public:
  DemoSystem() {
    char tmpl[] = "/tmp/gabby-live-XXXXXX";
    dir_ = mkdtemp(tmpl);
    made_ = Shell(std::string(MAKE_DEMO_BINARY) + " " + Quote(dir_) + " 2>&1");
  }
  // What the demo tool said; it names the directory when all went well.
  bool Made() const { return made_.find("Demo system") != std::string::npos; }
  ~DemoSystem() { std::filesystem::remove_all(dir_); }
  const std::string& Dir() const { return dir_; }
  std::string Log() const { return ReadText(dir_ + "/GABBY/GABBY.LOG"); }
  // The environment a BBS would give the door.
  std::string Environment(const std::string& line) const {
    return "GABBY_DRIVE_C=" + Quote(dir_) + " GABBY='C:\\GABBY' GABBY_LINE=" + Quote(line) +
           " TERM=xterm-256color";
  }
  std::string StatusFile() const { return dir_ + "/exit-status"; }
  // The exit status the wrapped command left, or -1 while it runs.
  int ExitStatus() const {
    const std::string s = ReadText(StatusFile());
    return s.empty() ? -1 : std::atoi(s.c_str());
  }

 private:
  std::string dir_;
  std::string made_;
};

// `gabby -s` of the demo system on the line, in a tmux window (the sysop's
// terminal).
inline void StartSysop(Tmux& tmux, const DemoSystem& demo, const std::string& line,
                       const std::string& window = "sysop") {
  tmux.Start(window, demo.Environment(line) + " " + GABBY_BINARY + " -s", demo.StatusFile());
}

// The stock telnet client calling the port, in the "caller" window; the
// environment entries, when given, go before it.
inline void StartTelnetCaller(Tmux& tmux, const DemoSystem& demo, int port,
                              const std::string& environment = "") {
  tmux.Start("caller", environment + "telnet 127.0.0.1 " + std::to_string(port),
             demo.Dir() + "/telnet-status");
}

// In a forked child: fd is also at descriptor `at`, kept across exec.
inline void InheritAt(int fd, int at) {
  // dup2 onto itself would keep close-on-exec.
  if (fd == at) {
    fcntl(at, F_SETFD, 0);
  } else {
    dup2(fd, at);
  }
}

// In a forked child: becomes `gabby -s` of the demo system in dir on the
// line, with the console named; the rest of the environment stays.
[[noreturn]] inline void ExecGabbyOnLine(const std::string& dir, const std::string& line,
                                         const std::string& console) {
  setenv("GABBY_DRIVE_C", dir.c_str(), 1);
  setenv("GABBY", "C:\\GABBY", 1);
  setenv("GABBY_LINE", line.c_str(), 1);
  setenv("GABBY_CONSOLE", console.c_str(), 1);
  execl(GABBY_BINARY, GABBY_BINARY, "-s", static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace gabby::live
