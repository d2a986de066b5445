// The console key decoder: bytes a terminal sends (escape sequences of any
// kind, UTF-8, lone ESCs) typed into a pseudo-terminal the console reads
// through ncurses. What comes out are the PC's key codes: every extended key
// is the extended mark and its scan code.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/keys.h"
#include "platform/linux/terminal_console.h"
#include "tests/support/pty_pair.h"

namespace {

// One pseudo-terminal and one console for the whole run: ncurses opens a
// terminal far more slowly than it decodes keys.
struct Terminal {
  gabby::testing::PtyPair pty;
  gabby::TerminalConsole console;

  Terminal() {
    setenv("TERM", "xterm-256color", 1);
    if (pty.slave.empty()) Fail("no pseudo-terminal");
    pty.Resize(25, 80);
    pty.NonBlocking();
    std::string error;
    if (!console.Open(pty.slave, error)) Fail(error.c_str());
  }

  [[noreturn]] static void Fail(const char* why) {
    std::fprintf(stderr, "console_keys_fuzz: %s\n", why);
    std::exit(1);
  }

  // What the console wrote is only read away, so it never fills the pty.
  void DrainOutput() const {
    char buffer[4096];
    while (read(pty.master, buffer, sizeof buffer) > 0) {
    }
  }

  // Reads keys until the terminal has been quiet for longer than the escape
  // delay, so a trailing ESC has been decided too.
  void ReadAll(std::deque<uint8_t>& keys) {
    for (;;) {
      DrainOutput();
      console.ReadKeys(keys);
      pollfd p{console.InputFd(), POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) break;
    }
    console.ReadKeys(keys);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Terminal terminal;
  // A terminal sends keys, not files: what fits the pty's input queue at once.
  if (size > 1024) return 0;
  if (size > 0 && write(terminal.pty.master, data, size) != static_cast<ssize_t>(size)) {
    Terminal::Fail("the pty took less than was typed");
  }
  std::deque<uint8_t> keys;
  terminal.ReadAll(keys);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != gabby::keys::kExtended) continue;
    if (i + 1 == keys.size()) {
      std::fprintf(stderr, "an extended key without its scan code\n");
      std::abort();
    }
    ++i;
  }
  return 0;
}
