// The drop files today's BBS packages write for a door: DOOR32.SYS,
// DOOR.SYS, CHAIN.TXT, DORINFOx.DEF and BBSDEV.DRP. Each tells the caller on
// line and how the line is handed over; which one a file is comes from its
// name, looked up without regard to case.
//
// The packages differ in what they write: line ends CR LF or LF, trailing
// lines left out, blank fields, "-1" for a number nobody knows. The reader
// takes all of that; it refuses only what cannot be a drop file (an empty or
// binary file, a line too long for any field, a file that ends before the
// caller's name or leaves the name blank, a number field that holds no
// number or one beyond 32 bits) and says which line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gabby {

enum class DropFileType { kUnknown, kDoor32Sys, kDoorSys, kChainTxt, kDorInfo, kBbsDev };

// How the BBS hands the line over.
enum class DropComm {
  kLocal,   // the caller sits at the BBS's console (or its pseudo-terminal)
  kSerial,  // a serial port
  kSocket,  // the descriptor in commHandle
  kStdio,   // standard input and output
};

// What a drop file says; fields it does not carry keep these defaults.
struct DropFile {
  DropFileType type = DropFileType::kUnknown;
  std::string realName;
  std::string alias;
  std::string city;
  std::string phone;
  // Empty when the format does not name the sysop.
  std::string sysopName;
  // The security level as the BBS writes it (its meaning is the BBS's).
  std::string security;
  long minutesLeft = 0;
  bool ansi = false;
  int columns = 80;
  int rows = 24;
  long node = 0;
  DropComm comm = DropComm::kLocal;
  // A descriptor number, -1 when the file gives none.
  long commHandle = -1;
  // An IANA character-set name; empty when the file names none.
  std::string charset;
  // The software that wrote it, when the file says.
  std::string software;
};

struct DropFileFault {
  // The line the fault is on (counted from 1); 0 for the file as a whole.
  int line = 0;
  std::string what;
};

// The type of a drop file by its name (the last component of the path).
DropFileType DropFileTypeOf(std::string_view path);
// "DOOR32.SYS" and so on, for messages.
std::string_view DropFileTypeName(DropFileType type);

// A file above this size is no drop file.
constexpr std::size_t kDropFileMaxSize = 64 * 1024;
// No field of any format is longer.
constexpr std::size_t kDropFileMaxLine = 255;

// Reads the content of a drop file of the given type. False with the fault
// filled when the content cannot be one; record then holds what was read.
bool ParseDropFile(DropFileType type, std::string_view content, DropFile& record,
                   DropFileFault& fault);

// The caller's name to show: the real name, or the alias when the file
// leaves the real name out.
std::string_view DropCallerName(const DropFile& record);

}  // namespace gabby
