// DOS text files, read line by line and written as they are.
//
// Opening, creating and closing never stop the program: their failures are
// seen through LastIoError. A failing read or write ends the program with a
// one-line message naming the DOS error, and that number as exit code.
#pragma once

#include <string>
#include <string_view>

#include "platform/bounded_text.h"
#include "platform/dos_files.h"

namespace gabby {

struct TextFile {
  FileHandle handle = kNoFile;
  std::string buffer;
  std::size_t position = 0;
  // Where the buffer's first byte stands in the file.
  std::size_t bufferStart = 0;
  bool atEnd = false;
};

// Opens for reading; check LastIoError afterwards.
void OpenTextFile(TextFile& file, std::string_view path);
// The next line without its line end (CR LF, LF or CR), keeping its first
// 255 characters. False at the end of the file (a Ctrl-Z ends it too).
bool ReadTextLine(TextFile& file, Line& line);
// The next character, or Ctrl-Z (26) once the file has ended.
uint8_t ReadTextChar(TextFile& file);
// True when no character is left: the end of the data or a Ctrl-Z.
bool TextFileEnded(TextFile& file);
// How many bytes have been read from the file so far.
std::size_t TextFileOffset(const TextFile& file);
// Closes; check LastIoError afterwards when it matters.
void CloseTextFile(TextFile& file);

// Writes to an open file; a failure ends the program.
void WriteFileText(FileHandle handle, std::string_view text);

// Ends the program after a failing read or write, with the DOS error number
// as exit code.
[[noreturn]] void FileRunTimeError(uint16_t code);

// When the last open refused a file for not being a regular file (a named
// pipe, a device), a line on the console that says so: the DOS error alone
// would call it missing or locked.
void ShowFileRefusal();

}  // namespace gabby
