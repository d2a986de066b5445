// The simulated PC every end-to-end test runs on: virtual time, scripted
// input, the reconstructed caller screen, file faults and the stall guard.
#include "platform/sim/simulated_pc.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/text_helpers.h"

namespace gabby::sim {
namespace {

using namespace keys;  // the scan codes a test presses

// The tests script a SimulatedPc beforehand with keys, caller bytes and carrier changes, each due
// at a virtual millisecond, and then hand Run a small program that reaches the machine through
// Plat(). Pauses, waits and even polling move the virtual clock, so nothing depends on real time.
// The program stores what it saw in captured variables, and the assertions follow once Run has
// returned, together with the machine's own logs of sent bytes, FOSSIL calls and tones. Run also
// returns when the program exits or stalls, with a code that tells which. The tests of files and
// faults work on pc.Files() directly, with no program running.
constexpr uint16_t kPort = 0;

using testing::Bytes;

// ----- time -------------------------------------------------------------------

TEST(SimulatedPcTest, PausesAdvanceVirtualTimeAndTheWallClockWithIt) {
  SimulatedPc pc;
  // Ten seconds before the year ends, so the one pause carries through every field: 23:59:50 plus
  // 16.25 s is 00:00:06.25 on 1 January 1992.
  pc.StartAt(1991, 12, 31, 23, 59, 50);
  DosDate before, after;
  DosTime later;
  uint16_t ticks = 0;
  pc.Run([&] {
    before = Plat().Date();
    Plat().PauseMs(16'250);  // a whole page's worth, without waiting for it
    after = Plat().Date();
    later = Plat().Time();
    ticks = Plat().TickCount();
  });
  EXPECT_EQ(pc.Now(), 16'250u);
  EXPECT_EQ(before.year, 1991);
  EXPECT_EQ(before.dayOfWeek, 2);  // a Tuesday
  EXPECT_EQ(after.year, 1992);
  EXPECT_EQ(after.month, 1);
  EXPECT_EQ(after.day, 1);
  EXPECT_EQ(after.dayOfWeek, 3);  // a Wednesday
  EXPECT_EQ(later.hour, 0);
  EXPECT_EQ(later.minute, 0);
  EXPECT_EQ(later.second, 6);
  EXPECT_EQ(later.hundredths, 25);
  // 16250 / 54.925 is 295.9, and only whole ticks count.
  EXPECT_EQ(ticks, 295);  // 16.25 s of 54.925 ms ticks
}

TEST(SimulatedPcTest, DefaultClockStartsOnMondayFirstOfJanuary1990) {
  SimulatedPc pc;
  DosDate date;
  pc.Run([&] { date = Plat().Date(); });
  EXPECT_EQ(date.year, 1990);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 1);
  EXPECT_EQ(date.dayOfWeek, 1);
}

TEST(SimulatedPcTest, PollingTheTickCounterSeesItMoveLikeOnAProcessor) {
  // A calibration loop polls the tick without ever pausing; it must finish.
  SimulatedPc pc;
  // Nothing in this loop pauses or waits, so reading the counter must itself move the clock. If it
  // did not, the loop would never see a new tick.
  pc.Run([] {
    uint16_t start = Plat().TickCount();
    while (Plat().TickCount() == start) {
    }
  });
  // The first tick falls at 54.925 ms. The range allows for rounding and for the time the polls
  // themselves take.
  EXPECT_GE(pc.Now(), 54u);
  EXPECT_LE(pc.Now(), 56u);
}

// ----- keyboard ---------------------------------------------------------------

TEST(SimulatedPcTest, KeysArriveAtTheirTimesAndExtendedKeysReadAsNulThenScanCode) {
  SimulatedPc pc;
  pc.Key(1000, "ab");
  pc.ExtendedKey(2000, ScanAlt('X'));
  std::vector<std::pair<uint64_t, int>> read;
  bool availableAtStart = true;
  pc.Run([&] {
    availableAtStart = Plat().KeyAvailable();
    for (int i = 0; i < 4; ++i) {
      // With no key due, ReadKey moves the clock to the next one, which is where the 1000 and 2000
      // come from. The extended key takes two reads, 0 and then its scan code.
      int key = Plat().ReadKey();
      read.push_back({Plat().MonotonicMs(), key});
    }
  });
  EXPECT_FALSE(availableAtStart);
  std::vector<std::pair<uint64_t, int>> expected = {{1000, 'a'}, {1000, 'b'}, {2000, 0}, {2000, 45}};
  EXPECT_EQ(read, expected);
  // Only reads that had to wait are counted: the one for 'a' and the one for the NUL. 'b' and the
  // scan code 45 were already there.
  EXPECT_EQ(pc.BlockingWaits(), 2u);
  EXPECT_EQ(pc.KeysLeft(), 0u);
}

TEST(SimulatedPcTest, KeysAtTheSameTimeKeepTheirOrderAndFlushDropsOnlyThoseDue) {
  SimulatedPc pc;
  pc.Key(500, "x");
  pc.ExtendedKey(500, kScanF1);
  pc.Key(500, "y");
  // Scheduled last but due first: keys are delivered by time, and in the order given only where
  // the times are equal.
  pc.Key(100, "early");
  // The characters come 50 ms apart, at 900, 950 and 1000. The value returned is one step past the
  // last, where further typing could follow on.
  uint64_t end = pc.Type(900, "hi\r", 50);
  EXPECT_EQ(end, 1050u);
  std::string read;
  pc.Run([&] {
    Plat().PauseMs(200);
    Plat().FlushTypeAhead();  // "early" was typed ahead and goes
    // Seven reads, because F1 takes two. The last one gets the Enter at 1000, so the clock stops
    // there and not at the 1050 that Type returned.
    for (int i = 0; i < 7; ++i) read.push_back(static_cast<char>(Plat().ReadKey()));
  });
  EXPECT_EQ(read, Bytes({'x', 0, 59, 'y', 'h', 'i', '\r'}));
  EXPECT_EQ(pc.Now(), 1000u);
}

TEST(SimulatedPcTest, ScanCodesOfTheKeysTheSysopUses) {
  EXPECT_EQ(ScanF(1), 59);
  EXPECT_EQ(kScanF10, 68);
  EXPECT_EQ(ScanShiftF(1), 84);
  // The Ctrl codes end at 103, directly before the Alt codes begin at 104.
  EXPECT_EQ(ScanCtrlF(10), 103);
  EXPECT_EQ(ScanAltF(1), 104);
  EXPECT_EQ(ScanAltF(10), 113);
  EXPECT_EQ(kScanAltA, 30);
  EXPECT_EQ(kScanAltU, 22);
  // Letters are accepted in either case, while the digit below has no code here and gives 0.
  EXPECT_EQ(ScanAlt('q'), 16);
  EXPECT_EQ(ScanAlt('M'), 50);
  EXPECT_EQ(ScanAlt('1'), 0);
}

// ----- line -------------------------------------------------------------------

TEST(SimulatedPcTest, CallerBytesArriveAtTheirTimesThroughStatusPeekAndReceive) {
  SimulatedPc pc;
  pc.Caller(300, "hi");
  pc.Caller(5000, "later");
  uint16_t statusBefore = 0, statusAfter = 0;
  int peekBefore = 0, peekAfter = 0;
  std::string received;
  pc.Run([&] {
    statusBefore = Plat().FossilStatus(kPort);
    peekBefore = Plat().FossilPeek(kPort);
    // The wait ends when "hi" arrives at 300, long before its timeout, so the second status and
    // peek find data.
    Plat().WaitForInput(10'000);
    statusAfter = Plat().FossilStatus(kPort);
    peekAfter = Plat().FossilPeek(kPort);
    received.push_back(static_cast<char>(Plat().FossilReceive(kPort)));
    received.push_back(static_cast<char>(Plat().FossilReceive(kPort)));
    received.push_back(static_cast<char>(Plat().FossilReceive(kPort)));  // waits for "later"
  });
  EXPECT_EQ(statusBefore, 0x6080);
  EXPECT_EQ(peekBefore, -1);
  // The one difference from the status before is 0x0100, the bit for received data waiting.
  EXPECT_EQ(statusAfter, 0x6180);
  // Peeking does not take the byte: the first receive still returns 'h'.
  EXPECT_EQ(peekAfter, 'h');
  EXPECT_EQ(received, "hil");
  EXPECT_EQ(pc.Now(), 5000u);
  // The third receive waited until 5000 and took the 'l', which leaves "ater".
  EXPECT_EQ(pc.CallerBytesLeft(), 4u);
}

TEST(SimulatedPcTest, PurgeDiscardsOnlyTheCallersBytesAlreadyWaiting) {
  SimulatedPc pc;
  pc.Caller(0, "noise");
  pc.Caller(100, "Y");
  int after = 0;
  // At time 0 "noise" is already waiting and is discarded. "Y" is not due until 100, so the purge
  // cannot touch it and the receive waits for it.
  pc.Run([&] {
    Plat().FossilPurgeInput(kPort);
    after = Plat().FossilReceive(kPort);
  });
  EXPECT_EQ(after, 'Y');
}

TEST(SimulatedPcTest, CarrierFollowsItsScheduleAndLoweringDtrHangsUp) {
  SimulatedPc pc;
  pc.Carrier(1000, false);
  pc.Carrier(3000, true);
  std::vector<bool> carrier;
  pc.Run([&] {
    auto sample = [&] { carrier.push_back(Plat().FossilStatus(kPort) & kFossilStatusCarrier); };
    sample();                  // 0: on line
    Plat().PauseMs(1000);
    sample();                  // 1000: dropped
    Plat().PauseMs(2000);
    sample();                  // 3000: back
    // The schedule has the carrier up from 3000 on, but lowering DTR overrides that, and raising
    // DTR again at 4000 does not bring the caller back.
    Plat().FossilSetDtr(kPort, false);
    sample();                  // the modem hung up
    Plat().PauseMs(1000);
    Plat().FossilSetDtr(kPort, true);
    sample();                  // and stays down
  });
  EXPECT_EQ(carrier, (std::vector<bool>{true, false, true, false, false}));
  ASSERT_EQ(pc.DtrChanges().size(), 2u);
  EXPECT_EQ(pc.DtrChanges()[0].ms, 3000u);
  EXPECT_FALSE(pc.DtrChanges()[0].raised);
  EXPECT_EQ(pc.DtrChanges()[1].ms, 4000u);
  EXPECT_TRUE(pc.DtrChanges()[1].raised);
  EXPECT_TRUE(pc.DtrRaised());
}

TEST(SimulatedPcTest, ModemThatIgnoresDtrKeepsCarrierAndNoCarrierCanBeTheStart) {
  SimulatedPc pc;
  pc.HangUpOnDtrLow(false);
  pc.Run([] { Plat().FossilSetDtr(kPort, false); });
  EXPECT_TRUE(pc.CarrierNow());

  SimulatedPc offLine;
  offLine.SetCarrier(false);
  // Starts with all bits set, so the check below fails if the program never stores a status.
  uint16_t status = 0xFFFF;
  offLine.Run([&] { status = Plat().FossilStatus(kPort); });
  EXPECT_EQ(status & kFossilStatusCarrier, 0);
}

TEST(SimulatedPcTest, FossilCallsAreLoggedAndTransmittedBytesTimed) {
  SimulatedPc pc;
  // Due at once, so that the receive below is logged without any wait shifting the times.
  pc.Caller(0, "k");
  uint16_t signature = 0;
  pc.Run([&] {
    signature = Plat().FossilInit(2);
    Plat().FossilSetFlowControl(2, 0xF8);
    Plat().FossilReceive(2);
    Plat().PauseMs(40);
    Plat().FossilTransmit(2, 'O');
    Plat().FossilTransmit(2, 'K');
    Plat().FossilFlushOutput(2);
    Plat().FossilDeinit(2);
  });
  EXPECT_EQ(signature, kFossilSignature);
  std::vector<uint8_t> functions;
  for (const FossilCall& call : pc.FossilCalls()) {
    EXPECT_EQ(call.port, 2);
    functions.push_back(call.function);
  }
  // In order: init, flow control, receive, two transmits, flush and deinit. The pause is no FOSSIL
  // call and leaves no entry, so index 3 is the first transmit, at 40 ms.
  EXPECT_EQ(functions, (std::vector<uint8_t>{0x04, 0x0F, 0x02, 0x01, 0x01, 0x08, 0x05}));
  EXPECT_EQ(pc.FossilCalls()[1].value, 0xF8);
  EXPECT_EQ(pc.FossilCalls()[3].ms, 40u);
  EXPECT_EQ(pc.SentText(), "OK");
  EXPECT_EQ(pc.Sent()[1].ms, 40u);
  EXPECT_EQ(pc.SentTextSince(41), "");

  SimulatedPc bare;
  bare.FossilPresent(false);
  // signature still holds the good value from the first machine, so the check below passes only if
  // this call overwrites it.
  bare.Run([&] { signature = Plat().FossilInit(0); });
  EXPECT_NE(signature, kFossilSignature);
}

// ----- idle -------------------------------------------------------------------

TEST(SimulatedPcTest, WaitForInputJumpsToTheNextEventOrTheTimeoutAndIsCounted) {
  SimulatedPc pc;
  pc.Key(2500, "k");
  pc.Carrier(700, false);
  std::vector<uint64_t> woke;
  pc.Run([&] {
    Plat().WaitForInput(5000);  // the carrier drop
    woke.push_back(Plat().MonotonicMs());
    Plat().WaitForInput(1000);  // nothing within a second
    woke.push_back(Plat().MonotonicMs());
    Plat().WaitForInput(5000);  // the key
    woke.push_back(Plat().MonotonicMs());
    // The key that ended the last wait was never read, so input is still pending and the wait
    // returns at 2500. It is counted among the idle waits all the same.
    Plat().WaitForInput(5000);  // the key still waits: no time passes
    woke.push_back(Plat().MonotonicMs());
  });
  EXPECT_EQ(woke, (std::vector<uint64_t>{700, 1700, 2500, 2500}));
  EXPECT_EQ(pc.IdleWaits(), 4u);
}

// ----- ends and stalls ----------------------------------------------------------

TEST(SimulatedPcTest, ExitProcessReturnsItsCodeAndNothingAfterItRuns) {
  SimulatedPc pc;
  bool installed = false, ranOn = false;
  int code = pc.Run([&] {
    installed = &Plat() == &pc;
    // The call does not come back: control leaves the program here and Run returns the 10. A
    // program that simply returns gives kReturnedWithoutExit instead, as the second run on the
    // same machine shows.
    Plat().ExitProcess(10);
    ranOn = true;
  });
  EXPECT_EQ(code, 10);
  EXPECT_TRUE(installed);
  EXPECT_FALSE(ranOn);
  EXPECT_EQ(pc.Run([] {}), SimulatedPc::kReturnedWithoutExit);
}

TEST(SimulatedPcTest, ProgramWaitingForAKeyThatNeverComesIsReportedAsStalled) {
  SimulatedPc pc;
  pc.Key(100, "a");
  int code = 0;
  // Run reports a stall as a failure of the current test. The macro expects that failure and
  // absorbs it, and would itself fail if none came. The first read takes the 'a' at 100 ms, and
  // the second has nothing left to wait for.
  EXPECT_NONFATAL_FAILURE(code = pc.Run([] {
                            Plat().console.Write("Press a key");
                            for (;;) Plat().ReadKey();
                          }),
                          "ReadKey waits for a key");
  EXPECT_EQ(code, SimulatedPc::kStalled);
  // The reason names the virtual time of the stall and quotes the sysop's screen, so a failing
  // test shows where the program got stuck.
  EXPECT_NE(pc.StallReason().find("0:00:00.100"), std::string::npos) << pc.StallReason();
  EXPECT_NE(pc.StallReason().find("Press a key"), std::string::npos) << pc.StallReason();
}

TEST(SimulatedPcTest, OtherStallsAreReportedTooInsteadOfHanging) {
  struct Case {
    const char* name;
    // A plain function pointer, so the programs below cannot capture anything. They can use kPort
    // because it is a constant at namespace scope.
    void (*program)();
    const char* message;
  };
  // Three guards are exercised: waiting when no event is left, passing the virtual time limit, and
  // polling without end. Timed pauses and waits always move the clock on, so only the time limit
  // can stop those loops.
  const Case cases[] = {
      {"receive with nothing to come", [] { Plat().FossilReceive(kPort); }, "FossilReceive waits"},
      {"pausing forever", [] { for (;;) Plat().PauseMs(60'000); }, "time limit"},
      {"idling forever", [] { for (;;) Plat().WaitForInput(1000); }, "time limit"},
      {"spinning on the keyboard", [] { while (!Plat().KeyAvailable()) {} }, "busy loop"},
      {"spinning on the line", [] { while (Plat().FossilPeek(kPort) < 0) {} }, "busy loop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulatedPc pc;
    int code = 0;
    EXPECT_NONFATAL_FAILURE(code = pc.Run(c.program), c.message);
    EXPECT_EQ(code, SimulatedPc::kStalled);
  }
}

// ----- the caller's screen ------------------------------------------------------

TEST(CallerScreenTest, ShowsTextColoursAndBoxCharactersLikeAnAnsiTerminal) {
  CallerScreen screen;
  screen.Feed("Hello\r\n");
  screen.Feed("\x1b[1;31mRed\x1b[0m ");
  screen.Feed(Bytes({0xC9, 0xCD, 0xBB}));
  // Each sequence sets several attributes at once: 5 blinks, 44 is a blue background and 32 green
  // text. The leading 0 in the next one resets them, so the blink and the blue stop at X.
  screen.Feed("\x1b[5;44;32mX\x1b[0;1;33mY\x1b[0;36mZ");
  EXPECT_EQ(screen.Row(1), "Hello");
  EXPECT_EQ(screen.Row(2), "Red \u2554\u2550\u2557XYZ");
  EXPECT_EQ(screen.Text(), "Hello\nRed \u2554\u2550\u2557XYZ");

  CallerCell plain = screen.Cell(1, 1);
  EXPECT_EQ(plain.ch, U'H');
  EXPECT_EQ(plain.fg, 7);
  EXPECT_EQ(plain.bg, 0);
  EXPECT_FALSE(plain.bold);
  EXPECT_EQ(plain.PcColour(), 7);

  CallerCell red = screen.Cell(1, 2);
  EXPECT_EQ(red.fg, 1);
  EXPECT_TRUE(red.bold);
  // ANSI and the PC number their colours differently: ANSI red is 1 but PC red is 4, and bold adds
  // 8, which makes 12. In the same way bold yellow below is 6 + 8 = 14.
  EXPECT_EQ(red.PcColour(), 12);
  EXPECT_EQ(screen.Cell(5, 2).ch, U'\u2554');
  EXPECT_EQ(screen.Cell(5, 2).PcColour(), 7);

  CallerCell blinking = screen.Cell(8, 2);
  EXPECT_EQ(blinking.fg, 2);
  EXPECT_EQ(blinking.bg, 4);
  EXPECT_TRUE(blinking.blink);
  EXPECT_EQ(blinking.PcColour(), 2);
  EXPECT_EQ(blinking.PcBackground(), 1);  // ANSI blue is PC colour 1
  EXPECT_EQ(screen.Cell(9, 2).PcColour(), 14);   // bold yellow
  EXPECT_EQ(screen.Cell(10, 2).PcColour(), 3);   // cyan
  EXPECT_EQ(screen.CursorColumn(), 11);
  EXPECT_EQ(screen.CursorRow(), 2);
}

TEST(CallerScreenTest, FormFeedClearsTheScreenAndHomesTheCursor) {
  CallerScreen screen;
  screen.Feed("one\r\ntwo\r\nthree\x07");
  screen.Feed("\x0c");
  EXPECT_EQ(screen.Text(), "");
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 1);
  screen.Feed("top");
  EXPECT_EQ(screen.Row(1), "top");
  // The bell rang before the form feed. Clearing the screen does not reset the count.
  EXPECT_EQ(screen.BellCount(), 1);
}

TEST(CallerScreenTest, TheSimulatedPcFeedsItEverySentByteAtTheCallersSize) {
  SimulatedPc pc;
  pc.CallerTerminal(40, 5);
  pc.Run([] {
    // On a 40-column screen the 45 stars wrap after 40 and leave five on row 2, so the line break
    // leads to row 3.
    for (char c : std::string(45, '*') + "\r\nend") Plat().FossilTransmit(kPort, static_cast<uint8_t>(c));
  });
  EXPECT_EQ(pc.CallerSees().Columns(), 40);
  EXPECT_EQ(pc.CallerSees().Row(1), std::string(40, '*'));
  EXPECT_EQ(pc.CallerSees().Row(2), "*****");
  EXPECT_EQ(pc.CallerSees().Row(3), "end");
}

TEST(Cp437Test, UpperHalfMapsToTheGlyphsThePcDraws) {
  struct Case {
    int byte;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x41, U'A'},      {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xA9, U'\u2310'},
      {0xB0, U'\u2591'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
      {0xCD, U'\u2550'}, {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'},
      {0xE6, U'\u00B5'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'},
      {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    // The byte is held as an int so that a failure prints it as a hex number; a uint8_t would be
    // printed as a character.
    EXPECT_EQ(Cp437ToUnicode(static_cast<uint8_t>(c.byte)), c.unicode) << std::hex << c.byte;
  }
  EXPECT_EQ(Cp437ToUtf8(Bytes({'a', 0x82, 0xDA})), "a\u00E9\u250C");
}

// ----- files --------------------------------------------------------------------

TEST(SimulatedPcTest, TestFilesAndProgramFilesMeetThroughTheDosPathMapping) {
  SimulatedPc pc;
  pc.WriteFile("C:\\BBS\\USER.DAT", "record");
  // Drive letter, slash direction and case make no difference: each of these spellings reaches the
  // one file written above.
  EXPECT_TRUE(pc.FileExists("bbs/user.dat"));
  EXPECT_EQ(pc.ReadFile("\\bbs\\User.Dat"), "record");
  // A missing file reads as empty text, so only FileExists can tell it from an empty one.
  EXPECT_EQ(pc.ReadFile("missing.txt"), "");
  EXPECT_EQ(pc.PathOf("GABBY.LOG"), pc.Dir() + "/GABBY.LOG");

  DosFiles& files = pc.Files();
  FileHandle h = files.Open("GABBY.LOG", FileAccess::kCreate);
  ASSERT_NE(h, kNoFile);
  files.WriteText(h, "line\r\n");
  files.Close(h);
  EXPECT_EQ(files.TakeIoResult(), kDosOk);
  EXPECT_EQ(pc.ReadFile("C:\\GABBY.LOG"), "line\r\n");

  // The drive's directory lies inside the simulated PC's own, so the same file can also be reached
  // as other/X.TXT without the drive letter.
  pc.MapDrive('D', "other");
  pc.WriteFile("D:\\X.TXT", "on d");
  EXPECT_EQ(pc.ReadFile("other/X.TXT"), "on d");
}

TEST(SimulatedPcTest, UnreadableAndUncreatableFilesGiveAccessDenied) {
  SimulatedPc pc;
  pc.WriteFile("BBS/USER.DAT", "record");
  pc.WriteFile("GABBY.LOG", "old");
  pc.MakeUnreadable("C:\\BBS\\USER.DAT");
  pc.MakeUncreatable("GABBY.LOG");
  DosFiles& files = pc.Files();

  struct Case {
    const char* path;
    FileAccess access;
    bool opens;
  };
  // The two faults block different opens. An unreadable file refuses kRead and kReadWrite but can
  // be appended to; an uncreatable one refuses kCreate and kAppend but can be read. The spellings
  // differ from those the faults were set with, to show that they follow the file.
  const Case cases[] = {
      {"c:\\bbs\\user.dat", FileAccess::kRead, false},
      {"\\BBS\\USER.DAT", FileAccess::kReadWrite, false},
      {"C:\\BBS\\USER.DAT", FileAccess::kAppend, true},
      {"gabby.log", FileAccess::kCreate, false},
      {"C:\\GABBY.LOG", FileAccess::kAppend, false},
      {"GABBY.LOG", FileAccess::kRead, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FileHandle h = files.Open(c.path, c.access);
    EXPECT_EQ(h != kNoFile, c.opens);
    EXPECT_EQ(files.TakeIoResult(), c.opens ? kDosOk : kDosAccessDenied);
    if (h != kNoFile) files.Close(h);
  }
  // The refused create must not have emptied the file on its way to failing.
  EXPECT_EQ(pc.ReadFile("GABBY.LOG"), "old");
}

TEST(SimulatedPcTest, FullDiskTakesWhatFitsThenGivesWriteError) {
  SimulatedPc pc;
  pc.MakeFull("GABBY.LOG", 10);
  DosFiles& files = pc.Files();
  FileHandle h = files.Open("GABBY.LOG", FileAccess::kCreate);
  ASSERT_NE(h, kNoFile);
  files.WriteText(h, "12345678");
  EXPECT_EQ(files.TakeIoResult(), kDosOk);
  // Eight of the ten bytes are used, so "ab" still fits and the rest gives the error. What was
  // written before the failure stays in the file.
  files.WriteText(h, "abcdefgh");
  EXPECT_EQ(files.TakeIoResult(), kDosWriteFailed);
  files.Close(h);
  EXPECT_EQ(pc.ReadFile("GABBY.LOG"), "12345678ab");

  // The limit is on the size of the file, not on what one open writes: ten bytes are there
  // already, so a single one more fails.
  h = files.Open("GABBY.LOG", FileAccess::kAppend);
  ASSERT_NE(h, kNoFile);
  files.WriteText(h, "x");
  EXPECT_EQ(files.TakeIoResult(), kDosWriteFailed);
  files.Close(h);
}

TEST(SimulatedPcTest, ReadErrorComesAfterTheOpenPastTheFailingOffset) {
  SimulatedPc pc;
  pc.WriteFile("GABBY.DAT", "0123456789");
  pc.FailReadsAfter("GABBY.DAT", 4);
  DosFiles& files = pc.Files();
  FileHandle h = files.Open("GABBY.DAT", FileAccess::kRead);
  ASSERT_NE(h, kNoFile);
  EXPECT_EQ(files.TakeIoResult(), kDosOk);
  char buffer[16] = {};
  // Offsets 0 to 3 lie before the failing one, so a block of exactly four is read without error.
  EXPECT_EQ(files.ReadBlock(h, buffer, 4), 4u);
  EXPECT_EQ(files.TakeIoResult(), kDosOk);
  EXPECT_EQ(files.ReadBlock(h, buffer, 4), 0u);
  EXPECT_EQ(files.TakeIoResult(), kDosReadPastEnd);
  files.Seek(h, 0);
  // Asked for 16 bytes from the start, the read hands over the four good ones and still reports
  // the error, so a caller has to look at both the count and the result.
  EXPECT_EQ(files.ReadSome(h, buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(files.TakeIoResult(), kDosReadPastEnd);
  files.Close(h);
}

// ----- the rest of the machine ----------------------------------------------------

TEST(SimulatedPcTest, EnvironmentArgumentsRandomShellAndSpeakerAreTheTestsToSet) {
  SimulatedPc pc;
  pc.Arguments({"-S", "-CC:\\GABBY"});
  pc.SetEnv("COMSPEC", "C:\\COMMAND.COM");
  pc.SetEnv("GABBY", "C:\\GABBY");
  // Setting a name again replaces its value in place: the environment below has one COMSPEC, still
  // ahead of GABBY.
  pc.SetEnv("COMSPEC", "C:\\4DOS.COM");
  pc.RandomNumbers({5, 7});
  // Exit status 3 after a minute in the shell. That minute passes on the virtual clock, so the
  // program ends at 150 + 60000 = 60150 ms.
  pc.ShellResult(3, 60'000);
  pc.VideoMode(kVideoModeMonochrome);
  pc.EgaVga(false);

  std::vector<std::string> arguments, environment;
  std::optional<std::string> comspec, missing;
  std::vector<uint32_t> randoms;
  CommandProcessorResult shell;
  uint8_t mode = 0;
  bool ega = true;
  pc.Run([&] {
    arguments = Plat().Arguments();
    environment = Plat().Environment();
    comspec = Plat().GetEnv("COMSPEC");
    missing = Plat().GetEnv("PATH");
    Plat().SeedRandomFromTime();
    // Each call takes the next scripted number modulo n, and the last number repeats when the
    // script runs out. An n of 0 gives 0 instead of dividing by it.
    for (uint32_t n : {3u, 5u, 5u, 0u}) randoms.push_back(Plat().Random(n));
    Plat().ToneOn(800);
    Plat().PauseMs(150);
    Plat().ToneOff();
    shell = Plat().RunCommandProcessor("C:\\4DOS.COM", {"PROMPT=Type EXIT$_$p$g"}, "Type EXIT");
    mode = Plat().VideoMode();
    ega = Plat().HasEgaOrVga();
  });
  EXPECT_EQ(arguments, (std::vector<std::string>{"-S", "-CC:\\GABBY"}));
  EXPECT_EQ(environment, (std::vector<std::string>{"COMSPEC=C:\\4DOS.COM", "GABBY=C:\\GABBY"}));
  EXPECT_EQ(comspec, "C:\\4DOS.COM");
  EXPECT_FALSE(missing.has_value());
  EXPECT_EQ(pc.RandomSeeds(), 1u);
  EXPECT_EQ(randoms, (std::vector<uint32_t>{2, 2, 2, 0}));  // 5%3, 7%5, then 7 again
  // Switching the speaker off is logged as a tone of 0 Hz, so the gap between the two entries is
  // the length of the beep.
  EXPECT_EQ(pc.Tones(), (std::vector<Tone>{{0, 800}, {150, 0}}));
  EXPECT_TRUE(shell.started);
  EXPECT_EQ(shell.exitStatus, 3);
  ASSERT_EQ(pc.ShellRuns().size(), 1u);
  EXPECT_EQ(pc.ShellRuns()[0].program, "C:\\4DOS.COM");
  EXPECT_EQ(pc.ShellRuns()[0].environment, (std::vector<std::string>{"PROMPT=Type EXIT$_$p$g"}));
  EXPECT_EQ(pc.ShellRuns()[0].notice, "Type EXIT");
  EXPECT_EQ(pc.Now(), 60'150u);
  EXPECT_EQ(mode, kVideoModeMonochrome);
  EXPECT_FALSE(ega);

  SimulatedPc unscripted;
  // Starts at 9, so the 0 below must come from Random, which gives that when no numbers were
  // scripted.
  uint32_t r = 9;
  unscripted.Run([&] { r = Plat().Random(10); });
  EXPECT_EQ(r, 0u);
}

TEST(SimulatedPcTest, SysopScreenIsTheConsoleCellBuffer) {
  SimulatedPc pc;
  pc.Key(0, "Bob\r");
  std::string typed;
  pc.Run([&] {
    Plat().console.TextColour(14);
    Plat().console.Write("Name: ");
    typed = Plat().ReadConsoleLine(20);
    // The literal is split because 'd' is a hex digit and would otherwise be read as part of the
    // escape.
    Plat().console.Write("\x07" "done");
  });
  EXPECT_EQ(typed, "Bob");
  EXPECT_EQ(pc.SysopRow(1), "Name: Bob");
  // Enter ended the input line and moved the cursor down, so "done" stands on row 2. The bell is
  // counted and takes up no cell.
  EXPECT_EQ(pc.SysopText(), "Name: Bob\ndone");
  EXPECT_EQ(pc.SysopCell(1, 1).ch, 'N');
  EXPECT_EQ(pc.SysopCell(1, 1).attr, 0x0E);
  EXPECT_EQ(pc.SysopBells(), 1u);
}

}  // namespace
}  // namespace gabby::sim
