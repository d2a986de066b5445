// GABBY.CTL, the configuration file, and the host parameters taken through it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/bounded_text.h"
#include "screen/text_module.h"

namespace gabby {

// ESC is followed by these, indexed by PC colour 1..15 (entry 0 unused).
extern const std::array<const char*, 16> AnsiColourTable;

// Fills the configuration and host-parameter groups of the session; a
// missing GABBY.CTL ends the program with error 3.
void ReadConfiguration();

// The colour sequences for the caller: empty unless the caller takes ANSI.
void BuildColourSequences();

// True when the line starts with the key (case-insensitive).
bool LineHasKey(std::string_view line, std::string_view key);

// When the line starts with the key, the destination becomes the rest of the
// line, cut to its width; otherwise it is left alone.
template <std::size_t N>
bool MatchKey(std::string_view line, std::string_view key, Text<N>& destination) {
  if (!LineHasKey(line, key)) return false;
  destination = line.substr(key.size());
  return true;
}

// The same test; the destination becomes the number the rest stands for
// (0 when it is malformed).
bool MatchNumberKey(std::string_view line, std::string_view key, int16_t& destination);

// A name up to its first blank; the whole name when it has none.
std::string FirstName(std::string_view name);

// The last-user file of a BBS task, in the directory of the user files.
std::string LastUserFileName(std::string_view userDirectory, uint8_t taskNumber);

}  // namespace gabby
