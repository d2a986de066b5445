/*
 * Turns what goes over the caller's line into timed JSON lines and writes them to a file in
 * blocks, with one global recording as the shared state. Output gathers until its millisecond has
 * passed, input arrives or a flush comes; it then joins the pending lines, which
 * FlushScreenRecording writes. That flush runs from the hook set at the start, from a full block
 * or from the stop. Without a successful start on the present machine the record calls do nothing.
 */
#include "line/screen_recording.h"

#include "platform/cp437.h"
#include "platform/platform.h"

namespace gabby {

namespace {

// Events that wait are written once this much of them does.
constexpr std::size_t kBlockBytes = 16384;

struct Recording {
  // The machine whose files hold the open file.
  Platform* machine = nullptr;
  FileHandle file = kNoFile;
  uint64_t startMs = 0;
  void (*failed)(uint16_t code) = nullptr;
  // Whole lines not yet written.
  std::string pending;
  // Output of one moment, gathered into one event.
  std::string output;
  // Time of the first text in output; stale while output is empty.
  uint64_t outputMs = 0;
  // Blocks written, so that a mark knows whether pending still holds it.
  uint64_t writes = 0;
};

Recording recording;

uint64_t Elapsed() { return Plat().MonotonicMs() - recording.startMs; }

void AppendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

// 12045 ms gives 12.045: the remainder 45 is padded to three digits, else it would read as 12.45.
std::string Seconds(uint64_t ms) {
  std::string fraction = std::to_string(ms % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return std::to_string(ms / 1000) + "." + fraction;
}

// One write of the whole text; the DOS error. An error some other file
// operation left waiting stays waiting for whoever looks for it.
uint16_t WriteWhole(FileHandle file, std::string_view text) {
  DosFiles& files = Plat().Files();
  const uint16_t earlier = files.TakeIoResult();
  files.Write(file, text.data(), text.size());
  const uint16_t code = files.TakeIoResult();
  files.PutBackIoResult(earlier);
  return code;
}

void CloseFile() {
  DosFiles& files = Plat().Files();
  const uint16_t earlier = files.TakeIoResult();
  files.Close(recording.file);
  files.TakeIoResult();
  files.PutBackIoResult(earlier);
}

// Forgets the recording; the file is closed when it is still this
// machine's.
void EndRecording() {
  if (recording.file != kNoFile && recording.machine == &Plat()) {
    CloseFile();
    // Cleared only while it is still this hook, so that another one set since then stays.
    if (Plat().beforeBlocking == &FlushScreenRecording) Plat().beforeBlocking = nullptr;
  }
  recording = Recording{};
}

void EndOutputEvent() {
  if (recording.output.empty()) return;
  recording.pending += RecordingEventLine(recording.outputMs, 'o', recording.output);
  recording.output.clear();
}

void FlushWhenBlockWaits() {
  if (recording.pending.size() + recording.output.size() >= kBlockBytes) FlushScreenRecording();
}

}  // namespace

std::string RecordingEventLine(uint64_t ms, char kind, std::string_view cp437) {
  std::string line = "[" + Seconds(ms) + ", \"" + std::string(1, kind) + "\", ";
  AppendJsonString(line, Cp437ToUtf8(cp437));
  line += "]\n";
  return line;
}

std::string RecordingHeaderLine(int columns, int rows, std::string_view cp437Title) {
  std::string line = "{\"version\": 2, \"width\": " + std::to_string(columns) +
                     ", \"height\": " + std::to_string(rows) + ", \"title\": ";
  AppendJsonString(line, Cp437ToUtf8(cp437Title));
  line += "}\n";
  return line;
}

uint16_t StartScreenRecording(const RecordingSettings& settings) {
  EndRecording();
  DosFiles& files = Plat().Files();
  const uint16_t earlier = files.TakeIoResult();
  const FileHandle file = files.Open(settings.path, FileAccess::kCreateNew);
  const uint16_t code = files.TakeIoResult();
  files.PutBackIoResult(earlier);
  if (file == kNoFile) return code;
  // Set before the header is written, because EndRecording closes the file only when it finds
  // both.
  recording.machine = &Plat();
  recording.file = file;
  const uint16_t written =
      WriteWhole(file, RecordingHeaderLine(settings.columns, settings.rows, settings.title));
  if (written != 0) {
    EndRecording();
    return written;
  }
  recording.startMs = Plat().MonotonicMs();
  recording.failed = settings.failed;
  Plat().beforeBlocking = &FlushScreenRecording;
  return 0;
}

bool ScreenRecording() { return recording.file != kNoFile && recording.machine == &Plat(); }

void RecordOutput(std::string_view text) {
  if (!ScreenRecording() || text.empty()) return;
  const uint64_t now = Elapsed();
  // Texts of one millisecond share an event: two sent at 1200 become one line, and a third at 1201
  // first closes that line.
  if (now != recording.outputMs) EndOutputEvent();
  if (recording.output.empty()) recording.outputMs = now;
  recording.output += text;
  FlushWhenBlockWaits();
}

void RecordInput(std::string_view text) {
  if (!ScreenRecording() || text.empty()) return;
  EndOutputEvent();
  recording.pending += RecordingEventLine(Elapsed(), 'i', text);
  FlushWhenBlockWaits();
}

RecordingMark MarkInput() {
  if (!ScreenRecording()) return {};
  // Closing the gathered output first makes the end of pending a line boundary that belongs to
  // this moment, so a line inserted there later splits nothing.
  EndOutputEvent();
  return {true, recording.pending.size(), Elapsed(), recording.writes};
}

void RecordInputAt(const RecordingMark& mark, std::string_view text) {
  // A flush empties pending and raises writes, so a mark taken at writes 2 no longer fits at 3.
  // The input then goes to the end with the present time.
  if (!mark.set || mark.writes != recording.writes || mark.at > recording.pending.size()) {
    RecordInput(text);
    return;
  }
  if (!ScreenRecording() || text.empty()) return;
  recording.pending.insert(mark.at, RecordingEventLine(mark.ms, 'i', text));
  FlushWhenBlockWaits();
}

void FlushScreenRecording() {
  if (!ScreenRecording()) return;
  EndOutputEvent();
  if (recording.pending.empty()) return;
  const uint16_t code = WriteWhole(recording.file, recording.pending);
  recording.pending.clear();
  ++recording.writes;
  if (code == 0) return;
  // Copied first because EndRecording resets it. The callback runs last, so output it sends finds
  // no recording and cannot come back into this flush.
  void (*failed)(uint16_t) = recording.failed;
  EndRecording();
  if (failed != nullptr) failed(code);
}

void StopScreenRecording() {
  FlushScreenRecording();
  EndRecording();
}

void ForgetScreenRecording() { recording = Recording{}; }

}  // namespace gabby
