// The real Linux machine behind the platform interface: the sysop's console
// in a terminal, the caller's line on one of the GABBY_LINE back-ends, real
// time, files by DOS path, the command processor and the speaker.
//
// Nothing here busy-waits: every wait blocks in poll() on the console and the
// line, and the console is drawn and the line's output flushed before it.
// While input keeps the program from waiting, the console is still drawn
// every kRedrawMs.
#pragma once

#include <poll.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/linux/line.h"
#include "platform/linux/terminal_console.h"
#include "platform/linux/tmux_console.h"
#include "platform/platform.h"

namespace gabby {

// Opens /dev/null on each of descriptors 0-2 that is closed, so that nothing
// the program opens later (the signals' wake-up pipe, the line, a file) gets
// a standard stream's number and is read or written as one. Called first.
void MakeStandardStreamsValid();

class LinuxPlatform : public Platform {
 public:
  // The caller's bytes the door has not taken yet; beyond it the line is
  // left unread and the caller's side waits (TCP pushes back).
  static constexpr std::size_t kInputQueueLimit = 4096;

  // linux_platform.cpp: construction and the console, the keys, the
  // environment and arguments, the end of the process, random numbers.
  LinuxPlatform(int argc, char** argv);
  ~LinuxPlatform() override;

  bool KeyAvailable() override;
  int PeekKey() override;
  uint8_t ReadKey() override;
  void FlushTypeAhead() override;
  std::size_t PeekKeys(uint8_t* out, std::size_t most) override;
  void SkipKeys(std::size_t n) override;

  uint8_t VideoMode() override { return kVideoModeColourText; }
  bool HasEgaOrVga() override { return true; }

  std::optional<std::string> GetEnv(std::string_view name) override;
  std::vector<std::string> Environment() override;
  std::vector<std::string> Arguments() override { return arguments_; }
  DosFiles& Files() override { return files_; }
  void EndProcess(int code) override;

  // SIGTERM, SIGINT or SIGHUP came.
  bool EndRequested() override;
  // Without a console: on standard error, where a BBS that captures it shows
  // why a door misbehaved.
  void ReportError(std::string_view message) override;

  void SeedRandomFromTime() override;
  uint32_t Random(uint32_t n) override;

  // waits_and_clock.cpp: real time and the waits.
  DosDate Date() override;
  DosTime Time() override;
  void PauseMs(uint32_t ms) override;
  uint32_t PauseUnlessEnded(uint32_t ms, uint32_t stepMs) override;
  uint64_t MonotonicMs() override;
  void WaitForInput(uint32_t timeoutMs) override;
  bool WaitForKey(uint32_t timeoutMs) override;
  bool WaitForKeyUnlessEnded(uint32_t stepMs) override;
  void WaitForCallerByte(uint32_t timeoutMs) override;

  // speaker.cpp: the tone on a Linux virtual console, a bell elsewhere.
  void ToneOn(uint16_t hertz) override;
  void ToneOff() override;

  // command_processor.cpp: a shell or program on the sysop's terminal.
  CommandProcessorResult RunCommandProcessor(const std::string& program,
                                             const std::vector<std::string>& environment,
                                             std::string_view notice) override;

  // linux_fossil.cpp: the FOSSIL calls on the caller's line (line_).
  uint16_t FossilInit(uint16_t port) override;
  void FossilSetFlowControl(uint16_t port, uint8_t mask) override;
  uint16_t FossilStatus(uint16_t port) override;
  int FossilPeek(uint16_t port) override;
  uint8_t FossilReceive(uint16_t port) override;
  std::size_t FossilPeekBlock(uint16_t port, uint8_t* out, std::size_t most) override;
  void FossilSkip(uint16_t port, std::size_t n) override;
  void FossilTransmit(uint16_t port, uint8_t ch) override;
  void FossilTransmitBlock(uint16_t port, const uint8_t* data, std::size_t n) override;
  void FossilSetDtr(uint16_t port, bool raised) override;
  void FossilDeinit(uint16_t port) override;
  void FossilFlushOutput(uint16_t port) override;
  void FossilPurgeInput(uint16_t port) override;
  bool LineHasTelephone() override;
  bool LineHasModemControl() override;
  std::string TakeStartupNote() override;
  // line_utf8.cpp: a converting line in front of line_.
  void LineConvertsUtf8(bool utf8) override;
  void UseDroppedLine(const DroppedLine& line) override;

  // tmux_console_selection.cpp: the console in a tmux session
  // (GABBY_CONSOLE=tmux, or the configuration's wish when GABBY_CONSOLE
  // says nothing).
  void OfferAttachableConsole(const AttachableConsole& console) override;
  std::string AttachCommand() override { return tmux_.AttachCommand(); }
  void DescribeActivity(std::string_view activity) override { tmux_.Describe(activity); }

  // side_program.cpp: a program beside the session, ended after its bound.
  std::string StartSideProgram(const SideProgram& program) override;

 private:
  // linux_platform.cpp.
  void OpenConsole();
  // OpenConsole and the signal handlers that restore its terminal.
  void OpenConsoleNow();
  // Take signals and the keys, the caller's bytes or both that have
  // arrived, without waiting.
  void TakeKeys();
  void TakeCallerBytes();
  void Pump();
  void TakeSignals();
  // The sysop's terminal went away: nobody is left to read the screen or
  // press a key, so the session ends the orderly way, as on SIGTERM.
  void LoseConsole();
  // Looks, without waiting, whether the console's terminal is still there.
  void CheckConsole();
  // Prints what the console showed last, and the exit note, on fd.
  void PrintFinalScreen(int fd);

  // linux_fossil.cpp: the wait for a listen: line's caller.
  void ShowWaitForCaller(const std::string& address);
  // Takes the keys pressed; true when one of them ends the wait.
  bool SysopEndsWait();

  // waits_and_clock.cpp.
  // Brings the terminal up to date and pushes the caller's output out:
  // done before anything that blocks.
  void BeforeBlocking();
  // Draws the console (and rings its bells) when kRedrawMs have passed since
  // it was last drawn: a flood of input never freezes the sysop's screen.
  void RedrawIfDue();
  void DrawConsole();
  // What ends a BlockForInput: input of either side, or of one only (the
  // other side's input is then taken into its queue and waited past).
  enum class Wake { kAnyInput, kKey, kCallerByte };
  // Blocks until input that wakes it arrives or timeoutMs passes (-1: no
  // limit); wakes for signals, a lost console and a line that drops too.
  void BlockForInput(int timeoutMs, Wake wake = Wake::kAnyInput);
  // Waits up to kDrawAfterQuietMs of the timeout for input, then draws the
  // console; false when input (or anything else) came first, or the time
  // ran out. The timeout left is given back.
  bool DrawOnceInputPauses(uint32_t& timeoutMs);
  // The descriptors a poll() watches (waits_and_clock.cpp).
  struct PollSet;
  // Adds what a wait or a pause watches: the console for consoleEvents;
  // while the line is up its input for lineEvents and its output still
  // queued; the signals' wake-up.
  void WatchForWait(PollSet& set, bool lineUp, short consoleEvents, short lineEvents);
  // One poll() of BlockForInput; false when the wait is over.
  bool PollOnce(int timeoutMs, Wake wake);
  // One poll() of PauseUnlessEnded; false when the pause is over.
  bool PauseOnce(int timeoutMs);

  // The line is up: there is one, and its carrier has not gone.
  bool LineUp();
  // A wait or a pause let time pass: the console and the line are read
  // again. Between waits a side that had nothing more is not asked again:
  // the next wait's poll() sees whatever arrives meanwhile.
  void InputMayHaveCome();
  // Before a wait: a side read dry since the last wait is read again only
  // when something came for it meanwhile.
  void NoteInputMeanwhile();

  // A wait that found nothing looks at the signals again after this long.
  static constexpr int kSignalCheckMs = 250;
  // The clock reads this at its first reading: the last millisecond of a
  // timer tick, so that whoever waits for the tick's edge (the delay
  // calibration at start-up, as on the PC) waits 1 ms, not up to a tick.
  static constexpr uint64_t kClockStartMs = 54;
  // The sysop's screen is at most this old while input keeps coming.
  static constexpr uint64_t kRedrawMs = 50;
  // How long the input must pause before an idle wait draws the screen.
  static constexpr uint32_t kDrawAfterQuietMs = 10;
  // When the call ends (the line handed back, DTR lowered, the driver's
  // flush) the line may take this long without taking anything before what
  // is left for it is dropped. Everywhere else the line's output is pushed
  // without waiting, so a caller who stops reading never holds up the
  // console.
  static constexpr unsigned kFlushBeforeWaitMs = 3000;
  // How long the end of a call waits for the line: that, or
  // kFlushWhenEndingMs once the program was asked to end (a signal, the
  // sysop's terminal gone).
  unsigned EndOfCallFlushMs();
  // How many more of the caller's bytes the queue takes.
  std::size_t InputRoom() const {
    return input_.size() < kInputQueueLimit ? kInputQueueLimit - input_.size() : 0;
  }
  // The queue is still half full: the line is left unread (a wait watches
  // it only for the caller hanging up) until the door has taken more, so
  // a flood is then read thousands of bytes at a time, not a few.
  bool InputQueueHalfFull() const { return input_.size() >= kInputQueueLimit / 2; }

  std::vector<std::string> arguments_;
  DosFiles files_;
  std::mt19937 random_;

  TerminalConsole terminal_;
  bool hasConsole_ = false;
  // Neither GABBY_LINE nor GABBY_CONSOLE is set and the terminal may be the
  // caller's: the console opens once the line is known (UseDroppedLine, or
  // the first FossilInit without a drop file).
  bool consoleDeferred_ = false;
  TmuxConsole tmux_;
  // GABBY_CONSOLE=tmux: the console opens once the door names its node.
  bool consoleWaitsForTmux_ = false;
  uint64_t lastDrawMs_ = 0;
  uint64_t lastDrawCoarseMs_ = 0;  // the same on the coarse clock
  // Keys or caller bytes were taken since the console was last drawn.
  bool inputSinceDraw_ = false;
  uint32_t bellsShown_ = 0;
  std::deque<uint8_t> keys_;
  // When the last wait's poll returned: a wait that follows within
  // kMeanwhileLookAfterUs takes no extra look at both sides.
  uint64_t polledAtUs_ = 0;
  static constexpr uint64_t kMeanwhileLookAfterUs = 50;
  // The console or the line was read since the last wait and had nothing
  // more (see InputMayHaveCome).
  bool keysTaken_ = false;
  bool lineTaken_ = false;
  uint64_t clockOriginMs_ = 0;

  std::unique_ptr<LineBackend> line_;
  bool lineIsStdio_ = false;
  // The line a drop file named, as a GABBY_LINE setting; used when
  // GABBY_LINE names none.
  std::string droppedLine_;
  bool carrierLost_ = false;
  // A signal asked the program to end.
  bool endRequested_ = false;
  std::deque<uint8_t> input_;

  bool toneOn_ = false;
  // Said after the final screen when the program ends (why no line opened).
  std::string exitNote_;
  // Why no console opened, for the chat log.
  std::string startupNote_;
};

}  // namespace gabby
