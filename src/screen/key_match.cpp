/*
 * Tests whether a line of text starts with a key regardless of case, turns what follows into a
 * number, and cuts a first name out of a full one.
 */
#include "screen/key_match.h"

#include "hostkit/clock_stamp.h"
#include "screen/text_module.h"

namespace gabby {

bool LineHasKey(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  return UpperCaseText(line.substr(0, key.size())) == UpperCaseText(key);
}

bool MatchNumberKey(std::string_view line, std::string_view key, int16_t& destination) {
  if (!LineHasKey(line, key)) return false;
  destination = TextToNumber(line.substr(key.size()));
  return true;
}

std::string FirstName(std::string_view name) { return std::string(name.substr(0, name.find(' '))); }

}  // namespace gabby
