#include "hostkit/user_records.h"

#include <array>
#include <cstring>

#include "hostkit/host_parameters.h"
#include "hostkit/hostkit_state.h"
#include "hostkit/io_errors.h"
#include "platform/platform.h"

namespace gabby {

namespace {

uint16_t Word(const uint8_t* bytes, std::size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

int32_t SignedLong(const uint8_t* bytes, std::size_t offset) {
  const uint32_t value = static_cast<uint32_t>(bytes[offset]) |
                         (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
                         (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
                         (static_cast<uint32_t>(bytes[offset + 3]) << 24);
  return static_cast<int32_t>(value);
}

// The bytes before the first NUL inside the field; a field that holds no NUL
// is not a text the BBS wrote, so it reads as empty.
std::string_view TextField(const uint8_t* bytes, std::size_t offset, std::size_t width) {
  const auto* field = reinterpret_cast<const char*>(bytes + offset);
  const void* nul = std::memchr(field, 0, width);
  if (nul == nullptr) return {};
  return std::string_view(field, static_cast<const char*>(nul) - field);
}

}  // namespace

std::string_view PrivilegeName(uint8_t privilegeByte) { return PrivilegeNames[privilegeByte >> 4]; }

void ConvertUserRecord(const uint8_t* first1024, UserRecord& record) {
  record.name = TextField(first1024, 0, 36);
  record.city = TextField(first1024, 36, 36);
  record.phone = TextField(first1024, 88, 16);
  record.alias = TextField(first1024, 104, 32);
  record.privilege = first1024[138];
  record.language = first1024[141];
  record.optionBits = Word(first1024, 146);
  record.uploadKb = SignedLong(first1024, 160);
  record.downloadKb = SignedLong(first1024, 164);
  record.screenWidth = first1024[172];
  record.screenLength = first1024[173];
}

void ReadLastUser(std::string_view fileName, UserRecord& record) {
  DosFiles& files = Plat().Files();
  hostKit.hostIoError = 0;

  const FileHandle file = files.Open(fileName, FileAccess::kRead);
  NoteIoError();
  if (hostKit.hostIoError > 0 || file == kNoFile) return;

  // A short file leaves the read error; the record is still taken from what
  // was read (the rest counts as 0), and the caller decides from the error.
  std::array<uint8_t, kLastUserRecordSize> buffer{};
  files.ReadBlock(file, buffer.data(), buffer.size());
  NoteIoError();
  files.Close(file);
  NoteIoError();

  ConvertUserRecord(buffer.data(), record);
  record.minutesLeft = Word(buffer.data(), 1030);
}

void ReadUserRecord(std::string_view fileName, uint16_t n, UserRecord& record) {
  DosFiles& files = Plat().Files();
  hostKit.hostIoError = 0;

  const FileHandle file = files.Open(fileName, FileAccess::kRead);
  NoteIoError();
  if (hostKit.hostIoError > 0 || file == kNoFile) return;

  const uint32_t records = files.Size(file) / kUserRecordSize;
  NoteIoError();
  if (n == 0 || n > records) {
    hostKit.hostIoError = kHostErrorUserRecordNumber;
    files.Close(file);
    NoteIoError();  // cannot replace the 220; only clears the platform's result
    return;
  }

  std::array<uint8_t, kUserRecordSize> buffer{};
  files.Seek(file, static_cast<uint32_t>(n - 1) * kUserRecordSize);
  NoteIoError();
  files.ReadBlock(file, buffer.data(), buffer.size());
  NoteIoError();
  files.Close(file);
  NoteIoError();

  ConvertUserRecord(buffer.data(), record);
}

}  // namespace gabby
