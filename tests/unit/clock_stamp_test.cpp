/*
 * Checks how a DateTimeRecord becomes a stamp text and a count of seconds, how one is read from
 * the platform's clock, and how a text is upper-cased. Most tests walk a table: each date is built
 * in place, passed to the function under test and printed beside a mismatch. The clock test joins
 * the parts: it fills two records inside a simulated machine, then compares them through the
 * formatter and the seconds count.
 */
#include "hostkit/clock_stamp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/sim/simulated_pc.h"

namespace gabby {
namespace {

// The time defaults to midnight, so a row that gives just a date means the first second of that
// day.
DateTimeRecord At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour = 0,
                  uint16_t minute = 0, uint16_t second = 0) {
  DateTimeRecord r;
  r.year = year;
  r.month = month;
  r.day = day;
  r.hour = hour;
  r.minute = minute;
  r.second = second;
  return r;
}

// Labels a failed row without calling FormatStamp, so the label stays right when the formatter is
// wrong. Numbers are not padded: 1990-4-4 9:5:7.
std::string Describe(const DateTimeRecord& r) {
  return std::to_string(r.year) + "-" + std::to_string(r.month) + "-" + std::to_string(r.day) +
         " " + std::to_string(r.hour) + ":" + std::to_string(r.minute) + ":" +
         std::to_string(r.second);
}

TEST(FormatStampTest, Table) {
  const struct {
    DateTimeRecord when;
    std::string expected;
  } cases[] = {
      {At(1990, 1, 1, 0, 0, 0), " 1 Jan 90  0:00:00"},
      {At(1990, 4, 4, 9, 5, 7), " 4 Apr 90  9:05:07"},
      {At(1985, 6, 15, 12, 30, 45), "15 Jun 85 12:30:45"},
      {At(1999, 12, 31, 23, 59, 59), "31 Dec 99 23:59:59"},
      {At(1905, 3, 10, 10, 10, 10), "10 Mar  5 10:10:10"},  // as it always was before 2000
      // From 2000 on the year keeps two places, zero-filled.
      {At(2000, 1, 1, 0, 0, 0), " 1 Jan 00  0:00:00"},
      {At(2005, 7, 9, 1, 2, 3), " 9 Jul 05  1:02:03"},
      {At(2026, 12, 22, 9, 5, 7), "22 Dec 26  9:05:07"},
      {At(2100, 2, 28, 20, 0, 0), "28 Feb 00 20:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatStamp(c.when), c.expected) << Describe(c.when);
  }
}

TEST(FormatStampTest, EveryMonthName) {
  const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (uint16_t month = 1; month <= 12; ++month) {
    // The day fills two places and a space follows, so the month's three letters start at offset 3
    // even for day 1.
    EXPECT_EQ(FormatStamp(At(1990, month, 1)).substr(3, 3), names[month - 1]) << month;
  }
}

TEST(FormatStampTest, FixedCutsStayOnTheirFieldsAfter2000) {
  const std::string stamp = FormatStamp(At(2026, 12, 22, 9, 5, 7));
  // Nine characters of date, one space and eight of time make 18; a four-digit year would shift
  // the time by two.
  ASSERT_EQ(stamp.size(), 18u);
  EXPECT_EQ(stamp.substr(0, 9), "22 Dec 26");  // positions 1-9
  EXPECT_EQ(stamp.substr(10, 8), " 9:05:07");  // positions 11-18
}

TEST(SecondsSince1970Test, Table) {
  // The 1972 rows pin both sides of the leap day: 29 February is day 365 + 365 + 31 + 28 = 789
  // after the start, times 86400 gives 68169600.
  const struct {
    DateTimeRecord when;
    uint32_t expected;
  } cases[] = {
      {At(1970, 1, 1), 0},
      {At(1970, 1, 1, 0, 0, 1), 1},
      {At(1970, 1, 1, 1, 1, 1), 3661},
      {At(1970, 2, 1), 31u * 86400u},
      {At(1970, 12, 31, 23, 59, 59), 31535999},
      {At(1971, 1, 1), 31536000},
      {At(1971, 3, 1), 31536000u + 59u * 86400u},  // common year: February has 28 days
      {At(1972, 2, 29), 68169600},
      {At(1972, 3, 1), 68256000},                  // 790 days; 1972 is a leap year
      {At(1972, 12, 31, 23, 59, 59), 94694399},
      {At(1973, 1, 1), 94694400},
      {At(2000, 1, 1), 946684800},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SecondsSince1970(c.when), c.expected) << Describe(c.when);
  }
}

// The Gregorian calendar has no 29 February 2100, but this count does, so 1 March comes two days
// after 28 February.
TEST(SecondsSince1970Test, EveryFourthYearLeapsCenturiesToo) {
  const uint32_t feb28 = SecondsSince1970(At(2100, 2, 28));
  EXPECT_EQ(SecondsSince1970(At(2100, 3, 1)) - feb28, 2u * 86400u);
}

TEST(ReadClockTest, TakesDateAndTimeOfDayFromThePlatform) {
  sim::SimulatedPc pc;
  pc.StartAt(1999, 12, 31, 23, 59, 58);
  DateTimeRecord before, after;
  EXPECT_EQ(pc.Run([&] {
              // 23:59:58 plus 2.5 seconds is half a second into the new year; records hold whole
              // seconds, so the difference is 2.
              ReadClock(before);
              Plat().PauseMs(2500);  // across midnight into 2000
              ReadClock(after);
            }),
            sim::SimulatedPc::kReturnedWithoutExit);
  EXPECT_EQ(FormatStamp(before), "31 Dec 99 23:59:58");
  EXPECT_EQ(FormatStamp(after), " 1 Jan 00  0:00:00");
  EXPECT_EQ(SecondsSince1970(after) - SecondsSince1970(before), 2u);
}

TEST(UpperCaseTextTest, OnlyLowerCaseLettersChange) {
  // The last row passes its length, so the NUL is part of the text and the letter behind it must
  // change too.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"hello, World 42!", "HELLO, WORLD 42!"},
      {"az@[`{", "AZ@[`{"},                          // the neighbours of a-z stay
      {"\x81\x82\x84\xA4 caf\x82", "\x81\x82\x84\xA4 CAF\x82"},  // CP437 accented letters stay
      {std::string("a\0b", 3), std::string("A\0B", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpperCaseText(c.text), c.expected) << "\"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace gabby
