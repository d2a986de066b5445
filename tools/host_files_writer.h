// Writes the host BBS's binary files from readable values: the parameter
// file, USER.DAT and the last-user file. Used by the tests to build their
// fixtures and by the demo system for sysops trying GABBY without a BBS.
//
// The layouts are the ones HostKit reads (src/hostkit/host_parameters.h and
// user_records.h); everything the readers skip is written as zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gabby::tools {

struct ParameterFileSpec {
  uint8_t version = 17;
  uint8_t taskNumber = 0;
  uint16_t statusCarrierMask = 0x80;
  uint16_t portNumber = 0;
  // String number 0..69 -> text, written NUL-terminated in the string area.
  // Strings not given point at one shared empty string.
  std::map<int, std::string> strings;

  // Raw overrides, for files the BBS would never write.
  // String number -> offset written into the table as it stands (relative to
  // the string area at 624), replacing the one the layout gave.
  std::map<int, uint16_t> offsetOverrides;
  // Zero bytes appended until the file has this size (0: no padding; a
  // smaller size than the laid-out file changes nothing).
  std::size_t padToSize = 0;
  // File offset -> bytes placed there last, over whatever the layout and the
  // padding wrote; the file grows with zero bytes when needed.
  std::map<std::size_t, std::string> patches;
};

// The parameter file's bytes.
std::string BuildParameterFile(const ParameterFileSpec& spec);

struct UserSpec {
  std::string name;
  std::string city;
  std::string phone;
  std::string alias;
  uint8_t privilege = 0x50;  // level x 16: Normal
  uint8_t language = 0;
  uint16_t optionBits = 0;  // 0x0020: ANSI colour
  int32_t uploadKb = 0;
  int32_t downloadKb = 0;
  uint8_t screenWidth = 80;
  uint8_t screenLength = 24;
  uint16_t minutesLeft = 0;  // last-user record only
  // Fills the whole 36-byte name field (cut, or padded with blanks) and
  // leaves out the NUL.
  bool nameWithoutNul = false;
};

// Texts longer than their field are cut so that the NUL still fits (except
// the name with nameWithoutNul).
std::string BuildUserRecord(const UserSpec& user);      // 1024 bytes
std::string BuildLastUserRecord(const UserSpec& user);  // 1083 bytes
// USER.DAT: the records one after the other (record 1 is the sysop).
std::string BuildUserFile(const std::vector<UserSpec>& users);

// Writes the bytes to a Linux path, creating missing directories. False when
// the file could not be written.
bool WriteBytesToFile(const std::string& linuxPath, const std::string& bytes);

}  // namespace gabby::tools
