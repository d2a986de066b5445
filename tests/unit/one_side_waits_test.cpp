// The waits of a question put to one side, on the simulated PC: the other
// side's input does not end them; a carrier drop, the end request and a lost
// console do.
#include <gtest/gtest.h>

#include <vector>

#include "platform/sim/simulated_pc.h"

namespace gabby::sim {
namespace {

TEST(OneSideWaitsTest, EachWaitsPastTheOtherSidesInputToItsOwn) {
  SimulatedPc pc;
  pc.Caller(500, "c");
  pc.Key(900, "k");
  pc.Caller(1500, "d");
  std::vector<uint64_t> woke;
  pc.Run([&] {
    EXPECT_TRUE(Plat().WaitForKey(5000));  // past the caller's byte
    woke.push_back(Plat().MonotonicMs());
    Plat().WaitForCallerByte(5000);  // the first byte still waits
    woke.push_back(Plat().MonotonicMs());
    Plat().FossilReceive(0);
    Plat().WaitForCallerByte(5000);  // past the waiting key
    woke.push_back(Plat().MonotonicMs());
  });
  EXPECT_EQ(woke, (std::vector<uint64_t>{900, 900, 1500}));
}

TEST(OneSideWaitsTest, TheCarrierDropTheEndRequestAndALostConsoleEndThem) {
  SimulatedPc pc;
  pc.Carrier(700, false);
  pc.RequestEnd(2000);
  std::vector<uint64_t> woke;
  pc.Run([&] {
    Plat().WaitForKey(5000);
    woke.push_back(Plat().MonotonicMs());
    Plat().WaitForCallerByte(5000);
    woke.push_back(Plat().MonotonicMs());
    Plat().WaitForKey(5000);  // after the request: at once
    woke.push_back(Plat().MonotonicMs());
  });
  EXPECT_EQ(woke, (std::vector<uint64_t>{700, 2000, 2000}));

  SimulatedPc lost;
  lost.Key(100, "a");
  lost.LoseConsole(300);
  lost.Key(400, "b");  // never pressed
  lost.Run([&] {
    EXPECT_TRUE(Plat().WaitForKey(5000));
    EXPECT_EQ(Plat().ReadKey(), 'a');
    EXPECT_TRUE(Plat().WaitForKey(5000));
    EXPECT_EQ(Plat().MonotonicMs(), 300u);
    EXPECT_TRUE(Plat().EndRequested());
    EXPECT_FALSE(Plat().WaitForKey(5000)) << "no key can come";
  });
  EXPECT_EQ(lost.KeysLeft(), 0u);
}

}  // namespace
}  // namespace gabby::sim
