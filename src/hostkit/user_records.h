// The host BBS's user records: USER.DAT (1024-byte records, record 1 is the
// sysop) and the last-user file of the caller on line (one 1083-byte record:
// the same 1024 bytes followed by 59 more).
//
// Layout of the first 1024 bytes, little-endian; texts are fixed-width
// fields holding a NUL-terminated text:
//   0 name (36)   36 city (36)   88 phone (16)   104 alias (32)
//   138 privilege   141 language   146 option bits (2)
//   160 kilobytes up (signed 4)   164 kilobytes down (signed 4)
//   172 screen width   173 screen length
// The last-user file adds the minutes left in this call at 1030 (2).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/bounded_text.h"

namespace gabby {

constexpr std::size_t kUserRecordSize = 1024;
constexpr std::size_t kLastUserRecordSize = 1083;

// Bit of optionBits: the user's terminal takes ANSI colour.
constexpr uint16_t kUserOptionAnsi = 0x0020;

struct UserRecord {
  Text<36> name;
  Text<36> city;
  Text<16> phone;
  Text<32> alias;
  uint8_t privilege = 0;  // level x 16
  uint8_t language = 0;
  uint16_t optionBits = 0;
  int32_t uploadKb = 0;
  int32_t downloadKb = 0;
  uint8_t screenWidth = 0;
  uint8_t screenLength = 0;
  uint16_t minutesLeft = 0;  // only the last-user file carries it
};

// Indexed by the privilege byte divided by 16; index 0 has no name.
inline constexpr std::array<std::string_view, 16> PrivilegeNames = {
    "",       "Twit",    "",      "Disgrace", "Limited",   "Normal", "Worthy", "Privil",
    "Favored", "Extra", "Clerk", "AsstSysOp", "",         "SysOp",  "Hidden", "No_Priv",
};

// The name of a privilege byte's level (its low four bits are ignored).
std::string_view PrivilegeName(uint8_t privilegeByte);

// The fields of the first 1024 bytes of a record; minutesLeft is not touched.
// A text field without a NUL inside its width reads as empty.
void ConvertUserRecord(const uint8_t* first1024, UserRecord& record);

// The caller's record from the last-user file. Errors go to hostIoError; a
// file that cannot be opened leaves the record as it was, a file shorter
// than one record leaves the read error (100).
void ReadLastUser(std::string_view fileName, UserRecord& record);

// Record n (counted from 1) of a user file. Errors go to hostIoError: the
// DOS code, or 220 when n is 0 or beyond the file's last whole record (the
// record is then left as it was).
void ReadUserRecord(std::string_view fileName, uint16_t n, UserRecord& record);

}  // namespace gabby
