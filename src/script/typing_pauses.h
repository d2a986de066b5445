// The pauses of a person typing, which the co-sysop makes between a
// script's characters. The interpreter draws them at random; anything that
// estimates how long a script types takes their means.
#pragma once

#include <cstdint>

namespace gabby {

// The longest pause before an ordinary character (TYPESPEED=), in ms, when
// GABBY.CTL does not say; 0 or less types without pauses.
constexpr int kDefaultTypeSpeed = 400;

// A blank comes this much later than other characters.
constexpr uint16_t kBlankExtraMs = 100;

// What the pause before a script character is.
enum class ScriptPause {
  kDoubledLetter,  // the character before was the same: kDoubledLetterMs
  kFullStop,       // after a thought: 0..kFullStopPauseRange-1 ms
  kTyping,         // at the typing speed: 0..TYPESPEED-1 ms
};
constexpr uint16_t kDoubledLetterMs = 80;
constexpr uint32_t kFullStopPauseRange = 1100;

constexpr ScriptPause PauseBeforeChar(uint8_t c, uint8_t previous) {
  if (c == previous) return ScriptPause::kDoubledLetter;
  if (c == '.') return ScriptPause::kFullStop;
  return ScriptPause::kTyping;
}

}  // namespace gabby
