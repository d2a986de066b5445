// Date stamps and small text helpers of the HostKit module, shared by GABBY
// and GabbyHelp: the clock read into a date-time record, the fixed stamp on
// the chat banner and in the log, seconds since 1970 for short timeouts, and
// the upper-casing used by every case-insensitive comparison.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gabby {

// Six 16-bit words, year to second, in this order.
struct DateTimeRecord {
  uint16_t year = 0;
  uint16_t month = 0;   // 1..12
  uint16_t day = 0;     // 1..31
  uint16_t hour = 0;    // 0..23
  uint16_t minute = 0;  // 0..59
  uint16_t second = 0;  // 0..59
};

// Days of January to December in a common year.
inline constexpr uint8_t MonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Month n is the three characters from index 3 * (n - 1).
inline constexpr std::string_view MonthNames = "JanFebMarAprMayJunJulAugSepOctNovDec";

// Fills the record from the platform's date and time of day.
void ReadClock(DateTimeRecord& record);

// The 18-character stamp "dd Mon yy hh:mm:ss": day and hour blank-filled,
// minute and second zero-filled. Characters 1-9 are the date, 11-18 the time.
std::string FormatStamp(const DateTimeRecord& record);

// Seconds since 1 January 1970, every fourth year a leap year. Good only for
// differences between two readings taken close together; no time zone.
uint32_t SecondsSince1970(const DateTimeRecord& record);

// The text with a-z made A-Z; every other character, also those above 127,
// stays as it is.
std::string UpperCaseText(std::string_view text);

}  // namespace gabby
