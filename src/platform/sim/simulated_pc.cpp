// The simulated PC: a virtual clock, scripted keys and caller bytes, and a
// record of everything the program did to the machine.
#include "platform/sim/simulated_pc.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace gabby::sim {

namespace {

namespace fs = std::filesystem;

// These numbers only label the calls RecordFossil stores, for a test to compare with
// FossilCall::function; no code here dispatches on them.
constexpr uint8_t kFossilTransmit = 0x01;
constexpr uint8_t kFossilReceive = 0x02;
constexpr uint8_t kFossilInitCall = 0x04;
constexpr uint8_t kFossilDeinitCall = 0x05;
constexpr uint8_t kFossilDtr = 0x06;
constexpr uint8_t kFossilFlush = 0x08;
constexpr uint8_t kFossilPurge = 0x0A;
constexpr uint8_t kFossilFlowControl = 0x0F;

// Polls in a row that let one virtual millisecond pass.
constexpr uint64_t kPollsPerMs = 1000;
// Bytes to the caller in one machine's life before the output counts as
// runaway: far beyond any session, small enough to stop in a moment.
constexpr std::size_t kRunawayOutput = 16u << 20;

// Days since 1 Jan 1970 of a date in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day at its end and keeps the month lengths
  // regular. 1 Jan 1990 becomes year 1989, era 4, year 389 of the era and day 306 of that year,
  // which gives 7305.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, through the same March-based year: 7305 gives era 4, year 389 and
// day 306, then month index 10, which is January, so the year goes up by one to 1990.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

// Hours are not wrapped at 24, as this is time since the machine started: 3723004 ms reads
// "1:02:03.004 (3723004 ms)".
std::string FormatTime(uint64_t ms) {
  char text[48];
  std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%03llu (%llu ms)",
                static_cast<unsigned long long>(ms / 3600000),
                static_cast<unsigned long long>(ms / 60000 % 60),
                static_cast<unsigned long long>(ms / 1000 % 60),
                static_cast<unsigned long long>(ms % 1000), static_cast<unsigned long long>(ms));
  return text;
}

std::string Trimmed(std::string text) {
  // For a text of blanks only, the search gives npos; adding 1 wraps to 0 and the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The platform a run replaced, so that runs may nest (a sim inside a sim's
// run); outside every run nothing is installed.
SimulatedPc* runningPc = nullptr;

}  // namespace

SimulatedPc::SimulatedPc()
    : dir_([] {
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array and
        // not a literal.
        char pattern[] = "/tmp/gabby-sim-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
          std::perror("mkdtemp");
          std::abort();
        }
        return std::string(made);
      }()),
      files_([this](std::string_view path) { return PathOf(path); }),
      callerScreen_(std::make_unique<CallerScreen>()) {
  files_.SetRootDirectory(dir_);
  files_.SetCurrentDirectory(dir_);
  files_.MapDrive('C', dir_);
  StartAt(1990, 1, 1);
}

SimulatedPc::~SimulatedPc() {
  // The error code overload keeps a failed clean-up from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

// ----- set-up -----------------------------------------------------------------

void SimulatedPc::SetEnv(std::string_view name, std::string_view value) {
  // A linear search over a vector keeps the insertion order that Environment hands out. Names are
  // matched with their case, and a replaced variable keeps its old place.
  for (auto& entry : environment_) {
    if (entry.first == name) {
      entry.second = value;
      return;
    }
  }
  environment_.emplace_back(name, value);
}

void SimulatedPc::StartAt(int year, int month, int day, int hour, int minute, int second) {
  // Only the wall clock moves; now_ stays as it is. The default date gives 7305 * 86400 =
  // 631152000 seconds, to which Date and Time add the virtual time.
  startSeconds_ = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                  hour * 3600 + minute * 60 + second;
}

void SimulatedPc::RandomNumbers(std::vector<uint32_t> numbers) {
  randomNumbers_ = std::move(numbers);
  randomIndex_ = 0;
}

void SimulatedPc::CallerTerminal(int columns, int rows) {
  callerScreen_ = std::make_unique<CallerScreen>(columns, rows);
  // The encoding must be set before the replay, since it decides how the bytes read. Feeding
  // everything sent so far lets a terminal chosen late show the same output as one chosen at the
  // start.
  callerScreen_->ReadsUtf8(callerUtf8_);
  for (const SentByte& sent : sent_) callerScreen_->Feed(sent.byte);
}

void SimulatedPc::CallerTerminalUtf8() {
  callerUtf8_ = true;
  CallerTerminal(callerScreen_->Columns(), callerScreen_->Rows());
}

void SimulatedPc::ShellResult(int status, uint32_t takesMs) {
  shellStatus_ = status;
  shellMs_ = takesMs;
}

// ----- files ------------------------------------------------------------------

std::string SimulatedPc::PathOf(std::string_view path) const {
  // The character after the prefix must be a slash, or a sibling directory whose name merely
  // begins with this one's would pass as inside. A path already inside comes back unchanged, so
  // mapping it twice does no harm.
  if (path == dir_ || (path.size() > dir_.size() && path.substr(0, dir_.size()) == dir_ &&
                       path[dir_.size()] == '/')) {
    return std::string(path);
  }
  // The DOS mapping with the temporary directory as C:, root and current
  // directory; slashes become backslashes so it treats them the same.
  std::string dosPath(path);
  std::replace(dosPath.begin(), dosPath.end(), '/', '\\');
  return fs::path(files_.ResolvePath(dosPath)).lexically_normal().string();
}

void SimulatedPc::WriteFile(std::string_view path, std::string_view bytes) {
  fs::path target = PathOf(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  // The test's own writes go straight to the disk and not through files_, so planted faults do not
  // hit them.
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "SimulatedPc could not write " << target;
}

std::string SimulatedPc::ReadFile(std::string_view path) const {
  std::ifstream in(PathOf(path), std::ios::binary);
  // A missing file and an empty one both read as ""; FileExists tells them apart.
  if (!in) return "";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool SimulatedPc::FileExists(std::string_view path) const {
  std::error_code ignored;
  return fs::is_regular_file(PathOf(path), ignored);
}

void SimulatedPc::MapDrive(char letter, std::string_view subdirectory) {
  std::string target = dir_ + "/" + std::string(subdirectory);
  fs::create_directories(target);
  files_.MapDrive(letter, target);
}

// ----- scheduling ---------------------------------------------------------------

void SimulatedPc::Schedule(std::deque<TimedByte>& queue, uint64_t atMs, uint8_t byte,
                           bool converted) {
  // upper_bound places the byte after those of the same time, which keeps the order of scheduling.
  // The queue stays sorted by time, and the due tests and NextEvent rely on that when they look at
  // the front alone.
  auto after = std::upper_bound(queue.begin(), queue.end(), atMs,
                                [](uint64_t ms, const TimedByte& timed) { return ms < timed.ms; });
  queue.insert(after, {atMs, byte, converted});
}

void SimulatedPc::ScheduleKey(uint64_t atMs, uint8_t byte) {
  if (consoleLostMs_ && atMs >= *consoleLostMs_) return;
  Schedule(keys_, atMs, byte);
}

void SimulatedPc::Key(uint64_t atMs, std::string_view keys) {
  for (char c : keys) ScheduleKey(atMs, static_cast<uint8_t>(c));
}

void SimulatedPc::ExtendedKey(uint64_t atMs, uint8_t scanCode) {
  // Both bytes carry the same time, so they fall due together, and a key scheduled later for that
  // moment queues behind the pair.
  ScheduleKey(atMs, 0);
  ScheduleKey(atMs, scanCode);
}

// Type(1000, "abc", 50) presses at 1000, 1050 and 1100 and returns 1150.
uint64_t SimulatedPc::Type(uint64_t atMs, std::string_view keys, uint32_t msPerKey) {
  for (char c : keys) {
    ScheduleKey(atMs, static_cast<uint8_t>(c));
    atMs += msPerKey;
  }
  return atMs;
}

void SimulatedPc::RequestEnd(uint64_t atMs) {
  // The earliest request stands; a later one does not postpone it, though each call still
  // schedules its own carrier drop.
  if (!endRequestMs_ || atMs < *endRequestMs_) endRequestMs_ = atMs;
  Carrier(atMs, false);
}

void SimulatedPc::LoseConsole(uint64_t atMs) {
  // The time is stored for ScheduleKey, which refuses later keys, while the erase below removes
  // those already queued. Keys due before atMs can still be read.
  consoleLostMs_ = atMs;
  std::erase_if(keys_, [atMs](const TimedByte& key) { return key.ms >= atMs; });
  RequestEnd(atMs);
}

void SimulatedPc::Carrier(uint64_t atMs, bool present) {
  auto after = std::upper_bound(carrierChanges_.begin(), carrierChanges_.end(), atMs,
                                [](uint64_t ms, const CarrierChange& c) { return ms < c.ms; });
  carrierChanges_.insert(after, {atMs, present});
  // A change scheduled for now or for the past takes effect at once, without waiting for the clock
  // to move.
  ApplyDueCarrierChanges();
}

void SimulatedPc::Caller(uint64_t atMs, std::string_view bytes) {
  for (char c : bytes) ScheduleCallerByte(atMs, static_cast<uint8_t>(c));
}

uint64_t SimulatedPc::CallerTypes(uint64_t atMs, std::string_view bytes, uint32_t msPerByte) {
  for (char c : bytes) {
    ScheduleCallerByte(atMs, static_cast<uint8_t>(c));
    atMs += msPerByte;
  }
  return atMs;
}

// While the line converts, nothing unconverted is left in the queue, so a
// byte is decoded as it comes: the same order a pass over the queue would
// take, without walking what is already there for every byte.
void SimulatedPc::ScheduleCallerByte(uint64_t atMs, uint8_t byte) {
  if (!lineUtf8_) {
    Schedule(callerBytes_, atMs, byte);
    return;
  }
  // The decoder keeps a partly received character between calls, so it sees bytes in the order
  // they are scheduled, not by their times. The parts of one character must therefore be scheduled
  // in sequence.
  uint8_t out[Utf8Decoder::kMostOut];
  const int n = lineDecoder_.Take(byte, out);
  for (int i = 0; i < n; ++i) Schedule(callerBytes_, atMs, out[i], true);
}

// ----- running ------------------------------------------------------------------

int SimulatedPc::Run(std::function<void()> program) {
  SimulatedPc* previous = runningPc;
  // A destructor does the restoring, so the previous platform comes back on every way out,
  // including an exception of the program's own.
  struct Restore {
    SimulatedPc* previous;
    ~Restore() {
      runningPc = previous;
      SetPlatform(previous);
    }
  } restore{previous};
  runningPc = this;
  SetPlatform(this);

  // Only the stall reason and the poll count start afresh. The clock, the queues and the records
  // carry over, so a second run goes on at the virtual time where the last one ended.
  stallReason_.clear();
  Progress();
  ApplyDueCarrierChanges();
  try {
    program();
  } catch (const SimExit& exit) {
    return exit.code;
  } catch (const SimStopped&) {
    return kStopped;
  } catch (const SimStalled& stalled) {
    stallReason_ = stalled.reason;
    ADD_FAILURE() << "The simulated PC stalled: " << stalled.reason;
    return kStalled;
  }
  return kReturnedWithoutExit;
}

void SimulatedPc::Stall(std::string_view what) {
  std::string reason(what);
  reason += " at virtual time " + FormatTime(now_);
  int row = console.CursorRow();
  reason += "; the console's cursor row " + std::to_string(row) + " reads \"" + SysopRow(row) + "\"";
  throw SimStalled{reason};
}

std::optional<uint64_t> SimulatedPc::NextEvent(bool keys, bool callerBytes) const {
  std::optional<uint64_t> next;
  auto consider = [&](uint64_t ms) {
    // Only events strictly after now count, so a wait that ends on one always moves the clock.
    // Input already due is for the caller to check first, as WaitFor does.
    if (ms > now_ && (!next || ms < *next)) next = ms;
  };
  if (keys && !keys_.empty()) consider(keys_.front().ms);
  if (callerBytes && !callerBytes_.empty()) consider(callerBytes_.front().ms);
  if (endRequestMs_) consider(*endRequestMs_);
  if (!carrierChanges_.empty()) consider(carrierChanges_.front().ms);
  return next;
}

void SimulatedPc::AdvanceTo(uint64_t ms, std::string_view doing) {
  if (ms <= now_) return;
  RunBeforeBlocking();
  // A stop is tested before the time limit and wins when a jump passes both. The clock halts at
  // the stop time itself, not at the jump's target, and the stop is cleared so that another Run
  // can carry on from there.
  if (stopAtMs_ && ms >= *stopAtMs_) {
    now_ = *stopAtMs_;
    stopAtMs_.reset();
    throw SimStopped{};
  }
  if (ms > timeLimitMs_) {
    now_ = timeLimitMs_;
    Stall("the time limit of " + FormatTime(timeLimitMs_) + " passed while " + std::string(doing));
  }
  now_ = ms;
  ApplyDueCarrierChanges();
}

void SimulatedPc::NotePoll(std::string_view doing) {
  ++pollsWithoutProgress_;
  // The millisecond gained here does not reset the count, so a spinning program is still caught.
  // At the default limit of 5,000,000 polls, 5000 virtual ms go by before the stall.
  if (pollsWithoutProgress_ % kPollsPerMs == 0) AdvanceTo(now_ + 1, doing);
  if (pollsWithoutProgress_ >= busyLoopLimit_) {
    Stall("busy loop: " + std::to_string(pollsWithoutProgress_) +
          " polls without waiting or taking input, the last one " + std::string(doing));
  }
}

void SimulatedPc::ApplyDueCarrierChanges() {
  // One long jump may pass several changes; they are applied in time order, so the latest due one
  // decides.
  while (!carrierChanges_.empty() && carrierChanges_.front().ms <= now_) {
    carrier_ = carrierChanges_.front().present;
    carrierChanges_.pop_front();
  }
}

// ----- results ----------------------------------------------------------------------

std::string SimulatedPc::SentTextSince(uint64_t ms) const {
  std::string text;
  for (const SentByte& sent : sent_) {
    if (sent.ms >= ms) text.push_back(static_cast<char>(sent.byte));
  }
  return text;
}

// ----- console --------------------------------------------------------------------

bool SimulatedPc::KeyAvailable() {
  // The poll is noted before the test because it may move the clock by 1 ms, which can make a key
  // due. The other polls follow the same order.
  NotePoll("testing for a key");
  return KeyDue();
}

int SimulatedPc::PeekKey() {
  NotePoll("looking at the next key");
  return KeyDue() ? keys_.front().byte : -1;
}

std::size_t SimulatedPc::PeekKeys(uint8_t* out, std::size_t most) {
  NotePoll("looking at the next keys");
  std::size_t n = 0;
  // The queue is sorted, so the first key not yet due ends the copy.
  for (; n < most && n < keys_.size() && keys_[n].ms <= now_; ++n) out[n] = keys_[n].byte;
  return n;
}

void SimulatedPc::SkipKeys(std::size_t n) {
  // Going through ReadKey means that skipping more keys than are due waits for the rest, or stalls
  // when none are left.
  for (std::size_t i = 0; i < n; ++i) ReadKey();
}

uint8_t SimulatedPc::ReadKey() {
  if (!KeyDue()) {
    // An end request that comes first answers the wait with Enter.
    const bool endFirst = endRequestMs_ && (keys_.empty() || *endRequestMs_ < keys_.front().ms);
    // With now at 1000, the end request at 3000 and a key at 5000, the clock goes to 3000 and
    // Enter is returned; the key stays queued. When both fall on the same millisecond the key
    // wins.
    if (endFirst) {
      if (now_ < *endRequestMs_) AdvanceTo(*endRequestMs_, "ReadKey waited for a key");
      // Counted as a poll: a program that kept asking would spin.
      NotePoll("reading a key after the end request");
      return keys::kEnter;
    }
    // With no key scheduled and no end request, nothing could ever finish this wait, so the run
    // stalls at once and not at the time limit.
    if (keys_.empty()) Stall("ReadKey waits for a key, and no key is left to be pressed,");
    ++blockingWaits_;
    AdvanceTo(keys_.front().ms, "ReadKey waited for a key");
  }
  Progress();
  uint8_t key = keys_.front().byte;
  keys_.pop_front();
  return key;
}

void SimulatedPc::FlushTypeAhead() {
  while (KeyDue()) keys_.pop_front();
}

std::string SimulatedPc::SysopRow(int row) const {
  if (row < 1 || row > TextScreen::kRows) return "";
  return Trimmed(console.RowText(row));
}

std::string SimulatedPc::SysopText() const {
  std::vector<std::string> rows;
  // Blank rows between texts are kept, so a line's place in the result still tells its row; only
  // those at the bottom are dropped.
  for (int row = 1; row <= TextScreen::kRows; ++row) rows.push_back(SysopRow(row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) text.push_back('\n');
    text += rows[i];
  }
  return text;
}

// ----- time -------------------------------------------------------------------------

DosDate SimulatedPc::Date() {
  NotePoll("reading the date");
  int64_t seconds = startSeconds_ + static_cast<int64_t>(now_ / 1000);
  // Division rounds toward zero, so times before 1970 are shifted to round down: -1 second gives
  // day -1, not 0. The weekday counts from Sunday as 0: day 7305 leaves 4, and (4 + 7 + 4) % 7 is
  // 1, a Monday.
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  DosDate date;
  date.year = static_cast<uint16_t>(year);
  date.month = static_cast<uint8_t>(month);
  date.day = static_cast<uint8_t>(day);
  // 1 Jan 1970 was a Thursday.
  date.dayOfWeek = static_cast<uint8_t>(((days % 7) + 7 + 4) % 7);
  return date;
}

DosTime SimulatedPc::Time() {
  NotePoll("reading the time");
  int64_t seconds = startSeconds_ + static_cast<int64_t>(now_ / 1000);
  // The second remainder brings times before 1970 into range: -1 becomes 86399, which is 23:59:59.
  int64_t ofDay = ((seconds % 86400) + 86400) % 86400;
  DosTime time;
  time.hour = static_cast<uint8_t>(ofDay / 3600);
  time.minute = static_cast<uint8_t>(ofDay / 60 % 60);
  time.second = static_cast<uint8_t>(ofDay % 60);
  // The start time is in whole seconds, so the virtual clock alone gives the fraction: 1239 ms
  // shows 23 hundredths.
  time.hundredths = static_cast<uint8_t>(now_ % 1000 / 10);
  return time;
}

void SimulatedPc::PauseMs(uint32_t ms) {
  Progress();
  AdvanceTo(now_ + ms, "pausing " + std::to_string(ms) + " ms");
}

uint64_t SimulatedPc::MonotonicMs() {
  NotePoll("reading the clock");
  return now_;
}

// ----- DOS ----------------------------------------------------------------------------

std::optional<std::string> SimulatedPc::GetEnv(std::string_view name) {
  for (const auto& entry : environment_) {
    if (entry.first == name) return entry.second;
  }
  return std::nullopt;
}

std::vector<std::string> SimulatedPc::Environment() {
  std::vector<std::string> entries;
  for (const auto& entry : environment_) entries.push_back(entry.first + "=" + entry.second);
  return entries;
}

CommandProcessorResult SimulatedPc::RunCommandProcessor(const std::string& program,
                                                        const std::vector<std::string>& environment,
                                                        std::string_view notice) {
  // The start is recorded before the failure check, so a command processor that could not start
  // still appears in ShellRuns.
  shellRuns_.push_back({now_, program, environment, std::string(notice)});
  Progress();
  if (shellFailure_) return {false, -1, *shellFailure_};
  // The output is written before the time passes, so a StopAt that falls within the run shows it
  // on the console.
  console.Write(shellOutput_);
  AdvanceTo(now_ + shellMs_, "the command processor ran");
  return {true, shellStatus_, ""};
}

void SimulatedPc::EndProcess(int code) { throw SimExit{code}; }

// ----- FOSSIL ---------------------------------------------------------------------------

void SimulatedPc::RecordFossil(uint8_t function, uint16_t port, int value) {
  fossilCalls_.push_back({now_, function, port, value});
}

uint16_t SimulatedPc::FossilInit(uint16_t port) {
  // The call is recorded even without a driver, so a test can see that the program asked; the
  // answer is then 0 in place of the signature.
  RecordFossil(kFossilInitCall, port);
  return fossilPresent_ ? kFossilSignature : 0;
}

void SimulatedPc::FossilSetFlowControl(uint16_t port, uint8_t mask) {
  RecordFossil(kFossilFlowControl, port, mask);
}

uint16_t SimulatedPc::FossilStatus(uint16_t) {
  NotePoll("reading the line status");
  // Transmitting takes no virtual time, so the output side always reports itself empty and with
  // room.
  uint16_t status = kFossilStatusOutputEmpty | kFossilStatusOutputRoom;
  if (carrier_) status |= kFossilStatusCarrier;
  if (CallerByteDue()) status |= kFossilStatusInputReady;
  return status;
}

int SimulatedPc::FossilPeek(uint16_t) {
  NotePoll("peeking at the line");
  return CallerByteDue() ? callerBytes_.front().byte : -1;
}

std::size_t SimulatedPc::FossilPeekBlock(uint16_t, uint8_t* out, std::size_t most) {
  NotePoll("peeking at the line");
  std::size_t n = 0;
  for (; n < most && n < callerBytes_.size() && callerBytes_[n].ms <= now_; ++n) {
    out[n] = callerBytes_[n].byte;
  }
  return n;
}

void SimulatedPc::FossilSkip(uint16_t port, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) FossilReceive(port);
}

uint8_t SimulatedPc::FossilReceive(uint16_t port) {
  if (!CallerByteDue()) {
    // Unlike in ReadKey, neither an end request nor a lost carrier answers this wait: only a byte
    // does, so an empty queue stalls at once.
    if (callerBytes_.empty()) {
      Stall("FossilReceive waits for a byte, and the caller has nothing left to send,");
    }
    ++blockingWaits_;
    AdvanceTo(callerBytes_.front().ms, "FossilReceive waited for a byte");
  }
  Progress();
  uint8_t byte = callerBytes_.front().byte;
  callerBytes_.pop_front();
  RecordFossil(kFossilReceive, port, byte);
  return byte;
}

void SimulatedPc::FossilTransmit(uint16_t port, uint8_t ch) {
  // Sending counts as progress and does not move the clock, so neither the busy-loop count nor the
  // time limit would stop a program that sends forever. The size of what was sent does.
  if (sent_.size() >= kRunawayOutput) Stall("runaway output: 16 MB sent to the caller");
  Progress();
  std::string onLine(1, static_cast<char>(ch));
  // One character may become several bytes on the line: CP437 82h goes out as C3h A9h. That makes
  // two SentByte entries but a single recorded call, which holds the CP437 byte.
  if (lineUtf8_) {
    onLine.clear();
    AppendCp437AsUtf8(onLine, &ch, 1);
  }
  for (char c : onLine) {
    sent_.push_back({now_, static_cast<uint8_t>(c)});
    callerScreen_->Feed(static_cast<uint8_t>(c));
  }
  RecordFossil(kFossilTransmit, port, ch);
}

void SimulatedPc::LineConvertsUtf8(bool utf8) {
  lineUtf8_ = utf8;
  // Bytes queued earlier are converted now, later ones as they are scheduled. Switching the
  // conversion off leaves those already converted as CP437.
  if (lineUtf8_) ConvertCallerBytes();
}

void SimulatedPc::ConvertCallerBytes() {
  std::deque<TimedByte> converted;
  uint8_t out[Utf8Decoder::kMostOut];
  for (const TimedByte& timed : callerBytes_) {
    // A converted byte must not be decoded again, since a CP437 82h is not valid UTF-8 by itself.
    // From C3h at 100 ms and A9h at 200 ms comes one 82h at 200 ms, and as each result takes the
    // time of its input, the queue stays sorted.
    if (timed.converted) {
      converted.push_back(timed);
      continue;
    }
    const int n = lineDecoder_.Take(timed.byte, out);
    for (int i = 0; i < n; ++i) converted.push_back({timed.ms, out[i], true});
  }
  callerBytes_.swap(converted);
}

void SimulatedPc::FossilSetDtr(uint16_t port, bool raised) {
  RecordFossil(kFossilDtr, port, raised ? 1 : 0);
  // Every call is recorded, also one that leaves the level as it was.
  dtrChanges_.push_back({now_, raised});
  dtr_ = raised;
  if (!raised && hangUpOnDtrLow_) carrier_ = false;
}

void SimulatedPc::FossilDeinit(uint16_t port) { RecordFossil(kFossilDeinitCall, port); }

void SimulatedPc::FossilFlushOutput(uint16_t port) { RecordFossil(kFossilFlush, port); }

void SimulatedPc::FossilPurgeInput(uint16_t port) {
  // Only bytes that have already arrived are dropped; those scheduled for later still come.
  RecordFossil(kFossilPurge, port);
  while (CallerByteDue()) callerBytes_.pop_front();
}

// ----- random and idle --------------------------------------------------------------------

uint32_t SimulatedPc::Random(uint32_t n) {
  uint32_t value = 0;
  if (!randomNumbers_.empty()) {
    // The index stops at the list's size and min then picks the last number: with 3 and 7 given,
    // Random(5) returns 3, 2, 2 and so on. A call with n of 0 returns 0 but still uses up a
    // number.
    value = randomNumbers_[std::min(randomIndex_, randomNumbers_.size() - 1)];
    if (randomIndex_ < randomNumbers_.size()) ++randomIndex_;
  }
  return n == 0 ? 0 : value % n;
}

void SimulatedPc::WaitForInput(uint32_t timeoutMs) { WaitFor(timeoutMs, true, true); }

bool SimulatedPc::WaitForKey(uint32_t timeoutMs) {
  if (consoleLostMs_ && now_ >= *consoleLostMs_) {
    // Returning at once is counted as a poll, so a program that keeps waiting on the lost console
    // ends as a busy loop.
    NotePoll("waiting for a key from a console that is gone");
    return false;
  }
  WaitFor(timeoutMs, true, false);
  return true;
}

void SimulatedPc::WaitForCallerByte(uint32_t timeoutMs) { WaitFor(timeoutMs, false, true); }

void SimulatedPc::WaitFor(uint32_t timeoutMs, bool keys, bool callerBytes) {
  ++idleWaits_;
  if ((keys && KeyDue()) || (callerBytes && CallerByteDue())) {
    NotePoll("waiting for input that is already there");
    return;
  }
  // After the end request a wait for one side alone no longer blocks, while WaitForInput, which
  // takes both, still waits its time.
  if (!(keys && callerBytes) && EndRequested()) {
    NotePoll("waiting for one side's input after the end request");
    return;
  }
  uint64_t until = now_ + timeoutMs;
  // With now at 1000, a timeout of 500 and a key at 1200, WaitForKey ends at 1200 and
  // WaitForCallerByte at 1500. A carrier change or the end request ends either one early, so
  // returning does not mean that input is there.
  std::optional<uint64_t> next = NextEvent(keys, callerBytes);
  if (next && *next < until) until = *next;
  // Events lie strictly in the future, so this happens only with a timeout of 0. It counts as a
  // poll, because a loop of such waits would otherwise never move the clock.
  if (until == now_) {
    NotePoll("waiting for input with no time to wait");
    return;
  }
  Progress();
  AdvanceTo(until, keys ? (callerBytes ? "waiting for input" : "waiting for a key")
                        : "waiting for a caller byte");
}

}  // namespace gabby::sim
