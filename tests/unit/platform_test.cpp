// The services the platform base builds on its primitives: console line input
// and the 18.2 Hz tick counter.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "support/stub_platform.h"
#include "support/text_helpers.h"

namespace gabby {
namespace {

// Keys come from a script; the clock is the stub's nowMs, which the test sets.
class ScriptedPlatform : public testing::StubPlatform {
 public:
  std::deque<uint8_t> keys;

  void Type(std::string_view text) {
    for (char c : text) keys.push_back(static_cast<uint8_t>(c));
  }

  bool KeyAvailable() override { return !keys.empty(); }
  uint8_t ReadKey() override {
    if (keys.empty()) {
      ADD_FAILURE() << "read past the scripted keys";
      return 13;
    }
    uint8_t key = keys.front();
    keys.pop_front();
    return key;
  }
  void FlushTypeAhead() override { keys.clear(); }
};

using testing::Trimmed;

TEST(PlatformTest, InstalledPlatformIsReachedThroughPlat) {
  ScriptedPlatform platform;
  SetPlatform(&platform);
  EXPECT_EQ(&Plat(), &platform);
  SetPlatform(nullptr);
}

TEST(PlatformDeathTest, PlatWithoutAnInstalledPlatformAborts) {
  SetPlatform(nullptr);
  EXPECT_DEATH(Plat(), "no platform installed");
}

TEST(PlatformTest, ReadConsoleLineEchoesEditsAndEndsWithEnter) {
  ScriptedPlatform platform;
  platform.console.GotoXY(1, 3);
  platform.Type("abx\b");
  platform.keys.push_back(0);   // an extended key: F1 ...
  platform.keys.push_back(59);  // ... whose scan code is dropped, not typed
  platform.Type("c\x01\x1b" "d\r");
  EXPECT_EQ(platform.ReadConsoleLine(20), "abcd");
  EXPECT_EQ(Trimmed(platform.console, 3), "abcd");
  EXPECT_EQ(platform.console.WhereX(), 1);
  EXPECT_EQ(platform.console.WhereY(), 4);
  EXPECT_TRUE(platform.keys.empty());
}

TEST(PlatformTest, ReadConsoleLineErasesTheCharacterOnScreen) {
  ScriptedPlatform platform;
  platform.Type("ab\b\b\b\bz\r");  // more backspaces than characters
  EXPECT_EQ(platform.ReadConsoleLine(20), "z");
  EXPECT_EQ(Trimmed(platform.console, 1), "z");
}

TEST(PlatformTest, ReadConsoleLineTakesAtMostMaxLengthCharacters) {
  ScriptedPlatform platform;
  platform.Type("12345678\b9\r");
  EXPECT_EQ(platform.ReadConsoleLine(5), "12349");
  EXPECT_EQ(Trimmed(platform.console, 1), "12349") << "refused keys are not echoed";
}

TEST(PlatformTest, TickCountRunsAtEighteenPointTwoHertzInSixteenBits) {
  struct Case {
    uint64_t ms;
    uint16_t ticks;
  };
  const Case cases[] = {
      {0, 0},
      {54, 0},
      {55, 1},
      {1000, 18},
      {3600000, 65543 & 0xFFFF},  // an hour is 65543 ticks: the word wraps
  };
  ScriptedPlatform platform;
  for (const Case& c : cases) {
    platform.nowMs = c.ms;
    EXPECT_EQ(platform.TickCount(), c.ticks) << c.ms << " ms";
  }
}

}  // namespace
}  // namespace gabby
