// A recording of the caller's screen in the asciicast format (version 2),
// which terminal players play back: a header line, then one JSON line an
// event, [seconds since the start, "o", text sent to the caller] or
// [seconds, "i", what the caller typed]. The program speaks CP437; the file
// holds UTF-8, as players expect, whatever the caller's terminal reads.
//
// Events are kept in memory while the program works and written in one
// block where the machine pushes the line's output before it blocks, or
// once a block of them waits: a recording costs no write a character, and
// nothing while the program idles. Every line written is whole, so a run
// that ends abruptly leaves a file that plays up to its last wait.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gabby {

struct RecordingSettings {
  // The file, by DOS path; it must not exist yet.
  std::string path;
  int columns = 80;
  int rows = 24;
  // CP437, as the program's texts are.
  std::string title;
  // Told once when a write fails (the DOS error); the recording has then
  // stopped, keeping what it wrote.
  void (*failed)(uint16_t code) = nullptr;
};

// Makes the file (owner-only access, never replacing one) and writes the
// header. 0, or the DOS error of the open or the header's write, in which
// case nothing is recorded.
uint16_t StartScreenRecording(const RecordingSettings& settings);
bool ScreenRecording();
// Text sent to the caller and what the caller typed, as the program has
// them (CP437).
void RecordOutput(std::string_view text);
void RecordInput(std::string_view text);
// Input looked at before it is taken belongs before the output the program
// makes of it meanwhile (its echo): a mark where it was looked at, and the
// input recorded there once it is taken.
struct RecordingMark {
  bool set = false;
  std::size_t at = 0;
  uint64_t ms = 0;
  uint64_t writes = 0;
};
RecordingMark MarkInput();
void RecordInputAt(const RecordingMark& mark, std::string_view text);
// Writes what waits.
void FlushScreenRecording();
// Writes what waits and closes the file.
void StopScreenRecording();
// A new line starts unrecorded: a recording an earlier run left open (a
// run that was stopped dead) is forgotten, not written to or closed, as
// its file may belong to a machine that is gone.
void ForgetScreenRecording();

// An event's line as the file holds it: [seconds, "kind", "text"] with the
// text carried from CP437 to UTF-8 and escaped for JSON, and a line end.
std::string RecordingEventLine(uint64_t ms, char kind, std::string_view cp437);
// The header line: version 2, the size and the title.
std::string RecordingHeaderLine(int columns, int rows, std::string_view cp437Title);

}  // namespace gabby
