// The drop-file reader: each package's files as it writes them, the types
// by name, and the files that cannot be drop files.
#include "hostkit/drop_files.h"

#include <gtest/gtest.h>

#include "support/drop_file_fixtures.h"

namespace gabby::testing {
namespace {

class PackageDropFileTest : public ::testing::TestWithParam<PackageDropFile> {};

TEST_P(PackageDropFileTest, GivesTheCallerAndTheLine) {
  const PackageDropFile& file = GetParam();
  const DropFileType type = DropFileTypeOf(std::string("/bbs/node1/") + file.fileName);
  ASSERT_EQ(type, file.expected.type);
  DropFile got;
  DropFileFault fault;
  ASSERT_TRUE(ParseDropFile(type, file.content, got, fault)) << fault.line << " " << fault.what;
  const DropFile& want = file.expected;
  EXPECT_EQ(got.realName, want.realName);
  EXPECT_EQ(got.alias, want.alias);
  EXPECT_EQ(got.city, want.city);
  EXPECT_EQ(got.phone, want.phone);
  EXPECT_EQ(got.sysopName, want.sysopName);
  EXPECT_EQ(got.security, want.security);
  EXPECT_EQ(got.minutesLeft, want.minutesLeft);
  EXPECT_EQ(got.ansi, want.ansi);
  EXPECT_EQ(got.columns, want.columns);
  EXPECT_EQ(got.rows, want.rows);
  EXPECT_EQ(got.node, want.node);
  EXPECT_EQ(got.comm, want.comm);
  EXPECT_EQ(got.commHandle, want.commHandle);
  EXPECT_EQ(got.charset, want.charset);
  EXPECT_EQ(got.software, want.software);
}

INSTANTIATE_TEST_SUITE_P(Packages, PackageDropFileTest, ::testing::ValuesIn(PackageDropFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DropFileTypeTest, ComesFromTheNameInAnyCase) {
  const std::vector<std::pair<const char*, DropFileType>> names = {
      {"DOOR32.SYS", DropFileType::kDoor32Sys},
      {"/sbbs/node1/door32.sys", DropFileType::kDoor32Sys},
      {"C:\\NODE1\\Door.Sys", DropFileType::kDoorSys},
      {"chain.txt", DropFileType::kChainTxt},
      {"DORINFO1.DEF", DropFileType::kDorInfo},
      {"dorinfoa.def", DropFileType::kDorInfo},
      {"DORINFO.DEF", DropFileType::kDorInfo},
      {"bbsdev.drp", DropFileType::kBbsDev},
      {"DOOR32.TXT", DropFileType::kUnknown},
      {"MYDOOR.SYS", DropFileType::kUnknown},
      {"/sbbs/node1/", DropFileType::kUnknown},
      {"DORINFO1.TXT", DropFileType::kUnknown},
  };
  for (const auto& [name, type] : names) EXPECT_EQ(DropFileTypeOf(name), type) << name;
}

TEST(DropFileTest, ShortFilesAndBlankFieldsKeepTheDefaults) {
  DropFile got;
  DropFileFault fault;
  // Six lines: the name is there, the rest is not.
  ASSERT_TRUE(ParseDropFile(DropFileType::kDoor32Sys, "2\n\n\n\n\nBob\n", got, fault));
  EXPECT_EQ(DropCallerName(got), "Bob");
  EXPECT_EQ(got.commHandle, -1);
  EXPECT_EQ(got.columns, 80);
  EXPECT_EQ(got.rows, 24);
  EXPECT_FALSE(got.ansi);
  // No real name: the alias stands in; blanks around fields and a DOS
  // Ctrl-Z at the end go.
  ASSERT_TRUE(ParseDropFile(DropFileType::kDoor32Sys,
                            "  0 \r\n0\r\n0\r\nX\r\n1\r\n \r\n  Bobby \r\n\x1a", got, fault));
  EXPECT_EQ(DropCallerName(got), "Bobby");
  // A lone CR ends a line too, and the last line needs no end.
  ASSERT_TRUE(ParseDropFile(DropFileType::kChainTxt, "1\rbob\rBob Smith", got, fault));
  EXPECT_EQ(got.realName, "Bob Smith");
  // Screen sizes of 0 or -1 say nobody knows.
  ASSERT_TRUE(ParseDropFile(DropFileType::kBbsDev, "1.0\nstdio\n\nBob\nk\n0\n-1\n", got, fault));
  EXPECT_EQ(got.comm, DropComm::kStdio);
  EXPECT_EQ(got.columns, 80);
  EXPECT_EQ(got.rows, 24);
  // UTF-8 names in CP437, read as the caller's UTF-8 is: a character CP437
  // lacks and a broken sequence each become "?", and each byte of an
  // over-long NUL (neither can begin a character) too.
  ASSERT_TRUE(ParseDropFile(DropFileType::kBbsDev,
                            "\xEF\xBB\xBF"
                            "1.0\nstdio\n\n\xC3\xBC\xE2\x82\xAC\xC3|\xC0\x80x\n",
                            got, fault));
  EXPECT_EQ(got.alias, "\x81??|??x");
}

struct FaultCase {
  const char* name;
  DropFileType type;
  std::string content;
  int line;
  const char* what;
};

class DropFileFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DropFileFaultTest, NamesTheLine) {
  const FaultCase& c = GetParam();
  DropFile got;
  DropFileFault fault;
  EXPECT_FALSE(ParseDropFile(c.type, c.content, got, fault));
  EXPECT_EQ(fault.line, c.line);
  EXPECT_NE(fault.what.find(c.what), std::string::npos) << fault.what;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DropFileFaultTest,
    ::testing::Values(
        FaultCase{"Empty", DropFileType::kDoor32Sys, "", 0, "is empty"},
        FaultCase{"OnlyLineEnds", DropFileType::kDoorSys, "\r\n\r\n \r\n", 0, "is empty"},
        FaultCase{"Binary", DropFileType::kDoor32Sys, std::string("2\n5\n\0\x01\x02", 7), 3,
                  "binary"},
        FaultCase{"Delete", DropFileType::kDoor32Sys,
                  "2\n5\n\n\n\nBo\x7f"
                  "b\n",
                  6, "binary"},
        FaultCase{"HugeLine", DropFileType::kDoorSys, "COM1:\n" + std::string(10000, 'x'), 2,
                  "longer than 255"},
        FaultCase{"TooLarge", DropFileType::kChainTxt, std::string(70000, '\n'), 0, "larger"},
        FaultCase{"CommTypeNoNumber", DropFileType::kDoor32Sys, "telnet\n5\n\n\n\nBob\n", 1,
                  "should hold a number, not \"telnet\""},
        FaultCase{"MinutesNoNumber", DropFileType::kDoor32Sys, "2\n5\n\n\n\nBob\nB\n10\nlots\n", 9,
                  "should hold a number"},
        FaultCase{"NumberOutOfRange", DropFileType::kDoor32Sys,
                  "2\n99999999999999999999999\n\n\n\nBob\n", 2, "out of range"},
        // Beyond 32 bits: the panel would show another number.
        FaultCase{"MinutesBeyond32Bits", DropFileType::kDoor32Sys,
                  "2\n5\n\n\n\nBob\nB\n10\n99999999999\n", 9, "out of range"},
        FaultCase{"NodeBelow32Bits", DropFileType::kDoor32Sys,
                  "2\n5\n\n\n\nBob\nB\n10\n60\n1\n-2147483649\n", 11, "out of range"},
        FaultCase{"BlankName", DropFileType::kDoor32Sys, "2\n5\n\n\n\n\n\n", 6, "no caller's name"},
        FaultCase{"DorInfoBlankName", DropFileType::kDorInfo, "B\nS\nS\nCOM1\n\n0\n\n\n", 7,
                  "no caller's name"},
        FaultCase{"BbsDevSocketWithoutNumber", DropFileType::kBbsDev, "1.0\nsocket\nfd\nBob\n", 3,
                  "should hold a number"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each package's file cut after every line: before the caller's name it is
// a fault naming the line that is missing, from the name on it reads.
TEST(DropFileTest, EveryFileCutAfterEveryLineReadsOrNamesTheMissingLine) {
  for (const PackageDropFile& file : PackageDropFiles()) {
    const std::string& content = file.content;
    std::size_t cut = 0;
    for (int kept = 0; cut != std::string::npos; ++kept) {
      DropFile got;
      DropFileFault fault;
      const bool read = ParseDropFile(file.expected.type, content.substr(0, cut), got, fault);
      if (!read) {
        EXPECT_TRUE(fault.line == 0 || fault.line > kept) << file.name << " " << kept;
        EXPECT_FALSE(fault.what.empty());
      } else {
        EXPECT_FALSE(DropCallerName(got).empty()) << file.name << " " << kept;
      }
      // Every file reads once the name's line is there.
      if (kept >= 10) EXPECT_TRUE(read) << file.name << " " << kept << " " << fault.what;
      cut = content.find('\n', cut);
      if (cut != std::string::npos) ++cut;
    }
  }
}

}  // namespace
}  // namespace gabby::testing
