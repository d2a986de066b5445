// What a caller and a sysop get of real GABBY sessions: the program and its
// main loop as separate processes on loopback telnet lines, the sysop's
// terminal a pty this benchmark holds (or no console at all). Each figure is
// measured in wall-clock time in the same run as its reference, the rounds
// of the two interleaved:
//   - an idle chat's wake-ups and system calls a second, against a sleeping
//     process;
//   - a caller's keystroke to its echo, against a minimal echo server;
//   - a sysop's paste reaching the caller, against a tty-to-socket relay;
//   - a caller's flood read back as its echo, against the echo server;
//   - start-up to the first full screen, against a minimal ncursesw program;
//   - the CPU, wake-ups and memory of 1 and of 100 idle sessions, against
//     as many sleeping processes.
// It prints one table: figure, GABBY, reference, ratio (GABBY over the
// reference; for every figure less is better). A run that does not answer
// in time is "n/a" and the table goes on. It reports; it asserts nothing.
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <memory>
#include <set>

#include "bench_support.h"
#include "live/live_support.h"

using namespace gabby::bench;
using namespace gabby::live;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

constexpr std::size_t kPayloadBytes = 256 * 1024;
constexpr int kIdleSeconds = 30;
constexpr int kEchoBlocks = 20;
constexpr int kEchoRoundsPerBlock = 50;
constexpr int kTransferRuns = 5;
constexpr int kStartRuns = 20;
constexpr int kManySessions = 100;
constexpr int kManySeconds = 10;
constexpr auto kAnswerLimit = seconds(10);
constexpr auto kEchoLimit = seconds(2);
constexpr auto kTransferLimit = seconds(30);
constexpr auto kStartLimit = seconds(5);
// The first screen is whole when the terminal then stays quiet this long.
constexpr auto kScreenQuiet = milliseconds(200);

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Reads the console's pty while the program runs, so that what it draws for
// the sysop never blocks it.
class ConsoleReader {
 public:
  explicit ConsoleReader(int master) : master_(master), thread_([this] { Run(); }) {}
  ~ConsoleReader() {
    stop_ = true;
    thread_.join();
  }

 private:
  void Run() {
    char buf[65536];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) > 0 && read(master_, buf, sizeof buf) < 0 && errno != EAGAIN) {
        std::this_thread::sleep_for(milliseconds(50));
      }
    }
  }

  int master_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The process under test, the caller's socket to it and, when it has one,
// the sysop's terminal.
struct Endpoint {
  pid_t pid = -1;
  int caller = -1;
  int console = -1;   // the pty's master, this benchmark's end
  int terminal = -1;  // its terminal end, held open
  std::string consolePath;
  std::unique_ptr<ConsoleReader> reader;
  bool ok = false;
};

void End(Endpoint& e) {
  if (e.caller >= 0) close(e.caller);
  Stop(e.pid);
  e.reader.reset();
  if (e.terminal >= 0) close(e.terminal);
  if (e.console >= 0) close(e.console);
  e = Endpoint{};
}

void OpenConsole(Endpoint& e) {
  e.console = OpenConsolePty(e.consolePath);
  e.terminal = HoldTerminal(e.consolePath);
  e.reader = std::make_unique<ConsoleReader>(e.console);
}

// Connects to the port while the program comes up, at most for the answer
// limit; -1 when nobody took the call.
int Call(int port) {
  int fd = -1;
  WaitUntil([&] { return (fd = ConnectOnce(port)) >= 0; },
            std::chrono::duration_cast<milliseconds>(kAnswerLimit));
  return fd;
}

// Reads what the caller is shown until the text appears or the time is up.
bool ReadUntil(int fd, ShownText& shown, std::string& text, const std::string& want,
               Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (text.find(want) == std::string::npos) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[65536];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    FeedText(shown, buf, static_cast<std::size_t>(n), text);
  }
  return true;
}

// Reads until nothing came for the quiet time, at most for the limit.
void ReadUntilQuiet(int fd, Clock::duration quiet, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  const int quietMs = static_cast<int>(std::chrono::duration_cast<milliseconds>(quiet).count());
  while (Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    char buf[65536];
    if (poll(&p, 1, quietMs) <= 0 || read(fd, buf, sizeof buf) <= 0) return;
  }
}

// A session as a BBS starts it for a caller who paged, the caller not yet
// connected.
Endpoint LaunchSession(const DemoSystem& demo, bool console, int port) {
  Endpoint e;
  std::vector<std::string> env = {"GABBY_DRIVE_C=" + demo.Dir(), "GABBY=C:\\GABBY",
                                  "GABBY_LINE=listen:" + std::to_string(port),
                                  "TERM=xterm-256color"};
  if (console) OpenConsole(e);
  env.push_back("GABBY_CONSOLE=" + (console ? e.consolePath : std::string("none")));
  e.pid = Spawn({GABBY_BINARY, "-s"}, env);
  return e;
}

// A free loopback port none of the others were given.
int DistinctPort(std::set<int>& taken) {
  int port = FreePort();
  for (int tries = 0; tries < 1000 && (port < 0 || !taken.insert(port).second); ++tries) {
    port = FreePort();
  }
  return port;
}

// The caller connects; the chat is on once the caller is shown the sysop's
// name.
void Answer(Endpoint& e, int port) {
  e.caller = Call(port);
  ShownText shown;
  std::string text;
  e.ok = e.caller >= 0 && ReadUntil(e.caller, shown, text, "SysOp: ", kAnswerLimit);
}

Endpoint StartSession(const DemoSystem& demo, bool console) {
  const int port = FreePort();
  Endpoint e = LaunchSession(demo, console, port);
  Answer(e, port);
  if (e.ok) ReadUntilQuiet(e.caller, milliseconds(300), seconds(3));
  return e;
}

Endpoint StartEchoServer() {
  Endpoint e;
  const int port = FreePort();
  e.pid = Spawn({ECHO_SERVER_BINARY, std::to_string(port)}, {});
  e.caller = Call(port);
  e.ok = e.caller >= 0;
  return e;
}

Endpoint StartRelay() {
  Endpoint e;
  const int port = FreePort();
  OpenConsole(e);
  e.pid = Spawn({TTY_RELAY_BINARY, e.consolePath, std::to_string(port)}, {});
  e.caller = Call(port);
  e.ok = e.caller >= 0;
  return e;
}

// ---- echo

// One keystroke's round trip per round, in microseconds, added to micros;
// the character is taken back after each round so the chat line never
// grows. False when an echo did not come.
bool EchoRounds(int fd, int rounds, std::vector<double>& micros) {
  ShownText shown;
  std::string text;
  for (int i = 0; i < rounds; ++i) {
    text.clear();
    const auto start = Clock::now();
    if (write(fd, "a", 1) != 1 || !ReadUntil(fd, shown, text, "a", kEchoLimit)) return false;
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    text.clear();
    if (write(fd, "\b", 1) != 1 || !ReadUntil(fd, shown, text, "\b \b", kEchoLimit)) return false;
  }
  return true;
}

struct Sample {
  std::vector<double> values;
  bool failed = false;
};

void EchoBlock(const Endpoint& e, Sample& sample) {
  if (!e.ok || sample.failed) {
    sample.failed = true;
    return;
  }
  sample.failed = !EchoRounds(e.caller, kEchoRoundsPerBlock, sample.values);
}

// ---- paste and flood

std::string Payload() {
  const std::string line = "the quick brown fox jumps over the lazy dog and the sysop types on\r";
  std::string data;
  while (data.size() + line.size() < kPayloadBytes) data += line;
  return data + std::string(kPayloadBytes - data.size() - 1, 'z') + "\r";
}

std::size_t Letters(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
}

// Writes the payload into `into` all at once while reading the caller: the
// seconds from the first byte written until the caller was shown every
// letter of it, -1 when that did not happen within the limit.
double Transfer(int into, int caller, const std::string& payload) {
  const std::size_t want = Letters(payload);
  const int flags = fcntl(into, F_GETFL);
  fcntl(into, F_SETFL, flags | O_NONBLOCK);
  ShownText shown;
  std::string text;
  std::size_t sent = 0, shownLetters = 0;
  const auto start = Clock::now();
  double result = -1;
  while (Clock::now() - start < kTransferLimit) {
    pollfd p[2] = {{caller, POLLIN, 0},
                   {into, static_cast<short>(sent < payload.size() ? POLLOUT : 0), 0}};
    if (poll(p, 2, 100) < 0) break;
    if (p[1].revents & POLLOUT) {
      const ssize_t n = write(into, payload.data() + sent, payload.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[65536];
      const ssize_t n = read(caller, buf, sizeof buf);
      if (n <= 0) break;
      text.clear();
      FeedText(shown, buf, static_cast<std::size_t>(n), text);
      shownLetters += Letters(text);
    }
    if (shownLetters >= want) {
      result = Seconds(Clock::now() - start);
      break;
    }
  }
  fcntl(into, F_SETFL, flags);
  return result;
}

// One paste or flood into a fresh endpoint; a failed run spoils the sample,
// and once it is spoilt no more runs are made for it.
template <typename Start>
void TransferRun(Start start, bool intoConsole, const std::string& payload, Sample& sample) {
  if (sample.failed) return;
  Endpoint e = start();
  const double s = e.ok ? Transfer(intoConsole ? e.console : e.caller, e.caller, payload) : -1;
  End(e);
  if (s < 0) sample.failed = true;
  if (s >= 0) sample.values.push_back(s);
}

// ---- start-up

// Milliseconds from starting the program until its first full screen on the
// terminal: the last byte of its first burst of output, the burst ending
// when the terminal stays quiet. -1 when nothing came in time.
double StartupMs(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  Endpoint e;
  e.console = OpenConsolePty(e.consolePath);
  e.terminal = HoldTerminal(e.consolePath);
  std::vector<std::string> args = argv;
  std::vector<std::string> environment = env;
  for (std::string& a : args) {
    if (a == "TERMINAL") a = e.consolePath;
  }
  for (std::string& v : environment) {
    if (v == "GABBY_CONSOLE=TERMINAL") v = "GABBY_CONSOLE=" + e.consolePath;
  }
  const auto start = Clock::now();
  e.pid = Spawn(args, environment);
  Clock::time_point last{};
  bool drawn = false;
  while (Clock::now() - start < kStartLimit && !(drawn && Clock::now() - last > kScreenQuiet)) {
    pollfd p{e.console, POLLIN, 0};
    char buf[65536];
    if (poll(&p, 1, 10) > 0 && read(e.console, buf, sizeof buf) > 0) {
      last = Clock::now();
      drawn = true;
    }
  }
  const bool whole = drawn && Clock::now() - last > kScreenQuiet;
  End(e);
  return whole ? std::chrono::duration<double, std::milli>(last - start).count() : -1;
}

// ---- idle processes

struct Usage {
  double cpuPercent = -1;  // of one core
  double wakeups = -1;     // a second
  long pssKb = -1;         // all processes together
};

struct Counters {
  double cpu = 0;
  long switches = 0;
  bool ok = true;
};

Counters Count(const std::vector<pid_t>& pids) {
  Counters c;
  for (pid_t pid : pids) {
    const double cpu = RunningCpuSeconds(pid);
    const long switches = ContextSwitches(pid);
    c.ok = c.ok && cpu >= 0 && switches >= 0;
    c.cpu += cpu;
    c.switches += switches;
  }
  return c;
}

long TotalPss(const std::vector<pid_t>& pids) {
  long total = 0;
  for (pid_t pid : pids) {
    const long pss = PssKb(pid);
    if (pss < 0) return -1;
    total += pss;
  }
  return total;
}

// The usage of each group of processes over the same window.
std::vector<Usage> MeasureTogether(const std::vector<std::vector<pid_t>>& groups, int window) {
  std::vector<Counters> before;
  for (const auto& g : groups) before.push_back(Count(g));
  const auto start = Clock::now();
  std::this_thread::sleep_for(seconds(window));
  std::vector<Usage> usage;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const Counters after = Count(groups[i]);
    const double wall = Seconds(Clock::now() - start);
    Usage u;
    if (before[i].ok && after.ok) {
      u.cpuPercent = 100 * (after.cpu - before[i].cpu) / wall;
      u.wakeups = static_cast<double>(after.switches - before[i].switches) / wall;
    }
    u.pssKb = TotalPss(groups[i]);
    usage.push_back(u);
  }
  return usage;
}

std::string StracePath() {
  std::string path = Shell("command -v strace 2>/dev/null");
  while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back()))) path.pop_back();
  return path;
}

// The system calls of the strace summary's total line; 0 for a summary of
// none.
long SummaryCalls(const std::string& summary) {
  std::istringstream lines(summary);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    if (words.size() >= 5 && words.back() == "total") return std::atol(words[3].c_str());
  }
  return 0;
}

// System calls a second of each process over the same window, every thread
// counted; -1 where strace is missing or could not follow the process.
std::vector<double> SystemCallsTogether(const std::vector<pid_t>& pids, int window) {
  const std::string strace = StracePath();
  std::vector<double> rates(pids.size(), -1);
  if (strace.empty()) return rates;
  char dir[] = "/tmp/gabby-strace-XXXXXX";
  if (!mkdtemp(dir)) return rates;
  std::vector<pid_t> tracers;
  for (std::size_t i = 0; i < pids.size(); ++i) {
    tracers.push_back(Spawn({"/usr/bin/timeout", "-s", "INT", std::to_string(window), strace, "-c",
                             "-f", "-o", std::string(dir) + "/" + std::to_string(i), "-p",
                             std::to_string(pids[i])},
                            {}));
  }
  for (std::size_t i = 0; i < pids.size(); ++i) {
    // timeout reports 124 when the window ended with strace still tracing.
    if (WaitExit(tracers[i], seconds(window + 10)) == 124) {
      const std::string summary = ReadText(std::string(dir) + "/" + std::to_string(i));
      rates[i] = static_cast<double>(SummaryCalls(summary)) / window;
    }
  }
  std::filesystem::remove_all(dir);
  return rates;
}

pid_t StartSleeper() { return Spawn({"/bin/sleep", "3600"}, {}); }

// ---- the table

struct Row {
  std::string figure;
  std::string gabby;
  std::string reference;
  std::string ratio;
};

std::string Format(double value, const char* unit, int decimals = 0) {
  if (value < 0 || std::isnan(value)) return "n/a";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f%s", decimals, value, unit);
  return text;
}

std::string Ratio(double gabby, double reference) {
  if (gabby < 0 || reference < 0) return "n/a";
  if (reference == 0) return gabby == 0 ? "equal" : "unbounded";
  char text[32];
  std::snprintf(text, sizeof text, gabby / reference >= 10 ? "%.0fx" : "%.2fx", gabby / reference);
  return text;
}

// A row whose reference cell names the reference.
Row Figure(const std::string& figure, const std::string& against, double gabby, double reference,
           const char* unit, int decimals = 0) {
  return {figure, Format(gabby, unit, decimals), Format(reference, unit, decimals) + " " + against,
          Ratio(gabby, reference)};
}

double Median(const Sample& s) { return s.failed ? -1 : Percentile(s.values, 0.5); }
double P99(const Sample& s) { return s.failed ? -1 : Percentile(s.values, 0.99); }

std::string Rate(double seconds) {
  if (seconds <= 0) return "n/a";
  return Format(seconds * 1000, " ms", 1) + " (" +
         Format(static_cast<double>(kPayloadBytes) / 1000 / seconds, " kB/s") + ")";
}

// A transfer's median and p99 rows; the cells carry the rate too.
void TransferRows(const std::string& figure, const std::string& against, const Sample& gabby,
                  const Sample& reference, std::vector<Row>& rows) {
  rows.push_back({figure + ": median", Rate(Median(gabby)), Rate(Median(reference)) + " " + against,
                  Ratio(Median(gabby), Median(reference))});
  rows.push_back({figure + ": p99", Rate(P99(gabby)), Rate(P99(reference)) + " " + against,
                  Ratio(P99(gabby), P99(reference))});
}

void PrintTable(const std::vector<Row>& rows) {
  std::printf("\n%-48s %-22s %-36s %s\n", "figure", "GABBY", "reference", "ratio");
  std::printf("%s\n", std::string(118, '-').c_str());
  for (const Row& r : rows) {
    std::printf("%-48s %-22s %-36s %s\n", r.figure.c_str(), r.gabby.c_str(), r.reference.c_str(),
                r.ratio.c_str());
  }
}

// ---- the figures

void IdleRows(const DemoSystem& demo, std::vector<Row>& rows) {
  std::fprintf(stderr, "session_bench: an idle chat with a console, %d s twice\n", kIdleSeconds);
  Endpoint session = StartSession(demo, true);
  const pid_t sleeper = StartSleeper();
  std::this_thread::sleep_for(seconds(1));
  std::vector<Usage> usage = {Usage{}, Usage{}};
  std::vector<double> calls = {-1, -1};
  if (session.ok) {
    usage = MeasureTogether({{session.pid}, {sleeper}}, kIdleSeconds);
    calls = SystemCallsTogether({session.pid, sleeper}, kIdleSeconds);
  }
  End(session);
  Stop(sleeper);
  const std::string what = "idle chat, console, " + std::to_string(kIdleSeconds) + " s";
  rows.push_back(Figure(what + ": CPU, % of a core", "sleeping process", usage[0].cpuPercent,
                        usage[1].cpuPercent, "%", 2));
  rows.push_back(Figure(what + ": wake-ups/s", "sleeping process", usage[0].wakeups,
                        usage[1].wakeups, "", 1));
  rows.push_back(Figure(what + ": system calls/s", "sleeping process", calls[0], calls[1], "", 1));
}

void EchoRows(const DemoSystem& demo, std::vector<Row>& rows) {
  std::fprintf(stderr, "session_bench: echo, %d rounds each\n", kEchoBlocks * kEchoRoundsPerBlock);
  Endpoint withConsole = StartSession(demo, true);
  Endpoint without = StartSession(demo, false);
  Endpoint server = StartEchoServer();
  Sample gabbyConsole, gabbyNone, reference;
  for (int block = 0; block < kEchoBlocks; ++block) {
    EchoBlock(withConsole, gabbyConsole);
    EchoBlock(server, reference);
    EchoBlock(without, gabbyNone);
    EchoBlock(server, reference);
  }
  End(withConsole);
  End(without);
  End(server);
  const std::string against = "echo server";
  rows.push_back(Figure("keystroke echo, console: median", against, Median(gabbyConsole),
                        Median(reference), " us"));
  rows.push_back(Figure("keystroke echo, console: p99", against, P99(gabbyConsole), P99(reference),
                        " us"));
  rows.push_back(Figure("keystroke echo, no console: median", against, Median(gabbyNone),
                        Median(reference), " us"));
  rows.push_back(Figure("keystroke echo, no console: p99", against, P99(gabbyNone), P99(reference),
                        " us"));
}

void PasteRows(const DemoSystem& demo, std::vector<Row>& rows) {
  std::fprintf(stderr, "session_bench: sysop pastes, %d runs each\n", kTransferRuns);
  const std::string payload = Payload();
  Sample gabby, relay;
  for (int run = 0; run < kTransferRuns; ++run) {
    TransferRun([&] { return StartSession(demo, true); }, true, payload, gabby);
    TransferRun(StartRelay, true, payload, relay);
  }
  TransferRows("sysop paste 256 KB to the caller", "relay", gabby, relay, rows);
}

void FloodRows(const DemoSystem& demo, std::vector<Row>& rows) {
  std::fprintf(stderr, "session_bench: caller floods, %d runs each\n", kTransferRuns);
  const std::string payload = Payload();
  Sample withConsole, without, reference;
  for (int run = 0; run < kTransferRuns; ++run) {
    TransferRun([&] { return StartSession(demo, true); }, false, payload, withConsole);
    TransferRun(StartEchoServer, false, payload, reference);
    TransferRun([&] { return StartSession(demo, false); }, false, payload, without);
    TransferRun(StartEchoServer, false, payload, reference);
  }
  TransferRows("caller flood 256 KB echoed, console", "echo server", withConsole, reference, rows);
  TransferRows("caller flood 256 KB echoed, no console", "echo server", without, reference, rows);
}

void StartupRows(const DemoSystem& demo, std::vector<Row>& rows) {
  std::fprintf(stderr, "session_bench: start-up, %d runs each\n", kStartRuns);
  const std::vector<std::string> gabbyEnv = {"GABBY_DRIVE_C=" + demo.Dir(), "GABBY=C:\\GABBY",
                                             "GABBY_LINE=null", "GABBY_CONSOLE=TERMINAL",
                                             "TERM=xterm-256color"};
  Sample gabby, curses;
  for (int run = 0; run < kStartRuns; ++run) {
    const double g = gabby.failed ? -1 : StartupMs({GABBY_BINARY, "-s", "-t"}, gabbyEnv);
    const double c =
        curses.failed ? -1 : StartupMs({CURSES_SCREEN_BINARY, "TERMINAL"}, {"TERM=xterm-256color"});
    if (g < 0) gabby.failed = true;
    if (c < 0) curses.failed = true;
    gabby.values.push_back(g);
    curses.values.push_back(c);
  }
  const std::string figure = "start-up of -s -t to a full screen";
  rows.push_back(Figure(figure + ": median", "ncursesw", Median(gabby), Median(curses), " ms", 1));
  rows.push_back(Figure(figure + ": p99", "ncursesw", P99(gabby), P99(curses), " ms", 1));
}

void ManyRows(const DemoSystem& demo, int count, std::vector<Row>& rows) {
  std::fprintf(stderr, "session_bench: %d idle sessions without a console, %d s\n", count,
               kManySeconds);
  std::vector<Endpoint> sessions(static_cast<std::size_t>(count));
  std::vector<int> ports(sessions.size());
  std::set<int> taken;
  std::vector<pid_t> gabbys, sleepers;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    ports[i] = DistinctPort(taken);
    sessions[i] = LaunchSession(demo, false, ports[i]);
    sleepers.push_back(StartSleeper());
  }
  bool ok = true;
  for (std::size_t i = 0; i < sessions.size() && ok; ++i) {
    Answer(sessions[i], ports[i]);
    if (!sessions[i].ok) {
      // A port another program took in the meantime: once more on another.
      std::fprintf(stderr, "session_bench: session %zu did not answer on port %d, retrying\n", i,
                   ports[i]);
      End(sessions[i]);
      ports[i] = DistinctPort(taken);
      sessions[i] = LaunchSession(demo, false, ports[i]);
      Answer(sessions[i], ports[i]);
    }
    ok = sessions[i].ok;
    gabbys.push_back(sessions[i].pid);
  }
  std::this_thread::sleep_for(seconds(1));
  std::vector<Usage> usage = {Usage{}, Usage{}};
  if (ok) usage = MeasureTogether({gabbys, sleepers}, kManySeconds);
  // Every caller hangs up and every session is told to end at once; then
  // each is awaited.
  for (Endpoint& e : sessions) {
    if (e.caller >= 0) close(e.caller);
    e.caller = -1;
    kill(e.pid, SIGTERM);
  }
  for (Endpoint& e : sessions) End(e);
  for (pid_t pid : sleepers) Stop(pid);
  const bool one = count == 1;
  const std::string what =
      std::to_string(count) + (one ? " idle session" : " idle sessions") + ", no console";
  const std::string against = one ? "sleeping process" : std::to_string(count) + " sleeping processes";
  rows.push_back(Figure(what + ": CPU, % of a core", against, usage[0].cpuPercent,
                        usage[1].cpuPercent, "%", 2));
  rows.push_back(Figure(what + ": wake-ups/s", against, usage[0].wakeups, usage[1].wakeups, "", 1));
  rows.push_back(Figure(what + ": PSS", against, static_cast<double>(usage[0].pssKb),
                        static_cast<double>(usage[1].pssKb), " kB"));
}

// Each group of figures by a name, so one group can be measured alone:
//   session_bench paste flood
struct Group {
  const char* name;
  void (*run)(const DemoSystem&, std::vector<Row>&);
};

const Group kGroups[] = {
    {"idle", IdleRows},
    {"echo", EchoRows},
    {"paste", PasteRows},
    {"flood", FloodRows},
    {"startup", StartupRows},
    {"one", [](const DemoSystem& demo, std::vector<Row>& rows) { ManyRows(demo, 1, rows); }},
    {"many",
     [](const DemoSystem& demo, std::vector<Row>& rows) { ManyRows(demo, kManySessions, rows); }},
};

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const std::set<std::string> wanted(argv + 1, argv + argc);
  for (const std::string& name : wanted) {
    if (std::none_of(std::begin(kGroups), std::end(kGroups),
                     [&](const Group& g) { return name == g.name; })) {
      std::fprintf(stderr, "session_bench: no group named %s\n", name.c_str());
      return 2;
    }
  }
  DemoSystem demo;
  if (!demo.Made()) {
    std::fprintf(stderr, "session_bench: the demo system could not be made\n");
    return 1;
  }
  std::vector<Row> rows;
  for (const Group& g : kGroups) {
    if (wanted.empty() || wanted.count(g.name) != 0) g.run(demo, rows);
  }
  PrintTable(rows);
  return 0;
}
