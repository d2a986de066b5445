// Sending 1 MB to the caller through a line back-end against writing the same
// bytes to the socket directly, in the same run (goal: within 2x). A reader
// thread drains the other end of a socket pair.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

#include "platform/linux/line.h"

namespace {

constexpr std::size_t kMegabyte = 1 << 20;

// Reads everything until the writer closes its end.
std::thread Drain(int fd) {
  return std::thread([fd] {
    char buf[65536];
    while (read(fd, buf, sizeof buf) > 0) {
    }
    close(fd);
  });
}

// What a file send looks like to the line: one line of text at a time, each
// handed over as one block.
void SendThroughLine(gabby::LineBackend& line, const std::string& data) {
  for (std::size_t at = 0; at < data.size(); at += 80) {
    const std::size_t n = std::min<std::size_t>(80, data.size() - at);
    line.Write(reinterpret_cast<const uint8_t*>(data.data() + at), n);
  }
  line.Flush(60000);
}

std::string Payload() {
  std::string data(kMegabyte, 'x');
  for (std::size_t i = 0; i < data.size(); i += 80) data[i] = '\n';
  return data;
}

void BM_DirectSocketWrite(benchmark::State& state) {
  const std::string data = Payload();
  for (auto _ : state) {
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    std::thread reader = Drain(pair[1]);
    for (std::size_t done = 0; done < data.size();) {
      const ssize_t n = write(pair[0], data.data() + done, data.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(pair[0]);
    reader.join();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMegabyte));
}
BENCHMARK(BM_DirectSocketWrite)->Unit(benchmark::kMillisecond);

using LineOpener = std::unique_ptr<gabby::LineBackend> (*)(int, std::string&);

void SendMegabyteThrough(benchmark::State& state, LineOpener open) {
  const std::string data = Payload();
  for (auto _ : state) {
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    std::thread reader = Drain(pair[1]);
    std::string error;
    auto line = open(pair[0], error);
    SendThroughLine(*line, data);
    line.reset();
    close(pair[0]);
    reader.join();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMegabyte));
}

void BM_SocketLine(benchmark::State& state) { SendMegabyteThrough(state, gabby::OpenSocketLine); }
BENCHMARK(BM_SocketLine)->Unit(benchmark::kMillisecond);

void BM_TelnetLine(benchmark::State& state) { SendMegabyteThrough(state, gabby::OpenTelnetLine); }
BENCHMARK(BM_TelnetLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
