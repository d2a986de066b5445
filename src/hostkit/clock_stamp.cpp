#include "hostkit/clock_stamp.h"

#include <cstddef>

#include "platform/platform.h"

namespace gabby {

namespace {

// A number in two places with a leading blank when it has one digit. Fields
// never exceed two digits from the clock; only the last two are kept if one
// does, so the stamp keeps its length.
std::string TwoPlaces(unsigned value) {
  value %= 100;
  std::string piece(2, ' ');
  if (value >= 10) piece[0] = static_cast<char>('0' + value / 10);
  piece[1] = static_cast<char>('0' + value % 10);
  return piece;
}

bool IsLeapYear(unsigned year) { return year % 4 == 0; }

}  // namespace

void ReadClock(DateTimeRecord& record) {
  const DosDate date = Plat().Date();
  const DosTime time = Plat().Time();
  record.year = date.year;
  record.month = date.month;
  record.day = date.day;
  record.hour = time.hour;
  record.minute = time.minute;
  record.second = time.second;
}

std::string FormatStamp(const DateTimeRecord& record) {
  // The stamp carries the year as year - 1900. From 2000 on that has three
  // digits, which would push every later field one place right and off the
  // fixed cuts (date 1-9, time 11-18) the banner and the log take from it. So
  // from 2000 on (and for any year outside 1900-1999) the year is written as
  // its last two digits, zero-filled: 2005 gives "05", 2026 gives "26".
  std::string year;
  if (record.year >= 1900 && record.year <= 1999) {
    year = TwoPlaces(record.year - 1900u);
  } else {
    year = TwoPlaces(record.year % 100u);
    if (year[0] == ' ') year[0] = '0';
  }

  const unsigned month = record.month;
  const std::string_view name =
      month >= 1 && month <= 12 ? MonthNames.substr(3 * (month - 1), 3) : std::string_view("   ");

  std::string stamp;
  stamp.reserve(18);
  stamp += TwoPlaces(record.day);
  stamp += ' ';
  stamp += name;
  stamp += ' ';
  stamp += year;
  stamp += ' ';
  stamp += TwoPlaces(record.hour);
  stamp += ':';
  stamp += TwoPlaces(record.minute);
  stamp += ':';
  stamp += TwoPlaces(record.second);

  // Minute and second are zero-filled; day and hour keep their blank.
  if (stamp[13] == ' ') stamp[13] = '0';
  if (stamp[16] == ' ') stamp[16] = '0';
  return stamp;
}

uint32_t SecondsSince1970(const DateTimeRecord& record) {
  uint32_t seconds = 0;
  for (unsigned y = 1970; y < record.year; ++y) {
    seconds += IsLeapYear(y) ? 31622400u : 31536000u;
  }

  // A copy of the month table with February set for this year, so the shared
  // table is never written.
  uint8_t lengths[12];
  for (std::size_t m = 0; m < 12; ++m) lengths[m] = MonthLengths[m];
  lengths[1] = IsLeapYear(record.year) ? 29 : 28;

  // The table has twelve entries; a month past December reads no further.
  unsigned lastMonth = record.month == 0 ? 0u : record.month - 1u;
  if (lastMonth > 12) lastMonth = 12;
  for (unsigned m = 1; m <= lastMonth; ++m) {
    seconds += lengths[m - 1] * 86400u;
  }

  seconds += (uint32_t{record.day} - 1u) * 86400u;
  seconds += uint32_t{record.hour} * 3600u;
  seconds += uint32_t{record.minute} * 60u;
  seconds += record.second;
  return seconds;
}

std::string UpperCaseText(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

}  // namespace gabby
