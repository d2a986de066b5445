// The simulated PC: the machine every end-to-end test runs the program on.
//
// A test sets the machine up (arguments, environment, files, the wall clock,
// keys the sysop presses and bytes the caller sends at given virtual times,
// carrier drops), runs the program, then reads what happened: the exit code,
// every byte sent to the caller with its time, the caller's screen as a real
// terminal shows it, the sysop's screen cells, DTR changes, tones and files.
//
//   SimulatedPc pc;
//   pc.Arguments({"-S"});
//   pc.WriteFile("GABBY.CTL", "...");
//   pc.Caller(1000, "Hello\r");
//   pc.ExtendedKey(5000, ScanAlt('X'));
//   EXPECT_EQ(pc.Run([] { StartUp(); }), 0);
//   EXPECT_EQ(pc.CallerSees().Row(3), "Hello");
//
// Time is virtual: it starts at 0 ms and moves only when the program pauses
// or waits, so a page of sixteen seconds runs in an instant. A program that
// waits for something that will never come, or runs past the time limit, or
// spins without ever waiting, is stopped and the test fails with a message
// saying what it was doing; a run never hangs the test.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/sim/caller_screen.h"
#include "platform/sim/sim_files.h"
#include "platform/utf8_conversion.h"

namespace gabby::sim {

// A byte sent to the caller (FOSSIL transmit) and when.
struct SentByte {
  uint64_t ms;
  uint8_t byte;
};

struct DtrChange {
  uint64_t ms;
  bool raised;
};

// A speaker change; hertz 0 is tone off.
struct Tone {
  uint64_t ms;
  uint16_t hertz;
  bool operator==(const Tone&) const = default;
};

// One call of the FOSSIL driver other than the status and peek polls.
// value is the call's argument (the byte sent or received, the DTR level,
// the flow-control mask), -1 when it has none.
struct FossilCall {
  uint64_t ms;
  uint8_t function;  // 01h transmit, 02h receive, 04h init, 05h deinit, 06h DTR,
                     // 08h flush, 0Ah purge, 0Fh flow control
  uint16_t port;
  int value;
};

// A start of the command processor.
struct ShellRun {
  uint64_t ms;
  std::string program;
  std::vector<std::string> environment;
  std::string notice;
};

// A start of a program beside the session.
struct SideRun {
  uint64_t ms;
  SideProgram program;
};

class SimulatedPc : public Platform {
 public:
  // What Run returns when the program did not end through ExitProcess.
  static constexpr int kReturnedWithoutExit = -1000;
  static constexpr int kStalled = -1001;
  // What Run returns when the run was stopped by StopAt.
  static constexpr int kStopped = -1002;
  static constexpr uint64_t kDefaultTimeLimitMs = 4ull * 60 * 60 * 1000;

  // A fresh machine with an empty temporary directory as drive C:, the root
  // and the current directory.
  SimulatedPc();
  ~SimulatedPc() override;
  SimulatedPc(const SimulatedPc&) = delete;
  SimulatedPc& operator=(const SimulatedPc&) = delete;

  // ===== set-up ===============================================================

  // The command line, without the program name.
  void Arguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  // Adds or replaces a variable; the environment keeps insertion order. The
  // real process environment is never consulted.
  void SetEnv(std::string_view name, std::string_view value);
  // The wall clock at virtual time 0 (default 1 Jan 1990, 00:00:00, a Monday).
  void StartAt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // BIOS video mode (default 3, colour text) and whether an EGA or VGA is
  // fitted (default yes).
  void VideoMode(uint8_t mode) { videoMode_ = mode; }
  void EgaVga(bool present) { egaVga_ = present; }
  // Random(n) returns the next of these modulo n, then repeats the last one;
  // 0 when none are given.
  void RandomNumbers(std::vector<uint32_t> numbers);
  // The caller's terminal size (default 80 x 25).
  void CallerTerminal(int columns, int rows);
  // The caller's terminal speaks UTF-8 (default: CP437): its screen reads
  // the line's bytes as UTF-8, and what a test has it send should be UTF-8.
  void CallerTerminalUtf8();
  // The command processor's exit status (default 0) and how long it runs.
  void ShellResult(int status, uint32_t takesMs = 0);
  // The command processor cannot be started: each run fails with the reason.
  void ShellCannotStart(std::string_view reason) { shellFailure_ = std::string(reason); }
  // Programs beside the session cannot be started: each start fails with
  // the reason.
  void SideProgramCannotStart(std::string_view reason) { sideFailure_ = std::string(reason); }
  // What the command processor writes on the console while it runs, at the
  // cursor in the console's colours, as a real one does.
  void ShellWrites(std::string_view text) { shellOutput_ = std::string(text); }
  // Virtual time after which a run counts as stalled (default 4 hours).
  void TimeLimitMs(uint64_t ms) { timeLimitMs_ = ms; }
  // Freezes the program when virtual time reaches atMs: Run returns
  // kStopped and both screens stay as they were at that moment, so a test
  // can look at a session in the middle.
  void StopAt(uint64_t atMs) { stopAtMs_ = atMs; }
  // Polls (key available, line status, peek, clock reads, idle waits that
  // return at once) in a row without the program ever waiting or taking input
  // before the run counts as a busy loop. Meanwhile every 1000 such polls let
  // 1 ms pass, as a processor would, so polling the clock still sees it move.
  void BusyLoopLimit(uint64_t polls) { busyLoopLimit_ = polls; }

  // --- files: paths relative to the temporary directory, with DOS or slash
  // separators ("C:\BBS\USER.DAT", "\GABBY.CTL", "bbs/user.dat" and
  // "USER.DAT" all work), or a path already inside it.
  const std::string& Dir() const { return dir_; }
  // The Linux path a test path stands for.
  std::string PathOf(std::string_view path) const;
  // Writes the bytes as they are, making directories as needed.
  void WriteFile(std::string_view path, std::string_view bytes);
  // The file's bytes; "" when it does not exist.
  std::string ReadFile(std::string_view path) const;
  bool FileExists(std::string_view path) const;
  // Maps a further drive letter to a subdirectory of the temporary directory.
  void MapDrive(char letter, std::string_view subdirectory);
  // Faults, each for the file as the test names it, however the program
  // names it. Unreadable: opening to read or read-write gives 5. Uncreatable:
  // creating, appending or renaming onto it gives 5. Full: writing past
  // bytesAllowed gives 101 (what fits is written). Failing reads: the file
  // opens, reading past the offset gives 100 (the bytes before it are
  // delivered).
  // afterOpens lets that many opens of the file pass first (a file the BBS
  // starts rewriting while the program runs).
  void MakeUnreadable(std::string_view path, uint32_t afterOpens = 0) {
    files_.MakeUnreadable(path, afterOpens);
  }
  void MakeUncreatable(std::string_view path) { files_.MakeUncreatable(path); }
  void MakeFull(std::string_view path, uint32_t bytesAllowed = 0) { files_.MakeFull(path, bytesAllowed); }
  void FailReadsAfter(std::string_view path, uint32_t offset) { files_.FailReadsAfter(path, offset); }

  // --- the sysop's keyboard. Keys scheduled for the same time arrive in the
  // order they were scheduled.
  // Each byte of keys is pressed at atMs (Enter is "\r", Esc "\x1b").
  void Key(uint64_t atMs, std::string_view keys);
  // An extended key: NUL, then the scan code (see platform/keys.h).
  void ExtendedKey(uint64_t atMs, uint8_t scanCode);
  // Types keys one every msPerKey from atMs; returns the time one step after
  // the last key, so that calls chain.
  uint64_t Type(uint64_t atMs, std::string_view keys, uint32_t msPerKey);

  // --- the line. By default a FOSSIL driver is loaded, carrier is present and
  // lowering DTR makes the modem hang up (carrier drops; raising DTR again
  // does not bring it back unless a test schedules it).
  void FossilPresent(bool present) { fossilPresent_ = present; }
  void SetCarrier(bool present) { carrier_ = present; }
  void Carrier(uint64_t atMs, bool present);
  void HangUpOnDtrLow(bool hangsUp) { hangUpOnDtrLow_ = hangsUp; }
  // The line is a network connection with no telephone behind it.
  void NoTelephone() { telephone_ = false; }
  // The line has no modem lines (a socket, a pseudo-terminal).
  void NoModemControl() { modemControl_ = false; }
  // The machine asks the program to end at atMs, as a SIGTERM does on
  // Linux: from then on EndRequested is true, carrier drops and ReadKey
  // answers Enter once no key is due.
  void RequestEnd(uint64_t atMs);
  // SIGHUP at atMs: on Linux a hang-up of the line that also asks the
  // program to end, which the program sees just as it sees RequestEnd.
  void HangUpSignal(uint64_t atMs) { RequestEnd(atMs); }
  // The sysop's terminal goes away at atMs: no key comes from then on (keys
  // scheduled for later are dropped, also those scheduled after this call),
  // and the machine asks the program to end, as Linux does for a lost console.
  void LoseConsole(uint64_t atMs);
  // Bytes the caller sends, all arriving at atMs.
  void Caller(uint64_t atMs, std::string_view bytes);
  // The caller types one byte every msPerByte from atMs; returns the time one
  // step after the last byte.
  uint64_t CallerTypes(uint64_t atMs, std::string_view bytes, uint32_t msPerByte);

  // ===== running ==============================================================

  // Installs this machine as the platform, runs the program and returns its
  // exit code: the ExitProcess code, kReturnedWithoutExit when the program
  // simply returned, or kStalled (with a test failure) when it stalled.
  // Exceptions of the program's own pass through. The machine keeps its state
  // after the run, so a test may inspect it and even run again.
  int Run(std::function<void()> program);

  // ===== results ==============================================================

  uint64_t Now() const { return now_; }
  // The bytes on the line: CP437, or UTF-8 once the program converts for
  // a caller whose terminal speaks it (LineUtf8).
  const std::vector<SentByte>& Sent() const { return sent_; }
  // Every byte sent to the caller, as the line carries them.
  std::string SentText() const { return SentTextSince(0); }
  std::string SentTextSince(uint64_t ms) const;
  // What the caller's terminal shows.
  const CallerScreen& CallerSees() const { return *callerScreen_; }
  const std::vector<DtrChange>& DtrChanges() const { return dtrChanges_; }
  const std::vector<Tone>& Tones() const { return tones_; }
  const std::vector<FossilCall>& FossilCalls() const { return fossilCalls_; }
  const std::vector<ShellRun>& ShellRuns() const { return shellRuns_; }
  // Every start of a program beside the session, and the attachable
  // console the program offered (node empty while none was).
  const std::vector<SideRun>& SideRuns() const { return sideRuns_; }
  const AttachableConsole& OfferedConsole() const { return offeredConsole_; }
  // What AttachCommand answers (default nothing: no attachable console).
  void AttachCommandIs(std::string_view command) { attachCommand_ = std::string(command); }
  // Calls of WaitForInput, to show the program waits instead of spinning.
  uint32_t IdleWaits() const { return idleWaits_; }
  // Times ReadKey or FossilReceive had to wait for their input to arrive.
  uint32_t BlockingWaits() const { return blockingWaits_; }
  uint32_t RandomSeeds() const { return randomSeeds_; }
  bool CarrierNow() const { return carrier_; }
  // The line a drop file named, once the program told it.
  const std::optional<DroppedLine>& LineDropped() const { return droppedLine_; }
  bool DtrRaised() const { return dtr_; }
  // The program had the line convert to and from UTF-8.
  bool LineUtf8() const { return lineUtf8_; }
  // Scheduled input not yet taken by the program (due or not).
  std::size_t KeysLeft() const { return keys_.size(); }
  std::size_t CallerBytesLeft() const { return callerBytes_.size(); }
  // Why the last run stalled; "" when it did not.
  const std::string& StallReason() const { return stallReason_; }

  // The sysop's screen: a row (1-based) as CP437 bytes with trailing blanks
  // trimmed, all rows joined with '\n' (trailing empty rows dropped), a cell,
  // and the bells the console rang.
  std::string SysopRow(int row) const;
  std::string SysopText() const;
  Cell SysopCell(int column, int row) const { return console.At(column, row); }
  uint32_t SysopBells() const { return console.BellCount(); }

  // ===== Platform =============================================================

  bool KeyAvailable() override;
  int PeekKey() override;
  std::size_t PeekKeys(uint8_t* out, std::size_t most) override;
  void SkipKeys(std::size_t n) override;
  uint8_t ReadKey() override;
  void FlushTypeAhead() override;

  uint8_t VideoMode() override { return videoMode_; }
  bool HasEgaOrVga() override { return egaVga_; }

  DosDate Date() override;
  DosTime Time() override;
  void PauseMs(uint32_t ms) override;
  uint64_t MonotonicMs() override;

  void ToneOn(uint16_t hertz) override { tones_.push_back({now_, hertz}); }
  void ToneOff() override { tones_.push_back({now_, 0}); }

  std::optional<std::string> GetEnv(std::string_view name) override;
  std::vector<std::string> Environment() override;
  std::vector<std::string> Arguments() override { return arguments_; }
  DosFiles& Files() override { return files_; }
  std::string StartSideProgram(const SideProgram& program) override {
    sideRuns_.push_back({now_, program});
    return sideFailure_;
  }
  void OfferAttachableConsole(const AttachableConsole& console) override {
    offeredConsole_ = console;
  }
  std::string AttachCommand() override { return attachCommand_; }
  CommandProcessorResult RunCommandProcessor(const std::string& program,
                                             const std::vector<std::string>& environment,
                                             std::string_view notice) override;
  // Unwinds to Run, which returns the code.
  void EndProcess(int code) override;

  uint16_t FossilInit(uint16_t port) override;
  void FossilSetFlowControl(uint16_t port, uint8_t mask) override;
  uint16_t FossilStatus(uint16_t port) override;
  int FossilPeek(uint16_t port) override;
  std::size_t FossilPeekBlock(uint16_t port, uint8_t* out, std::size_t most) override;
  void FossilSkip(uint16_t port, std::size_t n) override;
  uint8_t FossilReceive(uint16_t port) override;
  void FossilTransmit(uint16_t port, uint8_t ch) override;
  void FossilSetDtr(uint16_t port, bool raised) override;
  void FossilDeinit(uint16_t port) override;
  void FossilFlushOutput(uint16_t port) override;
  void FossilPurgeInput(uint16_t port) override;
  bool LineHasTelephone() override { return telephone_; }
  bool LineHasModemControl() override { return modemControl_; }
  // From then on the caller's bytes (those scheduled and those to come)
  // reach the program as CP437, and what it sends goes out as UTF-8.
  void LineConvertsUtf8(bool utf8) override;
  void UseDroppedLine(const DroppedLine& line) override { droppedLine_ = line; }

  void SeedRandomFromTime() override { ++randomSeeds_; }
  uint32_t Random(uint32_t n) override;

  void WaitForInput(uint32_t timeoutMs) override;
  bool WaitForKey(uint32_t timeoutMs) override;
  void WaitForCallerByte(uint32_t timeoutMs) override;
  bool EndRequested() override { return endRequestMs_ && now_ >= *endRequestMs_; }

 private:
  struct TimedByte {
    uint64_t ms;
    uint8_t byte;
    // A caller byte the line's conversion has already made CP437.
    bool converted = false;
  };
  struct CarrierChange {
    uint64_t ms;
    bool present;
  };
  // Thrown by EndProcess and by a stall, caught by Run; never seen by the
  // program, which has no exception handling of its own.
  struct SimExit {
    int code;
  };
  struct SimStalled {
    std::string reason;
  };
  struct SimStopped {};

  static void Schedule(std::deque<TimedByte>& queue, uint64_t atMs, uint8_t byte,
                       bool converted = false);
  std::optional<uint64_t> endRequestMs_;
  std::optional<uint64_t> consoleLostMs_;
  bool KeyDue() const { return !keys_.empty() && keys_.front().ms <= now_; }
  bool CallerByteDue() const { return !callerBytes_.empty() && callerBytes_.front().ms <= now_; }
  // The earliest scheduled key, caller byte or carrier change still to come;
  // keys or caller bytes left out when the wait does not end on them.
  std::optional<uint64_t> NextEvent(bool keys = true, bool callerBytes = true) const;
  // The wait of WaitForInput, WaitForKey and WaitForCallerByte: until input
  // of the kinds it ends on, a carrier change, the end request or timeoutMs.
  void WaitFor(uint32_t timeoutMs, bool keys, bool callerBytes);
  void ScheduleKey(uint64_t atMs, uint8_t byte);
  // Moves the clock forward (never back) and applies carrier changes that
  // fell due; past the time limit the run stalls.
  void AdvanceTo(uint64_t ms, std::string_view doing);
  // The program did something: the busy-loop count starts again.
  void Progress() { pollsWithoutProgress_ = 0; }
  // The program looked without waiting.
  void NotePoll(std::string_view doing);
  void ApplyDueCarrierChanges();
  // Converts the caller's bytes not yet converted from UTF-8 to CP437, each
  // character arriving with the byte that completes it.
  void ConvertCallerBytes();
  // Queues a byte from the caller, converted at once while the line converts.
  void ScheduleCallerByte(uint64_t atMs, uint8_t byte);
  [[noreturn]] void Stall(std::string_view what);
  void RecordFossil(uint8_t function, uint16_t port, int value = -1);

  std::string dir_;
  SimFiles files_;

  std::vector<std::string> arguments_;
  std::vector<std::pair<std::string, std::string>> environment_;
  int64_t startSeconds_ = 0;  // seconds since 1 Jan 1970 of virtual time 0
  uint8_t videoMode_ = kVideoModeColourText;
  bool egaVga_ = true;
  std::vector<uint32_t> randomNumbers_;
  std::size_t randomIndex_ = 0;
  uint32_t randomSeeds_ = 0;
  int shellStatus_ = 0;
  uint32_t shellMs_ = 0;
  std::optional<std::string> shellFailure_;
  std::string shellOutput_;
  uint64_t timeLimitMs_ = kDefaultTimeLimitMs;
  std::optional<uint64_t> stopAtMs_;
  uint64_t busyLoopLimit_ = 5'000'000;

  uint64_t now_ = 0;
  uint64_t pollsWithoutProgress_ = 0;
  std::deque<TimedByte> keys_;
  std::deque<TimedByte> callerBytes_;
  std::deque<CarrierChange> carrierChanges_;

  bool fossilPresent_ = true;
  bool carrier_ = true;
  bool dtr_ = true;
  bool hangUpOnDtrLow_ = true;
  bool telephone_ = true;
  bool modemControl_ = true;
  bool callerUtf8_ = false;
  bool lineUtf8_ = false;
  Utf8Decoder lineDecoder_;
  std::optional<DroppedLine> droppedLine_;

  std::vector<SentByte> sent_;
  std::unique_ptr<CallerScreen> callerScreen_;
  std::vector<DtrChange> dtrChanges_;
  std::vector<Tone> tones_;
  std::vector<FossilCall> fossilCalls_;
  std::vector<ShellRun> shellRuns_;
  std::vector<SideRun> sideRuns_;
  std::string sideFailure_;
  AttachableConsole offeredConsole_;
  std::string attachCommand_;
  uint32_t idleWaits_ = 0;
  uint32_t blockingWaits_ = 0;
  std::string stallReason_;
};

}  // namespace gabby::sim
