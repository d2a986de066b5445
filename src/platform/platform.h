// The one interface between GABBY and the machine it runs on.
//
// The program was laid out for a PC: a text console with a cell buffer in
// video memory, a timer tick, a speaker, DOS file and process services and a
// FOSSIL serial driver. This interface offers exactly those services, grouped
// as the program uses them. Two implementations exist: the simulated PC used
// by the tests (sim/) and the real Linux machine (linux/). Exactly one is
// installed at start-up with SetPlatform and reached everywhere through Plat().
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/text_screen.h"

namespace gabby {

struct DosDate {
  uint16_t year = 1990;
  uint8_t month = 1;      // 1..12
  uint8_t day = 1;        // 1..31
  uint8_t dayOfWeek = 0;  // 0 = Sunday
};

struct DosTime {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};

// The FOSSIL driver answers function 04h with this signature in AX.
constexpr uint16_t kFossilSignature = 0x1954;

// Bits of the FOSSIL status word (function 03h).
constexpr uint16_t kFossilStatusCarrier = 0x0080;       // low byte: DCD
constexpr uint16_t kFossilStatusInputReady = 0x0100;    // high byte: data waiting
constexpr uint16_t kFossilStatusOutputRoom = 0x2000;    // high byte: room in the output buffer
constexpr uint16_t kFossilStatusOutputEmpty = 0x4000;   // high byte: output completely sent

// How a run of the command processor went.
struct CommandProcessorResult {
  // False when it never ran; failure then says why, for the sysop.
  bool started = false;
  // Its exit code; -1 when it did not exit by itself.
  int exitStatus = -1;
  std::string failure;
};

// The caller's line as a BBS's drop file hands it over.
struct DroppedLine {
  // The descriptor the drop file names for a socket line; -1 when it names
  // none (the caller is then on standard input and output).
  int socketFd = -1;
  // The socket still speaks telnet (a raw client socket) rather than
  // carrying the clean bytes of a BBS that took the telnet out.
  bool telnet = false;
};

// A program started beside the session, which goes on without waiting for
// it: the page's message to a sysop who is elsewhere.
struct SideProgram {
  // The program, then its arguments, each as it is: no shell sees them.
  std::vector<std::string> arguments;
  // NAME=value entries the program gets on top of the door's own
  // environment.
  std::vector<std::string> environment;
  // DOS path of the file its output is appended to.
  std::string outputPath;
  // It is ended after this long, should it still run.
  uint32_t limitMs = 30000;
};

// The sysop's console as a session the sysop attaches to from any terminal.
struct AttachableConsole {
  // The node the door runs on: it names the session.
  std::string node;
  // Shown in the list of consoles.
  std::string caller;
  std::string activity;
  // Users besides the door's own who may attach.
  std::vector<std::string> allowedUsers;
  // The configuration asks for it (the machine's own setting, where there
  // is one, decides first).
  bool wanted = false;
};

// BIOS video modes the program distinguishes.
constexpr uint8_t kVideoModeColourText = 3;
constexpr uint8_t kVideoModeMonochrome = 7;

// A wait's timeout for a wait that only input and events end.
constexpr uint32_t kWaitWithoutLimit = UINT32_MAX;

class Platform {
 public:
  virtual ~Platform() = default;

  // --- console ------------------------------------------------------------
  // The 80x25 cell buffer with the console's window, cursor and colours; its
  // cells are also the text video memory.
  TextScreen console;
  // A tool's report, a line each, too long for the screen's 25 rows: kept
  // whole and written out after the screen when the program ends.
  std::vector<std::string> reportLines;

  virtual bool KeyAvailable() = 0;
  // The key ReadKey would return next, left waiting; -1 when none waits.
  virtual int PeekKey() = 0;
  // Waits for a key. An extended key returns 0 and its scan code comes with
  // the next call.
  virtual uint8_t ReadKey() = 0;
  // Discards keys waiting in the keyboard buffer.
  virtual void FlushTypeAhead() = 0;
  // Up to `most` of the keys waiting, left waiting, as ReadKey would return
  // them; the count. By default only the next key.
  virtual std::size_t PeekKeys(uint8_t* out, std::size_t most) {
    const int key = most > 0 ? PeekKey() : -1;
    if (key < 0) return 0;
    out[0] = static_cast<uint8_t>(key);
    return 1;
  }
  // Takes n keys that PeekKeys showed.
  virtual void SkipKeys(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) ReadKey();
  }
  // Line input at the cursor with echo and backspace editing, ended by Enter
  // (which moves to the next line). At most maxLength characters are taken.
  // The keys come from readKey when one is given (a reader that knows when
  // nobody is left to answer), else from ReadKey.
  std::string ReadConsoleLine(std::size_t maxLength, uint8_t (*readKey)() = nullptr);
  // An error message the program goes on after: the console shows it
  // already; a machine without a console puts it where someone will read it.
  virtual void ReportError(std::string_view /*message*/) {}

  // --- video --------------------------------------------------------------
  virtual uint8_t VideoMode() = 0;
  virtual bool HasEgaOrVga() = 0;

  // --- time ---------------------------------------------------------------
  virtual DosDate Date() = 0;
  virtual DosTime Time() = 0;
  // Blocks for about ms milliseconds; never busy-waits.
  virtual void PauseMs(uint32_t ms) = 0;
  // A pause of at most ms that may end early when the machine asks the
  // program to end or the caller's line drops; returns how long it paused.
  // A machine that cannot see those while it sleeps pauses at most stepMs
  // at a time, for its caller to look between.
  virtual uint32_t PauseUnlessEnded(uint32_t ms, uint32_t stepMs) {
    const uint32_t step = ms < stepMs ? ms : stepMs;
    PauseMs(step);
    return step;
  }
  virtual uint64_t MonotonicMs() = 0;
  // The BIOS timer tick counter's low word: about 18.2 ticks a second.
  uint16_t TickCount();

  // --- speaker ------------------------------------------------------------
  virtual void ToneOn(uint16_t hertz) = 0;
  virtual void ToneOff() = 0;

  // --- DOS services ---------------------------------------------------------
  virtual std::optional<std::string> GetEnv(std::string_view name) = 0;
  // The whole environment as NAME=value entries, in order.
  virtual std::vector<std::string> Environment() = 0;
  // Command-line arguments without the program name.
  virtual std::vector<std::string> Arguments() = 0;
  // Files by DOS path, with DOS error codes.
  virtual DosFiles& Files() = 0;
  // Starts the command processor (program; the machine's usual shell when
  // it is empty) on the sysop's console with the given environment
  // (NAME=value entries) and waits for it. notice is shown on the console
  // just before it starts, for a machine whose shells take their prompt
  // from elsewhere than the environment.
  virtual CommandProcessorResult RunCommandProcessor(const std::string& program,
                                                     const std::vector<std::string>& environment,
                                                     std::string_view notice) = 0;
  // Starts the program and returns at once: empty, or why it could not be
  // started.
  virtual std::string StartSideProgram(const SideProgram& /*program*/) {
    return "this machine starts no programs beside the session";
  }
  // Ends the process with the exit code; never returns.
  [[noreturn]] void ExitProcess(int code);
  // What ExitProcess does on this machine; it must not return.
  virtual void EndProcess(int code) = 0;

  // --- FOSSIL driver ----------------------------------------------------------
  // One call per driver function the program uses; port is the FOSSIL port.
  virtual uint16_t FossilInit(uint16_t port) = 0;                     // 04h: AX
  virtual void FossilSetFlowControl(uint16_t port, uint8_t mask) = 0;  // 0Fh
  virtual uint16_t FossilStatus(uint16_t port) = 0;                   // 03h: AX
  // 0Ch: the waiting character without removing it, or -1 when none waits.
  virtual int FossilPeek(uint16_t port) = 0;
  virtual uint8_t FossilReceive(uint16_t port) = 0;                 // 02h (waits)
  // Up to `most` of the waiting characters without removing them; the
  // count. By default only the next one.
  virtual std::size_t FossilPeekBlock(uint16_t port, uint8_t* out, std::size_t most) {
    const int c = most > 0 ? FossilPeek(port) : -1;
    if (c < 0) return 0;
    out[0] = static_cast<uint8_t>(c);
    return 1;
  }
  // 18h: takes n characters that FossilPeekBlock showed.
  virtual void FossilSkip(uint16_t port, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) FossilReceive(port);
  }
  virtual void FossilTransmit(uint16_t port, uint8_t ch) = 0;       // 01h
  // 19h: a block of characters; by default one transmit each.
  virtual void FossilTransmitBlock(uint16_t port, const uint8_t* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) FossilTransmit(port, data[i]);
  }
  virtual void FossilSetDtr(uint16_t port, bool raised) = 0;        // 06h
  virtual void FossilDeinit(uint16_t port) = 0;                     // 05h
  virtual void FossilFlushOutput(uint16_t port) = 0;                // 08h (waits)
  virtual void FossilPurgeInput(uint16_t port) = 0;                 // 0Ah
  // Not a driver call: whether a telephone line is behind the caller's line
  // (a modem), so that the two can go on talking in voice. A FOSSIL line
  // always has one; a network connection has none.
  virtual bool LineHasTelephone() { return true; }
  // Not a driver call: whether the line has modem control, where lowering
  // DTR and the modem's hang-up command end a call. A FOSSIL line always
  // has; a network connection or a pseudo-terminal has none, and ends the
  // call when DTR is lowered or the line is handed back.
  virtual bool LineHasModemControl() { return true; }
  // Not a driver call: the caller's terminal speaks UTF-8 (or, false, the
  // CP437 the program speaks). The line then carries every byte sent from
  // CP437 to UTF-8 and what the caller types from UTF-8 to CP437, a
  // character CP437 lacks as '?'. Said once the line is open.
  virtual void LineConvertsUtf8(bool /*utf8*/) {}
  // Not a driver call: the line a drop file names, told before the first
  // FossilInit, for a machine whose own setting names no line. A socket
  // descriptor that is no socket (a pseudo-terminal) means standard input
  // and output.
  virtual void UseDroppedLine(const DroppedLine& /*line*/) {}
  // Something the machine could not do at start-up that the sysop must
  // hear of, for the chat log (said on standard error already); given once,
  // empty when there is nothing.
  virtual std::string TakeStartupNote() { return {}; }

  // --- the console from elsewhere ---------------------------------------------
  // Moves the console into a session the sysop attaches to from wherever
  // they are, when this machine is asked for one; nothing happens otherwise.
  virtual void OfferAttachableConsole(const AttachableConsole& /*console*/) {}
  // What the sysop types to attach; empty when the console is not
  // attachable.
  virtual std::string AttachCommand() { return {}; }
  // What the session does now ("paging", "chatting"), for the list of
  // consoles.
  virtual void DescribeActivity(std::string_view /*activity*/) {}

  // --- random -----------------------------------------------------------------
  virtual void SeedRandomFromTime() = 0;
  // A whole number 0..n-1 (0 when n is 0).
  virtual uint32_t Random(uint32_t n) = 0;

  // --- idle -------------------------------------------------------------------
  // Blocks until a key or a caller byte is waiting, the machine asks the
  // program to end, the caller's line drops or timeoutMs passes (never, for
  // kWaitWithoutLimit).
  virtual void WaitForInput(uint32_t timeoutMs) = 0;
  // The waits of a question put to one side only: each blocks until that
  // side's input waits, the machine asks the program to end, the caller's
  // line drops or timeoutMs passes. Input of the other side that comes
  // meanwhile is kept for later and does not end the wait, so a question
  // that leaves it unread sleeps instead of spinning. WaitForKey answers
  // false, at once, when no key can come at all (there is no console, or it
  // went away): nobody is there to answer.
  virtual bool WaitForKey(uint32_t timeoutMs) {
    WaitForInput(timeoutMs);
    return true;
  }
  // WaitForKey without a time limit: a question nobody is bound to answer
  // soon. A machine that cannot see the end of the session while it sleeps
  // waits at most stepMs at a time, for its caller to look between.
  virtual bool WaitForKeyUnlessEnded(uint32_t stepMs) { return WaitForKey(stepMs); }
  virtual void WaitForCallerByte(uint32_t timeoutMs) { WaitForInput(timeoutMs); }
  // True once the machine asked the program to end (on Linux: SIGTERM,
  // SIGINT or SIGHUP, or the sysop's terminal went away). The line then
  // counts as gone and ReadKey answers Enter, so no wait outlasts the
  // request; the session's loops ask here where carrier does not end them
  // (test mode, voice).
  virtual bool EndRequested() { return false; }

  // --- before blocking ----------------------------------------------------------
  // Where the machine pushes the line's queued output out before it blocks
  // (every wait and pause), it calls this too: what the program keeps
  // buffered beside the line (the recording of the caller's screen) is
  // written with the same block, and nothing stays buffered while it idles.
  void (*beforeBlocking)() = nullptr;
  void RunBeforeBlocking() {
    if (beforeBlocking != nullptr) beforeBlocking();
  }
};

// The installed platform. SetPlatform takes no ownership.
Platform& Plat();
void SetPlatform(Platform* platform);

}  // namespace gabby
