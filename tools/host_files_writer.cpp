/*
 * Each builder starts from a zero-filled string of fixed size and stamps values into it at byte
 * offsets through the Put helpers, so a field left unset reads as zero. The last-user record and
 * the user file are both made from BuildUserRecord, which keeps their shared fields at the same
 * places. The builders only return bytes; WriteBytesToFile alone touches the disk.
 */
#include "host_files_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace gabby::tools {

namespace {

// The table holds kStringCount two-byte entries, 484 + 2 * 70 = 624, so it ends exactly where the
// string area begins. Change one of the three constants and the others must follow.
constexpr std::size_t kOffsetTable = 484;
constexpr std::size_t kStringArea = 624;
constexpr int kStringCount = 70;
constexpr std::size_t kUserRecordSize = 1024;
constexpr std::size_t kLastUserRecordSize = 1083;

// The Put helpers don't check bounds or grow the buffer, so the caller must size it first.
void PutByte(std::string& bytes, std::size_t offset, uint8_t value) {
  bytes[offset] = static_cast<char>(value);
}

void PutWord(std::string& bytes, std::size_t offset, uint16_t value) {
  PutByte(bytes, offset, static_cast<uint8_t>(value & 0xFF));
  PutByte(bytes, offset + 1, static_cast<uint8_t>(value >> 8));
}

// Low byte first: 2048 becomes 00 08 00 00. The unsigned copy keeps the shifts free of sign
// extension for negative values.
void PutLong(std::string& bytes, std::size_t offset, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) PutByte(bytes, offset + i, static_cast<uint8_t>(bits >> (8 * i)));
}

// A NUL-terminated text in a field of the given width; the text is cut so
// that the NUL still fits. The rest of the field stays zero.
void PutText(std::string& bytes, std::size_t offset, std::size_t width, const std::string& text) {
  const std::size_t length = std::min(text.size(), width - 1);
  bytes.replace(offset, length, text, 0, length);
}

}  // namespace

std::string BuildParameterFile(const ParameterFileSpec& params) {
  std::string bytes(kStringArea, '\0');
  PutByte(bytes, 0, params.version);
  PutByte(bytes, 1, params.taskNumber);
  PutWord(bytes, 124, params.statusCarrierMask);
  PutWord(bytes, 130, params.portNumber);

  // The string area starts with the shared empty string at offset 0.
  bytes.push_back('\0');
  for (const auto& [number, text] : params.strings) {
    if (number < 0 || number >= kStringCount) continue;
    // Offsets count from the string area, and the shared NUL takes 0. With "C:\BBS\" as the first
    // text, its entry is 1 and the next text's is 9 (1 + 7 characters + NUL).
    PutWord(bytes, kOffsetTable + 2 * number, static_cast<uint16_t>(bytes.size() - kStringArea));
    bytes += text;
    bytes.push_back('\0');
  }
  for (const auto& [number, offset] : params.offsetOverrides) {
    if (number < 0 || number >= kStringCount) continue;
    PutWord(bytes, kOffsetTable + 2 * number, offset);
  }

  if (bytes.size() < params.padToSize) bytes.resize(params.padToSize, '\0');
  for (const auto& [offset, patch] : params.patches) {
    // Growing comes first because replace throws when the offset lies past the end.
    if (bytes.size() < offset + patch.size()) bytes.resize(offset + patch.size(), '\0');
    bytes.replace(offset, patch.size(), patch);
  }
  return bytes;
}

std::string BuildUserRecord(const UserSpec& user) {
  std::string bytes(kUserRecordSize, '\0');
  if (user.nameWithoutNul) {
    std::string name = user.name.substr(0, 36);
    name.resize(36, ' ');
    bytes.replace(0, 36, name);
  } else {
    PutText(bytes, 0, 36, user.name);
  }
  PutText(bytes, 36, 36, user.city);
  PutText(bytes, 88, 16, user.phone);
  PutText(bytes, 104, 32, user.alias);
  PutByte(bytes, 138, user.privilege);
  PutByte(bytes, 141, user.language);
  PutWord(bytes, 146, user.optionBits);
  PutLong(bytes, 160, user.uploadKb);
  PutLong(bytes, 164, user.downloadKb);
  PutByte(bytes, 172, user.screenWidth);
  PutByte(bytes, 173, user.screenLength);
  return bytes;
}

std::string BuildLastUserRecord(const UserSpec& user) {
  std::string bytes = BuildUserRecord(user);
  bytes.resize(kLastUserRecordSize, '\0');
  // Offset 1030 lies beyond the 1024-byte user record, so the resize has to come before this.
  PutWord(bytes, 1030, user.minutesLeft);
  return bytes;
}

std::string BuildUserFile(const std::vector<UserSpec>& users) {
  std::string bytes;
  for (const UserSpec& user : users) bytes += BuildUserRecord(user);
  return bytes;
}

bool WriteBytesToFile(const std::string& linuxPath, const std::string& bytes) {
  const std::filesystem::path path(linuxPath);
  if (path.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a late write error still shows in the stream state
  // tested below.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace gabby::tools
