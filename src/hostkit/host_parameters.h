// The host BBS's binary parameter file, read whole (at most 8192 bytes).
//
// Layout, little-endian:
//   0      1 byte    format version, must be 17
//   1      1 byte    task (line) number of this node
//   124    2 bytes   FOSSIL line status bits that signal carrier
//   130    2 bytes   FOSSIL port number (0 = first port)
//   484    70 x 2    string offsets, one per string number 0..69
//   624    ...       string area: string k starts at 624 + offset k
// Everything else in the first 484 bytes is settings we carry but never read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/bounded_text.h"

namespace gabby {

constexpr std::size_t kHostParameterFixedSize = 484;
constexpr std::size_t kHostParameterMaxFileSize = 8192;
constexpr std::size_t kHostParameterOffsetTable = 484;
constexpr std::size_t kHostParameterStringArea = 624;
constexpr std::size_t kHostParameterTextSlots = 68;
constexpr uint8_t kHostParameterVersion = 17;

// Slots the programs use.
constexpr std::size_t kParamSlotUserFileDirectory = 5;  // ends in a backslash
constexpr std::size_t kParamSlotSysopName = 16;

// HostKit's own error codes (besides the platform's DOS codes).
constexpr uint16_t kHostErrorParameterFileTooLarge = 200;
constexpr uint16_t kHostErrorParameterVersion = 201;
constexpr uint16_t kHostErrorUserRecordNumber = 220;

struct HostParameterRecord {
  // The first 484 bytes of the file as they stand.
  std::array<uint8_t, kHostParameterFixedSize> fixedPart{};
  // Slot s (0..66) holds string number s; slot 67 holds string number 69.
  std::array<Text<64>, kHostParameterTextSlots> paramTexts{};
};

uint8_t CtlVersion(const HostParameterRecord& record);
uint8_t TaskNumber(const HostParameterRecord& record);
uint16_t StatusCarrierMask(const HostParameterRecord& record);
uint16_t PortNumber(const HostParameterRecord& record);

// Fills the record from the named file. Errors go to hostIoError: the DOS
// code, 200 for a file above 8192 bytes (record untouched), 201 for another
// format version (fixed part copied, texts untouched). Shows nothing and
// never stops the program.
void ReadHostParameters(std::string_view fileName, HostParameterRecord& record);

}  // namespace gabby
