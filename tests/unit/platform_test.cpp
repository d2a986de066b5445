// The services the platform base builds on its primitives: console line input
// and the 18.2 Hz tick counter.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>

namespace gabby {
namespace {

// Keys come from a script and the clock is a number the test sets.
class ScriptedPlatform : public Platform {
 public:
  std::deque<uint8_t> keys;
  uint64_t nowMs = 0;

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
  uint8_t VideoMode() override { return kVideoModeColourText; }
  bool HasEgaOrVga() override { return true; }
  DosDate Date() override { return {}; }
  DosTime Time() override { return {}; }
  void PauseMs(uint32_t) override {}
  uint64_t MonotonicMs() override { return nowMs; }
  void ToneOn(uint16_t) override {}
  void ToneOff() override {}
  std::optional<std::string> GetEnv(std::string_view) override { return std::nullopt; }
  std::vector<std::string> Environment() override { return {}; }
  std::vector<std::string> Arguments() override { return {}; }
  DosFiles& Files() override { std::abort(); }
  int RunCommandProcessor(const std::string&, const std::vector<std::string>&) override {
    return 0;
  }
  void EndProcess(int) override { std::abort(); }
  uint16_t FossilInit(uint16_t) override { return 0; }
  void FossilSetFlowControl(uint16_t, uint8_t) override {}
  uint16_t FossilStatus(uint16_t) override { return 0; }
  int FossilPeek(uint16_t) override { return -1; }
  uint8_t FossilReceive(uint16_t) override { return 0; }
  void FossilTransmit(uint16_t, uint8_t) override {}
  void FossilSetDtr(uint16_t, bool) override {}
  void FossilDeinit(uint16_t) override {}
  void FossilFlushOutput(uint16_t) override {}
  void FossilPurgeInput(uint16_t) override {}
  void SeedRandomFromTime() override {}
  uint32_t Random(uint32_t) override { return 0; }
  void WaitForInput(uint32_t) override {}
};

std::string Trimmed(const TextScreen& screen, int row) {
  std::string text = screen.RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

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
