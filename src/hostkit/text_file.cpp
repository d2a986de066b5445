/*
 * Reads DOS text through a block buffer and writes text straight to a handle. Lines and single
 * characters both go through NextByte, which rests on PeekByte and FillBuffer, so the two kinds of
 * reading can be mixed. A failed read or write ends the program through FileRunTimeError.
 */
#include "hostkit/text_file.h"

#include "platform/platform.h"

namespace gabby {

namespace {

constexpr char kCtrlZ = 0x1A;

// Fills the buffer with the next block; false at the end of the file.
bool FillBuffer(TextFile& file) {
  char block[4096];
  const std::size_t got = Plat().Files().ReadSome(file.handle, block, sizeof block);
  if (const uint16_t code = Plat().Files().TakeIoResult()) FileRunTimeError(code);
  // Must add the old buffer's size before the next line replaces it, or TextFileOffset would be
  // wrong: after one full block, bufferStart becomes 4096.
  file.bufferStart += file.buffer.size();
  file.buffer.assign(block, got);
  file.position = 0;
  if (got == 0) file.atEnd = true;
  return got > 0;
}

// The byte at the reading position, or -1 at the end (a Ctrl-Z ends a DOS
// text file).
int PeekByte(TextFile& file) {
  if (file.atEnd) return -1;
  if (file.position >= file.buffer.size() && !FillBuffer(file)) return -1;
  const char c = file.buffer[file.position];
  // The position stays on the Ctrl-Z, so the offset does not count it, and atEnd makes later reads
  // stop at once.
  if (c == kCtrlZ) {
    file.atEnd = true;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

int NextByte(TextFile& file) {
  const int c = PeekByte(file);
  if (c >= 0) ++file.position;
  return c;
}

}  // namespace

void OpenTextFile(TextFile& file, std::string_view path) {
  file = TextFile{};
  file.handle = Plat().Files().Open(path, FileAccess::kRead);
  // Reads on a file that did not open then find the end without touching the handle.
  if (file.handle == kNoFile) file.atEnd = true;
}

bool ReadTextLine(TextFile& file, Line& line) {
  line.clear();
  int c = NextByte(file);
  // Only an end before the first character gives false; a blank line gives true with an empty
  // line.
  if (c < 0) return false;
  while (c >= 0 && c != '\r' && c != '\n') {
    line += static_cast<char>(c);
    c = NextByte(file);
  }
  // PeekByte loads the next block if needed, so a CR LF split between two blocks is still one line
  // end.
  if (c == '\r' && PeekByte(file) == '\n') NextByte(file);
  return true;
}

uint8_t ReadTextChar(TextFile& file) {
  const int c = NextByte(file);
  return c < 0 ? static_cast<uint8_t>(kCtrlZ) : static_cast<uint8_t>(c);
}

bool TextFileEnded(TextFile& file) { return PeekByte(file) < 0; }

std::size_t TextFileOffset(const TextFile& file) { return file.bufferStart + file.position; }

void CloseTextFile(TextFile& file) {
  if (file.handle != kNoFile) Plat().Files().Close(file.handle);
  file = TextFile{};
}

void WriteFileText(FileHandle handle, std::string_view text) {
  Plat().Files().Write(handle, text.data(), text.size());
  if (const uint16_t code = Plat().Files().TakeIoResult()) FileRunTimeError(code);
}

void FileRunTimeError(uint16_t code) {
  const char* what = code == kDosReadPastEnd   ? "read"
                     : code == kDosWriteFailed ? "write"
                                               : "access";
  Plat().console.Write("\r\nRuntime error " + std::to_string(code) + ": file " + what +
                       " failed.\r\n");
  if (code == kDosAccessDenied) ShowFileRefusal();
  Plat().ExitProcess(code);
}

void ShowFileRefusal() {
  const std::string& refusal = Plat().Files().OpenRefusal();
  if (!refusal.empty()) Plat().console.Write(refusal + "\r\n");
}

}  // namespace gabby
