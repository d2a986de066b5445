// HostKit on the simulated PC: the parameter file and user record readers on
// files built by the host-file writer, the file-error capture, the delay and
// the start-up banner.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostkit/host_parameters.h"
#include "hostkit/hostkit_startup.h"
#include "hostkit/hostkit_state.h"
#include "hostkit/io_errors.h"
#include "hostkit/timing.h"
#include "hostkit/user_records.h"
#include "platform/sim/simulated_pc.h"
#include "tools/host_files_writer.h"

namespace gabby {
namespace {

using sim::SimulatedPc;
using tools::BuildLastUserRecord;
using tools::BuildParameterFile;
using tools::BuildUserFile;
using tools::BuildUserRecord;
using tools::ParameterFileSpec;
using tools::UserSpec;

// Runs a piece of HostKit on the machine with fresh module state; the piece
// must simply return.
void RunOn(SimulatedPc& pc, const std::function<void()>& body) {
  // The kept error and the delay count live in module state that outlives any one SimulatedPc.
  // Without this reset, an error left by an earlier run would be the one taken here, because the
  // first error noted wins.
  ResetHostKitState();
  // A fatal assertion only leaves RunOn, not the test that called it. The test goes on with the
  // values it had before the run, so some tests start their error variable at 1 when 0 is an
  // expected outcome.
  ASSERT_EQ(pc.Run(body), SimulatedPc::kReturnedWithoutExit) << pc.StallReason();
}

// A record that no reader would produce, to see what a failed read left.
HostParameterRecord SentinelParameters() {
  HostParameterRecord record;
  // 0xAA is a value the tests can tell from file content: where a byte of the fixed part reads 0
  // afterwards, the reader must have copied it.
  record.fixedPart.fill(0xAA);
  for (auto& text : record.paramTexts) text = "untouched";
  return record;
}

// The name shows whether a read wrote to the record at all. The 77 minutes show whether a read
// that did succeed left the one field alone that USER.DAT does not supply.
UserRecord SentinelUser() {
  UserRecord record;
  record.name = "Earlier Caller";
  record.minutesLeft = 77;
  return record;
}

// Both results of one read. The record starts out as sentinel values, so a test can tell "left
// alone" from "filled with blanks".
struct ParameterRead {
  HostParameterRecord record = SentinelParameters();
  uint16_t error = 0;
};

// The error is taken inside the same run as the read, so it belongs to this read alone and nothing
// stays behind for the next. RunOn also resets the state, so one test may call this several times
// on the same machine.
ParameterRead ReadParameters(SimulatedPc& pc, const std::string& name = "BBS\\OPUS.PRM") {
  ParameterRead result;
  RunOn(pc, [&] {
    ReadHostParameters(name, result.record);
    result.error = TakeIoError();
  });
  return result;
}

// ----- parameter file ------------------------------------------------------

TEST(HostParameters, ReadsFixedFieldsAndStringSlots) {
  SimulatedPc pc;
  ParameterFileSpec params;
  params.taskNumber = 3;
  params.statusCarrierMask = 0x0180;
  params.portNumber = 0x0201;
  params.strings = {{0, "zero"},         {5, "C:\\OPUS\\"},  {16, "Anna Sysop"}, {66, "sixty-six"},
                  {67, "sixty-seven"}, {68, "sixty-eight"}, {69, "sixty-nine"}};
  pc.WriteFile("bbs/opus.prm", BuildParameterFile(params));

  const ParameterRead read = ReadParameters(pc);  // DOS name, matched without regard to case
  EXPECT_EQ(read.error, 0);
  // The spec above sets no version, so 17 is the writer's default and the one whose texts the
  // reader accepts.
  EXPECT_EQ(CtlVersion(read.record), 17);
  EXPECT_EQ(TaskNumber(read.record), 3);
  EXPECT_EQ(StatusCarrierMask(read.record), 0x0180);
  EXPECT_EQ(PortNumber(read.record), 0x0201);
  EXPECT_EQ(read.record.paramTexts[0], "zero");
  EXPECT_EQ(read.record.paramTexts[kParamSlotUserFileDirectory], "C:\\OPUS\\");
  EXPECT_EQ(read.record.paramTexts[kParamSlotSysopName], "Anna Sysop");
  // Slot 66 is the last whose number equals its string's number; the slot after it is fed from
  // string 69. Distinct texts in 66 to 69 make a shift by one visible.
  EXPECT_EQ(read.record.paramTexts[66], "sixty-six");
  // Strings 67 and 68 are never taken; the last slot holds string 69.
  EXPECT_EQ(read.record.paramTexts[67], "sixty-nine");
  EXPECT_EQ(read.record.paramTexts[1], "");  // not given: the shared empty string
}

TEST(HostParameters, StringEdgeCases) {
  SimulatedPc pc;
  ParameterFileSpec params;
  const std::string seventy(70, 'x');
  // 300 does not fit in one byte: a length that wrapped would give 300 - 256 = 44 characters
  // instead of the 64 a slot keeps. The b's begin at 250, well past the cut, so none may show up.
  const std::string long300 = std::string(250, 'a') + std::string(50, 'b');
  params.strings = {{1, ""}, {2, seventy}, {3, long300}, {4, "text"}};
  // String 6 points at the NUL that ends string 4, string 7 far beyond the
  // buffer; overrides do not move the strings.
  params.offsetOverrides = {{7, 0xFFFF}};
  // The file is built twice. This first build only locates "text"; the second adds the override
  // for string 6, and the position found still holds because overrides change offsets and not the
  // layout.
  const std::size_t textAt = BuildParameterFile(params).find("text");
  ASSERT_NE(textAt, std::string::npos);
  // "text" has four characters, so textAt + 4 is its NUL. Stored offsets count from the start of
  // the string area and not of the file, hence the subtraction.
  params.offsetOverrides[6] = static_cast<uint16_t>(textAt + 4 - kHostParameterStringArea);
  pc.WriteFile("BBS/OPUS.PRM", BuildParameterFile(params));

  const ParameterRead read = ReadParameters(pc);
  // Neither a string cut to 64 characters nor an offset outside the buffer counts as an error; the
  // latter just gives an empty text.
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(read.record.paramTexts[1], "");
  EXPECT_EQ(read.record.paramTexts[2], std::string(64, 'x'));
  EXPECT_EQ(read.record.paramTexts[3], std::string(64, 'a'));
  EXPECT_EQ(read.record.paramTexts[4], "text");
  EXPECT_EQ(read.record.paramTexts[6], "");
  EXPECT_EQ(read.record.paramTexts[7], "");
}

TEST(HostParameters, FileOfExactlyMaximumSizeIsReadToItsLastByte) {
  SimulatedPc pc;
  ParameterFileSpec params;
  params.strings = {{16, "Anna Sysop"}};
  params.padToSize = kHostParameterMaxFileSize;
  // String 3 is the file's last four bytes, without a NUL: the end of the
  // buffer ends it.
  params.offsetOverrides = {{3, kHostParameterMaxFileSize - 4 - kHostParameterStringArea}};
  // A patch position counts from the start of the file, while the override above counts from the
  // string area. Both name the same byte, the fourth from the end.
  params.patches = {{kHostParameterMaxFileSize - 4, "TAIL"}};
  const std::string bytes = BuildParameterFile(params);
  // The patch has to overwrite and not append: with a single byte more the reader would refuse the
  // whole file.
  ASSERT_EQ(bytes.size(), kHostParameterMaxFileSize);
  pc.WriteFile("BBS/OPUS.PRM", bytes);

  const ParameterRead read = ReadParameters(pc);
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(read.record.paramTexts[3], "TAIL");
  EXPECT_EQ(read.record.paramTexts[16], "Anna Sysop");
}

TEST(HostParameters, FileAboveMaximumSizeLeavesRecordUntouched) {
  SimulatedPc pc;
  ParameterFileSpec params;
  params.padToSize = kHostParameterMaxFileSize + 1;
  pc.WriteFile("BBS/OPUS.PRM", BuildParameterFile(params));

  const ParameterRead read = ReadParameters(pc);
  EXPECT_EQ(read.error, kHostErrorParameterFileTooLarge);
  // An oversized file is refused before anything is copied, fixed part included. A wrong version
  // is milder: there the fixed part is still filled in.
  EXPECT_EQ(read.record.fixedPart, SentinelParameters().fixedPart);
  EXPECT_EQ(read.record.paramTexts[0], "untouched");
}

TEST(HostParameters, OtherVersionCopiesFixedPartButNotTexts) {
  // One version below 17 and one above, so the reader has to demand equality and not just a
  // minimum or a maximum.
  for (uint8_t version : {uint8_t{16}, uint8_t{18}}) {
    SCOPED_TRACE(version);
    SimulatedPc pc;
    ParameterFileSpec params;
    params.version = version;
    params.taskNumber = 2;
    params.portNumber = 1;
    params.strings = {{16, "Anna Sysop"}};
    pc.WriteFile("BBS/OPUS.PRM", BuildParameterFile(params));

    const ParameterRead read = ReadParameters(pc);
    EXPECT_EQ(read.error, kHostErrorParameterVersion);
    EXPECT_EQ(CtlVersion(read.record), version);
    EXPECT_EQ(TaskNumber(read.record), 2);
    EXPECT_EQ(PortNumber(read.record), 1);
    // The sentinel byte was 0xAA, so a 0 can only have been copied from the file.
    EXPECT_EQ(read.record.fixedPart[2], 0);  // the other settings came from the file too
    EXPECT_EQ(read.record.paramTexts[16], "untouched");
  }
}

TEST(HostParameters, ReadErrorIsKeptUnlessTheVersionIsWrong) {
  // The read fails past byte 700: the fixed part and the offsets arrive, the
  // string area only partly. The read error stays the error of the call,
  // except that a wrong version replaces it.
  struct Case {
    uint8_t version;
    uint16_t error;
  };
  for (const Case c : {Case{17, kDosReadPastEnd}, Case{16, kHostErrorParameterVersion}}) {
    SCOPED_TRACE(c.version);
    SimulatedPc pc;
    ParameterFileSpec params;
    params.version = c.version;
    params.strings = {{5, "C:\\OPUS\\"}};
    // Padding makes the file much longer than the 700 bytes that can be read, so the failure is
    // certain to be met.
    params.padToSize = 2000;
    pc.WriteFile("BBS/OPUS.PRM", BuildParameterFile(params));
    pc.FailReadsAfter("BBS/OPUS.PRM", 700);

    const ParameterRead read = ReadParameters(pc);
    EXPECT_EQ(read.error, c.error);
    if (c.version == 17) {
      // This string had arrived before the failure and is still taken: with a read error the
      // record is changed, not left as it was. Version 16 is left out because its texts are not
      // copied.
      EXPECT_EQ(read.record.paramTexts[5], "C:\\OPUS\\");
    }
  }
}

TEST(HostParameters, MissingFileLeavesRecordAndPlatformCode) {
  SimulatedPc pc;
  // The directory itself does not exist here, which DOS reports differently from a missing file in
  // an existing directory, as in the second read below. The reader passes either code on
  // unchanged.
  const ParameterRead read = ReadParameters(pc, "C:\\NOWHERE\\OPUS.PRM");
  EXPECT_EQ(read.error, kDosPathNotFound);
  EXPECT_EQ(read.record.fixedPart, SentinelParameters().fixedPart);
  EXPECT_EQ(read.record.paramTexts[5], "untouched");

  const ParameterRead inRoot = ReadParameters(pc, "OPUS.PRM");
  EXPECT_EQ(inRoot.error, kDosFileNotFound);
}

// ----- file-error capture ----------------------------------------------------

TEST(IoErrors, FirstErrorIsKeptUntilTaken) {
  SimulatedPc pc;
  pc.WriteFile("LOCKED.DAT", "x");
  // The file has to exist first, or the open would fail as "not found" and give the same code as
  // MISSING.DAT.
  pc.MakeUnreadable("LOCKED.DAT");
  std::vector<uint16_t> seen;
  RunOn(pc, [&] {
    Plat().Files().Open("MISSING.DAT", FileAccess::kRead);
    NoteIoError();
    Plat().Files().Open("LOCKED.DAT", FileAccess::kRead);
    NoteIoError();  // 5 must not replace the 2
    seen.push_back(TakeIoError());
    seen.push_back(TakeIoError());  // taken: nothing left
    Plat().Files().Open("LOCKED.DAT", FileAccess::kRead);
    // No NoteIoError follows this open, so its result is still waiting in the platform.
    // LastIoError hands it over and clears it, which is why the second call gives 0.
    seen.push_back(LastIoError());
    seen.push_back(LastIoError());  // the platform's result was taken as well
  });
  EXPECT_EQ(seen, (std::vector<uint16_t>{kDosFileNotFound, 0, kDosAccessDenied, 0}));
}

// ----- user records ----------------------------------------------------------

UserSpec Caller() {
  UserSpec user;
  user.name = "Bert Caller";
  user.city = "Springfield";
  user.phone = "555-0123";
  user.alias = "Bertie";
  user.privilege = 0x5F;
  user.language = 2;
  user.optionBits = 0x0020;
  user.uploadKb = -12;
  // 70000 needs more than 16 bits; cut to a word it would read 4464. The negative upload count
  // does the same job for the sign.
  user.downloadKb = 70000;
  user.screenWidth = 40;
  user.screenLength = 16;
  user.minutesLeft = 0x1234;
  return user;
}

TEST(UserRecords, WriterPlacesFieldsAtTheirOffsets) {
  // Guards the fixtures themselves: the reader tests trust these offsets.
  const std::string bytes = BuildLastUserRecord(Caller());
  ASSERT_EQ(bytes.size(), kLastUserRecordSize);
  EXPECT_EQ(bytes.substr(0, 12), std::string("Bert Caller\0", 12));
  EXPECT_EQ(bytes.substr(88, 9), std::string("555-0123\0", 9));
  EXPECT_EQ(bytes[138], '\x5F');
  EXPECT_EQ(bytes[141], '\x02');
  EXPECT_EQ(bytes.substr(146, 2), std::string("\x20\x00", 2));
  // -12 is 0xFFFFFFF4 in 32 bits, stored low byte first. The strings above that contain a NUL need
  // an explicit length; this one has none.
  EXPECT_EQ(bytes.substr(160, 4), "\xF4\xFF\xFF\xFF");
  EXPECT_EQ(bytes[172], '\x28');
  EXPECT_EQ(bytes.substr(1030, 2), "\x34\x12");
  // A USER.DAT record is the front part of a last-user record, so one set of offsets serves both
  // files. The minutes lie beyond that part.
  EXPECT_EQ(BuildUserRecord(Caller()), bytes.substr(0, kUserRecordSize));
}

TEST(UserRecords, LastUserFileOfOneRecordReadsEveryField) {
  SimulatedPc pc;
  UserSpec user = Caller();
  user.city = std::string(40, 'c');  // cut by the writer to 35 so the NUL fits
  user.alias = std::string(31, 'a');
  pc.WriteFile("BBS/LASTUS01.DAT", BuildLastUserRecord(user));

  UserRecord record = SentinelUser();
  uint16_t error = 1;
  RunOn(pc, [&] {
    ReadLastUser("C:\\BBS\\LASTUS01.DAT", record);
    error = TakeIoError();
  });
  EXPECT_EQ(error, 0);
  EXPECT_EQ(record.name, "Bert Caller");
  EXPECT_EQ(record.city, std::string(35, 'c'));
  EXPECT_EQ(record.phone, "555-0123");
  EXPECT_EQ(record.alias, std::string(31, 'a'));
  EXPECT_EQ(record.privilege, 0x5F);
  EXPECT_EQ(record.language, 2);
  EXPECT_EQ(record.optionBits, 0x0020);
  EXPECT_EQ(record.uploadKb, -12);
  EXPECT_EQ(record.downloadKb, 70000);
  EXPECT_EQ(record.screenWidth, 40);
  EXPECT_EQ(record.screenLength, 16);
  EXPECT_EQ(record.minutesLeft, 0x1234);
}

TEST(UserRecords, LastUserFileErrors) {
  // A short read still fills the record from what arrived (the rest as
  // zeros); the error tells the caller not to trust it.
  struct Case {
    const char* what;
    bool exists;
    std::string bytes;
    uint16_t error;
    const char* nameAfter;
  };
  // An empty file still opens, so the record is overwritten with zeros and the name becomes empty.
  // A missing file fails at the open and the earlier caller stays.
  const Case cases[] = {
      {"one USER.DAT record only", true, BuildUserRecord(Caller()), kDosReadPastEnd,
       "Bert Caller"},
      {"empty file", true, "", kDosReadPastEnd, ""},
      {"missing file", false, "", kDosFileNotFound, "Earlier Caller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimulatedPc pc;
    if (c.exists) pc.WriteFile("LASTUS01.DAT", c.bytes);
    UserRecord record = SentinelUser();
    uint16_t error = 0;
    RunOn(pc, [&] {
      ReadLastUser("LASTUS01.DAT", record);
      error = TakeIoError();
    });
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(record.name, c.nameAfter);
  }
}

TEST(UserRecords, ReadUserRecordByNumber) {
  UserSpec sysop;
  sysop.name = "Anna Sysop";
  sysop.language = 1;
  const std::string twoUsers = BuildUserFile({sysop, Caller()});
  // The records follow each other without a header, so record n starts at (n - 1) *
  // kUserRecordSize; numbers count from 1 and 0 is refused.
  ASSERT_EQ(twoUsers.size(), 2 * kUserRecordSize);

  struct Case {
    std::string file;
    uint16_t n;
    uint16_t error;
    const char* nameAfter;
  };
  const Case cases[] = {
      {"", 1, kHostErrorUserRecordNumber, "Earlier Caller"},
      {twoUsers, 0, kHostErrorUserRecordNumber, "Earlier Caller"},
      {twoUsers, 1, 0, "Anna Sysop"},
      {twoUsers, 2, 0, "Bert Caller"},
      {twoUsers, 3, kHostErrorUserRecordNumber, "Earlier Caller"},
      // A partial record at the end does not count as a record.
      {twoUsers + std::string(500, 'z'), 3, kHostErrorUserRecordNumber, "Earlier Caller"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file.size() << " bytes, n=" << c.n);
    SimulatedPc pc;
    pc.WriteFile("OPUS/USER.DAT", c.file);
    UserRecord record = SentinelUser();
    uint16_t error = 1;
    RunOn(pc, [&] {
      ReadUserRecord("C:\\OPUS\\USER.DAT", c.n, record);
      error = TakeIoError();
    });
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(record.name, c.nameAfter);
    EXPECT_EQ(record.minutesLeft, 77);  // USER.DAT carries no minutes
  }

  // Kept out of the table because every case there writes a file. With no file the open error is
  // reported, not the record number error.
  SimulatedPc pc;
  UserRecord record = SentinelUser();
  uint16_t error = 0;
  RunOn(pc, [&] {
    ReadUserRecord("USER.DAT", 1, record);
    error = TakeIoError();
  });
  EXPECT_EQ(error, kDosFileNotFound);
  EXPECT_EQ(record.name, "Earlier Caller");
}

TEST(UserRecords, TextFieldWithoutNulReadsEmpty) {
  UserSpec user = Caller();
  user.name = std::string(36, 'N');
  user.nameWithoutNul = true;
  const std::string bytes = BuildUserRecord(user);
  ASSERT_EQ(bytes.substr(0, 36), std::string(36, 'N'));
  UserRecord record = SentinelUser();
  ConvertUserRecord(reinterpret_cast<const uint8_t*>(bytes.data()), record);
  // Without a NUL inside its 36 bytes the field counts as having no text; reading on would run
  // into the city.
  EXPECT_EQ(record.name, "");
  EXPECT_EQ(record.city, "Springfield");  // the next field is unaffected

  user.name = std::string(35, 'N');  // the longest name that keeps its NUL
  user.nameWithoutNul = false;
  const std::string fits = BuildUserRecord(user);
  ConvertUserRecord(reinterpret_cast<const uint8_t*>(fits.data()), record);
  EXPECT_EQ(record.name, std::string(35, 'N'));
}

TEST(UserRecords, OptionBitsAnsi) {
  // 0x00DF sets every bit of the low byte except 0x20, so other bits must not pass for the ANSI
  // one.
  const std::pair<uint16_t, bool> cases[] = {
      {0x0020, true}, {0x00DF, false}, {0xFFFF, true}, {0x0000, false}};
  for (const auto& [bits, ansi] : cases) {
    UserSpec user = Caller();
    user.optionBits = bits;
    const std::string bytes = BuildUserRecord(user);
    UserRecord record;
    ConvertUserRecord(reinterpret_cast<const uint8_t*>(bytes.data()), record);
    EXPECT_EQ(record.optionBits, bits);
    EXPECT_EQ((record.optionBits & kUserOptionAnsi) != 0, ansi) << std::hex << bits;
  }
}

TEST(UserRecords, PrivilegeNames) {
  const std::pair<uint8_t, const char*> cases[] = {
      {0x5F, "Normal"}, {0xD3, "SysOp"},     {0x20, ""},        {0x00, ""},
      {0x0F, ""},       {0x10, "Twit"},      {0xB0, "AsstSysOp"}, {0xC5, ""},
      {0xFF, "No_Priv"},
  };
  for (const auto& [privilege, name] : cases) {
    // The cast prints the level as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(PrivilegeName(privilege), name) << std::hex << int{privilege};
  }
  for (std::string_view name : PrivilegeNames) EXPECT_LE(name.size(), 9u) << name;
}

TEST(HostFilesWriter, WritesFileCreatingDirectories) {
  SimulatedPc pc;
  const std::string bytes = BuildUserFile({Caller()});
  ASSERT_TRUE(tools::WriteBytesToFile(pc.Dir() + "/OPUS/DATA/USER.DAT", bytes));
  EXPECT_EQ(pc.ReadFile("OPUS/DATA/USER.DAT"), bytes);
  // USER.DAT is now a file, so no directory of that name can be made; the writer reports this by
  // returning false.
  EXPECT_FALSE(tools::WriteBytesToFile(pc.Dir() + "/OPUS/DATA/USER.DAT/below", bytes));
}

// ----- timing ----------------------------------------------------------------

TEST(Timing, DelayMsAdvancesTheClockByItsArgument) {
  for (uint16_t n : {uint16_t{0}, uint16_t{1}, uint16_t{110}, uint16_t{1000}, uint16_t{65535}}) {
    SimulatedPc pc;
    uint64_t before = 0;
    uint64_t after = 0;
    RunOn(pc, [&] {
      before = Plat().MonotonicMs();
      DelayMs(n);
      after = Plat().MonotonicMs();
    });
    EXPECT_EQ(after - before, n);
  }
}

TEST(Timing, CalibrationEndsOnTheNextTickWithinTwoTicks) {
  // Started at various points of a tick, the calibration always ends at the
  // next tick edge, well within two ticks (about 110 ms).
  for (uint32_t startMs : {0u, 1u, 30u, 54u, 55u, 1000u}) {
    SCOPED_TRACE(startMs);
    SimulatedPc pc;
    uint16_t startTick = 0;
    uint16_t endTick = 0;
    uint64_t began = 0;
    RunOn(pc, [&] {
      Plat().PauseMs(startMs);
      began = pc.Now();
      startTick = Plat().TickCount();
      CalibrateDelay();
      endTick = Plat().TickCount();
    });
    EXPECT_LE(pc.Now() - began, 110u);
    // The subtraction is done in int, so a count wrapping from 65535 to 0 would give -65535; the
    // cast turns that back into 1.
    EXPECT_EQ(static_cast<uint16_t>(endTick - startTick), 1);
    EXPECT_GE(hostKit.delayLoopCount, 1);
  }
}

// ----- start-up --------------------------------------------------------------

TEST(HostKitStartUp, BannerOnlyOnFourthOfApril1988) {
  SimulatedPc pc;
  pc.StartAt(1988, 4, 4, 12, 0, 0);
  uint64_t afterCalibration = 0;
  RunOn(pc, [&] {
    // A planted error, to show that start-up clears it. The test for other days does the same, so
    // the clearing does not depend on the banner.
    hostKit.hostIoError = 5;
    // Calibrated separately, so that the 1000 ms checked at the end are the banner's alone.
    CalibrateDelay();
    afterCalibration = pc.Now();
    HostKitStartUp();
  });
  EXPECT_EQ(hostKit.hostIoError, 0);
  EXPECT_EQ(pc.SysopRow(1), "");
  EXPECT_EQ(pc.SysopRow(2), "HostKit Version 0.01\xE0 For OPUS V1.0x or 1.10 (CTL-Version 17)");
  EXPECT_EQ(pc.SysopRow(3), "");
  EXPECT_EQ(pc.SysopRow(4), "(c) HostKit: the BBS file access of GABBY-TALK");
  EXPECT_EQ(pc.SysopRow(4).size(), 46u);
  EXPECT_EQ(pc.SysopRow(5), "");
  EXPECT_EQ(pc.console.CursorRow(), 6);
  EXPECT_EQ(pc.console.CursorColumn(), 1);
  EXPECT_EQ(pc.Now() - afterCalibration, 1000u);
}

TEST(HostKitStartUp, NothingOnAnyOtherDay) {
  struct Day {
    int year, month, day;
  };
  // The first three days each differ from 4 April 1988 in just one part, so day, month and year
  // must all be compared. 4 March would also match if months were counted from zero.
  for (const Day d : {Day{1988, 4, 5}, Day{1988, 3, 4}, Day{1989, 4, 4}, Day{1990, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << d.year << "-" << d.month << "-" << d.day);
    SimulatedPc pc;
    pc.StartAt(d.year, d.month, d.day, 23, 59, 0);
    RunOn(pc, [&] {
      hostKit.hostIoError = 5;
      InitHostKit();
    });
    EXPECT_EQ(hostKit.hostIoError, 0);
    EXPECT_EQ(pc.SysopText(), "");
    // InitHostKit calibrates and then starts up; a limit of 110 ms leaves no room for the banner's
    // one-second delay.
    EXPECT_LE(pc.Now(), 110u);  // the calibration only
  }
}

}  // namespace
}  // namespace gabby
