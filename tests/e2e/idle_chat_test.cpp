// An idle chat sleeps: the main loop's wait has no timeout, and what ends
// the session (the carrier dropping, an end request) or input wakes it.
#include <gtest/gtest.h>

#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

class IdleChatTest : public BbsTest {};

TEST_F(IdleChatTest, TenIdleMinutesAreAFewWaitsAndTheHangUpEndsTheLastOne) {
  InstallBbs();
  pc.Caller(300000, "a");
  pc.Carrier(600000, false);
  EXPECT_EQ(RunGabby({"-S"}), 0);
  // Asleep until the caller's byte, asleep again until the hang-up.
  EXPECT_LE(pc.IdleWaits(), 4u);
  EXPECT_EQ(pc.Now(), 600000u);
}

TEST_F(IdleChatTest, AnEndRequestEndsTheIdleWait) {
  InstallBbs();
  pc.RequestEnd(420000);
  EXPECT_EQ(RunGabby({"-S"}), 0);
  EXPECT_LE(pc.IdleWaits(), 3u);
  EXPECT_EQ(pc.Now(), 420000u);
}

}  // namespace
}  // namespace gabby::testing
