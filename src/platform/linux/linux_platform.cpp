// LinuxPlatform's core: construction and the console, taking signals and
// keys, reading keys, the environment, the end of the process and random
// numbers. The FOSSIL calls, the waits and the clock, the command processor
// and the speaker have files of their own.
#include "platform/linux/linux_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/keys.h"
#include "platform/linux/signals.h"
#include "platform/linux/terminal_text.h"

extern char** environ;

namespace gabby {

namespace {

// True when fd is this process's controlling terminal, the one /dev/tty
// opens (which stat() of /dev/tty itself cannot tell: that is a device of
// its own).
bool IsControllingTerminal(int fd) {
  const pid_t session = getsid(0);
  return isatty(fd) && session != -1 && tcgetsid(fd) == session;
}

}  // namespace

void MakeStandardStreamsValid() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number: this one, the others being open.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

LinuxPlatform::LinuxPlatform(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
  files_.MapDrivesFromEnvironment();
  const char* line = std::getenv("GABBY_LINE");
  lineIsStdio_ = line != nullptr && std::string(line) == "stdio";
  const char* console = std::getenv("GABBY_CONSOLE");
  // Without either setting a BBS may have started the door on the caller's
  // terminal, which a drop file tells: the console waits for the line.
  consoleDeferred_ = (line == nullptr || *line == '\0') &&
                     (console == nullptr || *console == '\0') &&
                     (IsControllingTerminal(STDIN_FILENO) || IsControllingTerminal(STDOUT_FILENO));
  if (consoleDeferred_) {
    InstallSignalHandlers(nullptr);
    return;
  }
  OpenConsoleNow();
}

void LinuxPlatform::OpenConsoleNow() {
  OpenConsole();
  InstallSignalHandlers(hasConsole_ ? &terminal_ : nullptr);
}

LinuxPlatform::~LinuxPlatform() {
  terminal_.Close();
  tmux_.Close();
}

void LinuxPlatform::OpenConsole() {
  const char* setting = std::getenv("GABBY_CONSOLE");
  std::string device = setting ? setting : "";
  if (device == "none") return;
  consoleWaitsForTmux_ = device == kTmuxConsole;
  if (consoleWaitsForTmux_) return;
  // The caller's terminal is never the sysop's console.
  if (device.empty() && lineIsStdio_ &&
      (IsControllingTerminal(STDIN_FILENO) || IsControllingTerminal(STDOUT_FILENO))) {
    return;
  }
  std::string error;
  hasConsole_ = terminal_.Open(device, error);
  if (hasConsole_) return;
  // Said at once: the caller may be typing to nobody while the sysop sees
  // nothing.
  startupNote_ = "GABBY: no console for the sysop: " + error;
  ReportError(startupNote_);
  if (!device.empty()) exitNote_ = "GABBY_CONSOLE: " + error;
}

void LinuxPlatform::UseDroppedLine(const DroppedLine& line) {
  const char* setting = std::getenv("GABBY_LINE");
  if (setting != nullptr && *setting != '\0') return;
  droppedLine_ = DroppedLineSetting(line);
  lineIsStdio_ = droppedLine_ == "stdio";
  // On standard input and output the terminal is the caller's: the sysop
  // has no console then, unless GABBY_CONSOLE names one.
  if (consoleDeferred_ && !lineIsStdio_) OpenConsoleNow();
  consoleDeferred_ = false;
}

std::string LinuxPlatform::TakeStartupNote() {
  std::string note;
  note.swap(startupNote_);
  return note;
}

// ----- signals, keys and the line ---------------------------------------------------------

void LinuxPlatform::TakeSignals() {
  if (TakeHangUp()) {
    carrierLost_ = true;
    endRequested_ = true;
  }
  if (TakeTerminateRequest()) {
    // The orderly way out: the line counts as gone, and the session's loops
    // end on the request also where carrier does not count (test mode, voice).
    endRequested_ = true;
    carrierLost_ = true;
  }
}

void LinuxPlatform::LoseConsole() {
  hasConsole_ = false;
  exitNote_ = "GABBY: the sysop's terminal went away";
  endRequested_ = true;
  carrierLost_ = true;
}

bool LinuxPlatform::EndRequested() {
  TakeSignals();
  return endRequested_;
}

unsigned LinuxPlatform::EndOfCallFlushMs() {
  TakeSignals();
  return endRequested_ ? kFlushWhenEndingMs : kFlushBeforeWaitMs;
}

// Input just taken is answered before the screen is drawn: its echo leaves
// first, and the wait after it draws. Only a look that took nothing draws
// a screen that is due, which a long burst still brings often enough.

void LinuxPlatform::TakeKeys() {
  TakeSignals();
  if (hasConsole_ && !keysTaken_) {
    // ReadKeys reads the terminal dry.
    const std::size_t queued = keys_.size();
    terminal_.ReadKeys(keys_);
    keysTaken_ = true;
    if (keys_.size() != queued) {
      inputSinceDraw_ = true;
      return;
    }
  }
  RedrawIfDue();
}

void LinuxPlatform::TakeCallerBytes() {
  TakeSignals();
  if (line_ && !InputQueueHalfFull() && !lineTaken_) {
    const std::size_t room = InputRoom();
    const std::size_t queued = input_.size();
    line_->ReadAvailable(input_, room);
    // A read that filled the room may have left more behind.
    lineTaken_ = input_.size() - queued < room;
    if (input_.size() != queued) {
      inputSinceDraw_ = true;
      return;
    }
  }
  RedrawIfDue();
}

void LinuxPlatform::Pump() {
  TakeKeys();
  TakeCallerBytes();
}

bool LinuxPlatform::KeyAvailable() {
  TakeKeys();
  return !keys_.empty();
}

int LinuxPlatform::PeekKey() {
  TakeKeys();
  return keys_.empty() ? -1 : keys_.front();
}

uint8_t LinuxPlatform::ReadKey() {
  // Without a console nobody is there to press a key, and after an end
  // request nobody will: a question waiting for one takes Enter, its
  // default, instead of hanging.
  for (;;) {
    TakeKeys();
    if (!keys_.empty()) break;
    if (!hasConsole_ || endRequested_) return keys::kEnter;
    BeforeBlocking();
    BlockForInput(kSignalCheckMs, Wake::kKey);
  }
  const uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

std::size_t LinuxPlatform::PeekKeys(uint8_t* out, std::size_t most) {
  TakeKeys();
  const std::size_t n = std::min(most, keys_.size());
  std::copy(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(n), out);
  return n;
}

void LinuxPlatform::SkipKeys(std::size_t n) {
  keys_.erase(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(std::min(n, keys_.size())));
}

void LinuxPlatform::FlushTypeAhead() {
  InputMayHaveCome();
  TakeKeys();
  keys_.clear();
}

// ----- environment ------------------------------------------------------------------------

std::optional<std::string> LinuxPlatform::GetEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::vector<std::string> LinuxPlatform::Environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

// ----- the end of the process -------------------------------------------------------------

// What the console showed last stays readable after the program ends: on the
// sysop's terminal below the restored screen, or on standard error when there
// is no console (a BBS that captures it can show why a door failed).
void LinuxPlatform::PrintFinalScreen(int fd) {
  int last = 0;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    if (console.RowText(row).find_first_not_of(' ') != std::string::npos) last = row;
  }
  std::string text;
  for (int row = 1; row <= last; ++row) {
    std::string cells = console.RowText(row);
    cells.erase(cells.find_last_not_of(' ') + 1);
    AppendGlyphLine(text, cells);
  }
  // The note may quote outside text: nothing in it may act on the terminal.
  if (!exitNote_.empty()) text += PlainText(exitNote_) + '\n';
  for (const std::string& line : reportLines) AppendGlyphLine(text, line);
  WriteAll(fd, text);
}

void LinuxPlatform::ReportError(std::string_view message) {
  if (hasConsole_) return;
  std::string text;
  AppendGlyphLine(text, message);
  WriteAll(STDERR_FILENO, text);
}

void LinuxPlatform::EndProcess(int code) {
  // An exit that did not come through DeinitFossil (a fatal error) still
  // hands the line back: its settings restored, nothing of the BBS's closed.
  if (line_) {
    line_->Flush(EndOfCallFlushMs());
    line_->Release();
  }
  ToneOff();
  // The terminal's descriptor goes with the console; keep a copy to print on.
  const int fd = hasConsole_ ? dup(terminal_.OutputFd()) : STDERR_FILENO;
  if (hasConsole_) terminal_.Close();
  PrintFinalScreen(fd);
  tmux_.Close();
  std::fflush(nullptr);
  _exit(code);
}

// ----- random -----------------------------------------------------------------------------

void LinuxPlatform::SeedRandomFromTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  random_.seed(static_cast<uint32_t>(static_cast<uint64_t>(now.tv_nsec) ^
                                     static_cast<uint64_t>(now.tv_sec)));
}

uint32_t LinuxPlatform::Random(uint32_t n) {
  if (n == 0) return 0;
  return std::uniform_int_distribution<uint32_t>(0, n - 1)(random_);
}

}  // namespace gabby
