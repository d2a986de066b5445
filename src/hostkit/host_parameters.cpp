#include "hostkit/host_parameters.h"

#include <algorithm>
#include <cstring>

#include "hostkit/hostkit_state.h"
#include "hostkit/io_errors.h"
#include "platform/platform.h"

namespace gabby {

namespace {

using ParameterBuffer = std::array<uint8_t, kHostParameterMaxFileSize>;

uint16_t Word(const uint8_t* bytes, std::size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// String number k: from its offset in the string area up to the first NUL,
// at most 255 bytes, the buffer's end also ending it. An offset that points
// beyond the buffer gives an empty text.
std::string_view StringNumber(const ParameterBuffer& buffer, std::size_t k) {
  const std::size_t start =
      kHostParameterStringArea + Word(buffer.data(), kHostParameterOffsetTable + 2 * k);
  if (start >= buffer.size()) return {};
  const std::size_t limit = std::min<std::size_t>(buffer.size() - start, 255);
  const auto* text = reinterpret_cast<const char*>(buffer.data() + start);
  return std::string_view(text, strnlen(text, limit));
}

}  // namespace

uint8_t CtlVersion(const HostParameterRecord& record) { return record.fixedPart[0]; }
uint8_t TaskNumber(const HostParameterRecord& record) { return record.fixedPart[1]; }
uint16_t StatusCarrierMask(const HostParameterRecord& record) {
  return Word(record.fixedPart.data(), 124);
}
uint16_t PortNumber(const HostParameterRecord& record) {
  return Word(record.fixedPart.data(), 130);
}

void ReadHostParameters(std::string_view fileName, HostParameterRecord& record) {
  DosFiles& files = Plat().Files();
  hostKit.hostIoError = 0;

  const FileHandle file = files.Open(fileName, FileAccess::kRead);
  NoteIoError();
  if (file == kNoFile) return;

  const uint32_t size = files.Size(file);
  NoteIoError();
  if (size > kHostParameterMaxFileSize) {
    hostKit.hostIoError = kHostErrorParameterFileTooLarge;
    files.Close(file);
    NoteIoError();  // cannot replace the 200; only clears the platform's result
    return;
  }

  // Bytes beyond the file's end count as 0.
  ParameterBuffer buffer{};
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const std::size_t got = files.ReadSome(file, buffer.data() + filled, buffer.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  NoteIoError();
  files.Close(file);
  NoteIoError();

  std::copy_n(buffer.begin(), kHostParameterFixedSize, record.fixedPart.begin());
  if (CtlVersion(record) != kHostParameterVersion) {
    hostKit.hostIoError = kHostErrorParameterVersion;
    return;
  }

  // Strings 67 and 68 are never taken; the last slot holds string 69.
  for (std::size_t slot = 0; slot < kHostParameterTextSlots; ++slot) {
    const std::size_t k = slot < 67 ? slot : 69;
    record.paramTexts[slot] = StringNumber(buffer, k);
  }
}

}  // namespace gabby
