// The key test of both programs' configuration readers: a line of
// GABBY.CTL names its setting by a leading key ("PRMPATH=", "SYSCOL=", ...),
// matched without regard to case. And the first name of a full name, which
// both the sysop's and the caller's records need.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bounded_text.h"

namespace gabby {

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

}  // namespace gabby
