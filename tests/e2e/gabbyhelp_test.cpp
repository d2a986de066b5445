// GabbyHelp on the simulated PC: the listing, GABBY.DAT byte for byte, the
// language, title lines, every failure exit; and GABBY.DAT read back the way
// the page's legend reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cosysop/script_index.h"
#include "gabbyhelp/script_index_builder.h"
#include "hostkit/hostkit_state.h"
#include "platform/sim/simulated_pc.h"
#include "session/session_state.h"
#include "support/bbs_fixture.h"
#include "tools/host_files_writer.h"

namespace gabby::testing {
namespace {

// Runs BuildScriptIndex, GabbyHelp's entry point, against files placed on a simulated disk. A test
// lays out the configuration, the BBS files and the scripts, calls RunHelp, then checks the exit
// code, the rows on the sysop's screen and the bytes of GABBY.DAT. The simulated PC belongs to the
// fixture, so its files last through several runs of one test, while the program's own state is
// cleared before each RunHelp. The derived fixture at the end passes the same index file to
// LoadScriptIndex, to check that the writer and the reader agree on the format.
constexpr const char* kIndexPath = "C:\\GABBY\\GABBY.DAT";

// The configuration directory C:\GABBY with GABBY.CTL, the BBS's parameter
// file and USER.DAT in C:\BBS (the sysop Sam Sysop, language 1), and the
// scripts a test adds.
class GabbyHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAll();
    pc.SetEnv("GABBY", "C:\\GABBY");
    pc.StartAt(2026, 12, 22, 14, 30, 5);
  }

  // These three states live outside the fixture, so they outlast both a run and a test. A language
  // or error left by one run must not reach the next.
  static void ResetAll() {
    ResetSessionState();
    ResetHostKitState();
    ResetGabbyHelpState();
  }

  // The files go to C:\BBS whatever ctlLines says, so a test can point PRMPATH= elsewhere and
  // still have a valid set in place. The sysop is written as the first user record, before the
  // caller.
  void InstallBbs(uint8_t sysopLanguage = 1,
                  const std::vector<std::string>& ctlLines = {"PRMPATH=C:\\BBS\\OPUS.PRM"}) {
    pc.WriteFile("C:\\GABBY\\GABBY.CTL", DosText(ctlLines));
    pc.WriteFile("C:\\BBS\\OPUS.PRM", tools::BuildParameterFile(DefaultParameters()));
    tools::UserSpec sysop;
    sysop.name = "Sam Sysop";
    sysop.privilege = 0xD0;
    sysop.language = sysopLanguage;
    pc.WriteFile("C:\\BBS\\USER.DAT", tools::BuildUserFile({sysop, DefaultCaller()}));
  }

  // A script whose first line is the co-sysop's name, as GABBY expects.
  void Script(const std::string& name, const std::vector<std::string>& lines) {
    std::vector<std::string> all = {"Robo Op"};
    all.insert(all.end(), lines.begin(), lines.end());
    pc.WriteFile("C:\\GABBY\\" + name, DosText(all));
  }
  // The title follows the bracket directly, so a blank at its start belongs to the title and must
  // survive into the listing and the index.
  void TitledScript(const std::string& name, const std::string& title) {
    Script(name, {"[GABNAME]" + title, "Hello there!"});
  }

  // Only the program's memory is cleared here. Files written and paths marked unreadable stay,
  // which lets a test change one thing and run again.
  int RunHelp(std::vector<std::string> arguments = {}) {
    ResetAll();
    pc.Arguments(std::move(arguments));
    return pc.Run([] { BuildScriptIndex(); });
  }

  std::string Index() const { return pc.ReadFile(kIndexPath); }

  // The screen from the row after the sysop's lines: the listing and what
  // follows it.
  std::string Listing() const {
    std::string text;
    // Row 6 is right only for a normal heading of five rows: version, blank, name, language,
    // blank. Where an error row pushes the heading down, the tests read SysopText or single rows
    // instead.
    for (int row = 6; row <= TextScreen::kRows; ++row) {
      if (row > 6) text += '\n';
      text += pc.SysopRow(row);
    }
    // Drops the line ends of the empty rows below the last text. If all the rows are empty,
    // find_last_not_of returns npos, npos + 1 wraps to 0 and the whole text is erased, giving an
    // empty string.
    text.erase(text.find_last_not_of('\n') + 1);
    return text;
  }

  sim::SimulatedPc pc;
};

// In a script's name the digit after COSYS is the language and the next two are the slot:
// COSYS112.GAB is language 1, slot 12. The files are created out of order to show that listing and
// index are sorted. " Weather" keeps its own blank after the separating one, hence two blanks in
// "12  Weather".
TEST_F(GabbyHelpTest, ListsTheScriptsOfTheSysopsLanguageAndWritesTheIndex) {
  InstallBbs();
  TitledScript("COSYS140.GAB", "Last of the Alt keys");
  TitledScript("COSYS112.GAB", " Weather");
  TitledScript("COSYS105.GAB", "Pizza talk");
  TitledScript("COSYS101.GAB", "Welcome aboard");
  TitledScript("COSYS201.GAB", "Another language");
  TitledScript("OTHER101.GAB", "No script at all");

  EXPECT_EQ(RunHelp(), 0);
  EXPECT_EQ(pc.SysopText(),
            "GabbyHelp Version 1.22\n"
            "\n"
            "Sysop Name     :  Sam Sysop\n"
            "Sysop Language :    1\n"
            "\n"
            "COSYS101.GAB  Welcome aboard\n"
            "COSYS105.GAB  Pizza talk\n"
            "COSYS112.GAB   Weather\n"
            "COSYS140.GAB  Last of the Alt keys\n"
            "\n"
            "Writing C:\\GABBY\\Gabby.Dat");
  EXPECT_EQ(Index(),
            "1 Welcome aboard\r\n"
            "5 Pizza talk\r\n"
            "12  Weather\r\n"
            "40 Last of the Alt keys\r\n");
}

TEST_F(GabbyHelpTest, TheLanguageOptionOverridesTheSysopsOwn) {
  // -L0 and -Lx name no usable language, so the sysop's own language 1 stands. Of several -L
  // options the last one counts, even with another option in between. 258 is 256 + 2, so its low
  // eight bits give 2.
  struct Case {
    std::vector<std::string> arguments;
    const char* language;
    const char* listing;
  } cases[] = {
      {{}, "1", "COSYS101.GAB  English"},
      {{"-L2"}, "2", "COSYS201.GAB  Deutsch"},
      {{"-l2"}, "2", "COSYS201.GAB  Deutsch"},
      {{"-L0"}, "1", "COSYS101.GAB  English"},
      {{"-Lx"}, "1", "COSYS101.GAB  English"},
      {{"-L2", "-S", "-L1"}, "1", "COSYS101.GAB  English"},
      {{"-L258"}, "2", "COSYS201.GAB  Deutsch"},  // only the low eight bits count
  };
  InstallBbs(1);
  TitledScript("COSYS101.GAB", "English");
  TitledScript("COSYS201.GAB", "Deutsch");
  for (const Case& c : cases) {
    const std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(RunHelp(c.arguments), 0) << label;
    EXPECT_EQ(pc.SysopRow(4), std::string("Sysop Language :    ") + c.language) << label;
    EXPECT_EQ(Listing(), std::string(c.listing) + "\n\nWriting C:\\GABBY\\Gabby.Dat") << label;
  }
}

// Two outcomes look alike but differ: an empty index string means GABBY.DAT was rewritten with no
// lines, nullptr means it was never touched. The key has to be the first word of its line, and
// only the first such line in a script counts. A title of 45 characters is cut to 40.
TEST_F(GabbyHelpTest, TitleLines) {
  struct Case {
    std::vector<std::string> lines;
    std::string title;
    const char* index;  // nullptr: GABBY.DAT stays as it was
  } cases[] = {
      {{"[gabname]Weather tips"}, "Weather tips", "7 Weather tips\r\n"},
      {{"[GABNAME] Weather"}, " Weather", "7  Weather\r\n"},
      {{"  [GabName]Indented", "text"}, "Indented", "7 Indented\r\n"},
      {{"[GABNAME]x]y [z]"}, "x]y [z]", "7 x]y [z]\r\n"},
      {{"[GABNAME]" + std::string(45, 'T')},
       std::string(40, 'T'),
       "7 TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT\r\n"},
      {{"[GABNAME]First", "[GABNAME]Second"}, "First", "7 First\r\n"},
      {{"Hello", "[GABNAME]Late", "[GABNAME]Later"}, "Late", "7 Late\r\n"},
      // Counts as found, so the index is written, but without this slot.
      {{"[GABNAME]"}, "", ""},
      {{"[GABNAMEX]Wrong key"}, "", nullptr},
      {{"[GABNAM]Too short"}, "", nullptr},
      {{"Title: [GABNAME]Not the first word"}, "", nullptr},
      {{}, "", nullptr},
  };
  InstallBbs();
  for (const Case& c : cases) {
    const std::string label = c.lines.empty() ? "(no lines)" : c.lines[0];
    // Put back for each case, since the case before may have replaced it. Without the old text, an
    // index left alone could not be told from one rewritten empty.
    pc.WriteFile(kIndexPath, "3 Old index\r\n");
    Script("COSYS107.GAB", c.lines);
    EXPECT_EQ(RunHelp(), 0) << label;
    EXPECT_EQ(Index(), c.index ? c.index : "3 Old index\r\n") << label;
    const std::string entry = c.title.empty() ? "COSYS107.GAB" : "COSYS107.GAB  " + c.title;
    // The row announcing the write appears only when a title line was found. A script without one
    // is still listed by name, and the run still ends with 0.
    EXPECT_EQ(Listing(), c.index ? entry + "\n\nWriting C:\\GABBY\\Gabby.Dat" : entry) << label;
  }
}

// Slots run from 1 to 40. No digits, letters and 99 all fall outside, so these scripts are listed
// by name alone and get no index line. The order is by character: the dot of COSYS1.GAB sorts
// before the 0 of COSYS102.GAB, and 9 before A.
TEST_F(GabbyHelpTest, ScriptsWithoutTwoSlotDigits) {
  InstallBbs();
  TitledScript("COSYS1.GAB", "Slot zero");
  TitledScript("COSYS1AB.GAB", "Letters");
  TitledScript("COSYS199.GAB", "Ninety-nine");
  TitledScript("COSYS102.GAB", "Two");
  EXPECT_EQ(RunHelp(), 0);
  EXPECT_EQ(Listing(),
            "COSYS1.GAB\n"
            "COSYS102.GAB  Two\n"
            "COSYS199.GAB\n"
            "COSYS1AB.GAB\n"
            "\n"
            "Writing C:\\GABBY\\Gabby.Dat");
  EXPECT_EQ(Index(), "2 Two\r\n");
}

TEST_F(GabbyHelpTest, ASlotZeroScriptAloneStillCountsAsFound) {
  InstallBbs();
  pc.WriteFile(kIndexPath, "3 Old index\r\n");
  TitledScript("COSYS1.GAB", "Slot zero");
  EXPECT_EQ(RunHelp(), 0);
  // An index without lines is still a file: this check tells an emptied index from a removed one.
  EXPECT_TRUE(pc.FileExists(kIndexPath));
  EXPECT_EQ(Index(), "");
}

// Scripts are taken in listing order and a later one replaces an earlier one in the same slot.
// "COSYS1 5.GAB" fills slot 5 first, then COSYS105.GAB overwrites it, leaving a single line for 5,
// written without the leading zero.
TEST_F(GabbyHelpTest, ZeroFiveAndFiveAreTheSameSlot) {
  InstallBbs();
  // A blank before the digit reads as a number too; the blank sorts first.
  TitledScript("COSYS1 5.GAB", "Blank five");
  TitledScript("COSYS105.GAB", "Zero five");
  Script("COSYS106.GAB", {"no title"});
  EXPECT_EQ(RunHelp(), 0);
  EXPECT_EQ(Listing(),
            "COSYS1 5.GAB  Blank five\n"
            "COSYS105.GAB  Zero five\n"
            "COSYS106.GAB\n"
            "\n"
            "Writing C:\\GABBY\\Gabby.Dat");
  EXPECT_EQ(Index(), "5 Zero five\r\n");
}

TEST_F(GabbyHelpTest, FileNamesInAnyCaseMatchAndAreListedAsStored) {
  InstallBbs();
  TitledScript("cosys133.gab", "Lower case");
  TitledScript("CoSys120.Gab", "Mixed case");
  EXPECT_EQ(RunHelp(), 0);
  EXPECT_EQ(Listing(),
            "CoSys120.Gab  Mixed case\n"
            "cosys133.gab  Lower case\n"
            "\n"
            "Writing C:\\GABBY\\Gabby.Dat");
  EXPECT_EQ(Index(), "20 Mixed case\r\n33 Lower case\r\n");
}

// The first path leads to a directory that does not exist. Exit code 0 and the sysop's name show
// that only the last PRMPATH= line is followed.
TEST_F(GabbyHelpTest, TheLastParameterPathLineWinsInAnyCase) {
  InstallBbs(1, {"PRMPATH=C:\\NOWHERE\\OPUS.PRM", "; comment", "prmPath=C:\\BBS\\OPUS.PRM"});
  TitledScript("COSYS101.GAB", "One");
  EXPECT_EQ(RunHelp(), 0);
  EXPECT_EQ(pc.SysopRow(3), "Sysop Name     :  Sam Sysop");
}

// The GABBY.CTL that InstallBbs puts in C:\GABBY plays no part here; the copy in the root does.
// The script also shows that a title is found on the very first line, where the co-sysop's name
// usually stands.
TEST_F(GabbyHelpTest, WithoutTheVariableThePathsStartAtTheRoot) {
  pc.SetEnv("GABBY", "");
  InstallBbs();
  pc.WriteFile("C:\\Gabby.Ctl", DosText({"PRMPATH=C:\\BBS\\OPUS.PRM"}));
  pc.WriteFile("C:\\COSYS103.GAB", DosText({"[GABNAME]At the root"}));
  EXPECT_EQ(RunHelp(), 0);
  EXPECT_EQ(pc.SysopRow(8), "Writing \\Gabby.Dat");
  EXPECT_EQ(pc.ReadFile("C:\\GABBY.DAT"), "3 At the root\r\n");
}

TEST_F(GabbyHelpTest, NoScriptEndsWithTheSearchError) {
  InstallBbs();
  TitledScript("COSYS201.GAB", "Another language");
  EXPECT_EQ(RunHelp(), 18);
  // The exit code is the search's; the screen says what was looked for.
  EXPECT_EQ(pc.SysopText(),
            "GabbyHelp Version 1.22\n\nSysop Name     :  Sam Sysop\nSysop Language :    1\n\n"
            "No scripts C:\\GABBY\\COSYS1*.GAB found");
  EXPECT_FALSE(pc.FileExists(kIndexPath));
}

TEST_F(GabbyHelpTest, AMissingConfigurationEndsWithThree) {
  InstallBbs();
  TitledScript("COSYS101.GAB", "One");
  // Removed after InstallBbs so that everything else is in place and the missing GABBY.CTL is the
  // only cause of the exit.
  std::filesystem::remove(pc.PathOf("C:\\GABBY\\GABBY.CTL"));
  EXPECT_EQ(RunHelp(), 3);
  EXPECT_EQ(pc.SysopText(), "GabbyHelp Version 1.22\nCannot open C:\\GABBY\\Gabby.Ctl");
  EXPECT_FALSE(pc.FileExists(kIndexPath));
}

TEST_F(GabbyHelpTest, AMatchingEntryThatCannotBeReadEndsTheRunBeforeTheIndex) {
  InstallBbs();
  TitledScript("COSYS101.GAB", "One");
  // A directory matches the search pattern but cannot be read as a file. Slot 99 could not enter
  // the index anyway, yet the run still ends: a script is opened whatever its slot. Its name is on
  // the screen before the error, and the old index survives because writing starts only after the
  // scripts have been read.
  std::filesystem::create_directories(pc.PathOf("C:\\GABBY\\COSYS199.GAB"));
  pc.WriteFile(kIndexPath, "3 Old index\r\n");
  EXPECT_EQ(RunHelp(), 5);
  EXPECT_EQ(Listing(), "COSYS101.GAB  One\nCOSYS199.GAB\nRuntime error 5: file access failed.");
  EXPECT_EQ(Index(), "3 Old index\r\n");

  std::filesystem::remove(pc.PathOf("C:\\GABBY\\COSYS199.GAB"));
  TitledScript("COSYS150.GAB", "Locked");
  pc.MakeUnreadable("C:\\GABBY\\COSYS150.GAB");
  EXPECT_EQ(RunHelp(), 5);
  EXPECT_EQ(Index(), "3 Old index\r\n");
}

// The row announcing the write comes before the file is created, so it is on the screen even
// though the creation fails.
TEST_F(GabbyHelpTest, AnIndexThatCannotBeCreatedEndsWithItsError) {
  InstallBbs();
  TitledScript("COSYS101.GAB", "One");
  pc.MakeUncreatable(kIndexPath);
  EXPECT_EQ(RunHelp(), 5);
  EXPECT_EQ(
      Listing(),
      "COSYS101.GAB  One\n\nWriting C:\\GABBY\\Gabby.Dat\n\nRuntime error 5: file access failed.");
}

TEST_F(GabbyHelpTest, AnUnreadableUserFileIsReported) {
  // Without a language there is nothing to look for: the run ends.
  InstallBbs();
  TitledScript("COSYS101.GAB", "One");
  pc.MakeUnreadable("C:\\BBS\\USER.DAT");
  EXPECT_EQ(RunHelp(), 5);
  EXPECT_EQ(pc.SysopText(),
            "GabbyHelp Version 1.22\n"
            "*** ERROR #5: cannot read the sysop's record from C:\\BBS\\USER.DAT");
  EXPECT_FALSE(pc.FileExists(kIndexPath));

  // With -L the index is built all the same, and the error is the exit code.
  EXPECT_EQ(RunHelp({"-L1"}), 5);
  // The error takes row 2 and moves the heading down by one, so the name is in row 4 instead of 3.
  // It is blank because no record was read.
  EXPECT_EQ(pc.SysopRow(4), "Sysop Name     :");
  EXPECT_EQ(pc.SysopRow(5), "Sysop Language :    1");
  EXPECT_EQ(Index(), "1 One\r\n");

  // A user file without a whole record.
  pc.WriteFile("C:\\BBS\\EMPTY\\USER.DAT", "");
  // The empty file has a directory of its own because C:\BBS\USER.DAT is still marked unreadable
  // and would give 5 again. strings[5] is the directory in which the user file is looked for.
  tools::ParameterFileSpec parameters = DefaultParameters();
  parameters.strings[5] = "C:\\BBS\\EMPTY\\";
  pc.WriteFile("C:\\BBS\\OPUS.PRM", tools::BuildParameterFile(parameters));
  EXPECT_EQ(RunHelp(), 220);
  EXPECT_EQ(pc.SysopRow(2),
            "*** ERROR #220: cannot read the sysop's record from C:\\BBS\\EMPTY\\USER.DAT");
}

TEST_F(GabbyHelpTest, ABadParameterFileBecomesTheExitCodeAndTheRunGoesOn) {
  InstallBbs();
  TitledScript("COSYS101.GAB", "One");
  tools::ParameterFileSpec parameters = DefaultParameters();
  parameters.version = 16;
  pc.WriteFile("C:\\BBS\\OPUS.PRM", tools::BuildParameterFile(parameters));
  // The record's texts are not taken, so USER.DAT is looked for in the
  // current directory.
  tools::UserSpec sysop;
  sysop.name = "Local Sysop";
  sysop.language = 1;
  pc.WriteFile("USER.DAT", tools::BuildUserFile({sysop}));
  EXPECT_EQ(RunHelp(), 201);
  EXPECT_EQ(pc.SysopRow(3), "Sysop Name     :  Local Sysop");
  EXPECT_EQ(Index(), "1 One\r\n");

  // The parameter file's error comes first, also before the user file's.
  std::filesystem::remove(pc.PathOf("USER.DAT"));
  EXPECT_EQ(RunHelp({"-L1"}), 201);
  EXPECT_EQ(Index(), "1 One\r\n");
  // Now both files fail and no option gives a language, but the exit code remains that of the
  // first error.
  EXPECT_EQ(RunHelp(), 201);
}

// ----- GABBY.DAT read back by the page's legend -------------------------------------

class ScriptIndexTest : public GabbyHelpTest {
 protected:
  // The stale title in slot 1 shows whether loading clears old entries. ctlPath has to be set
  // after the reset, which would otherwise wipe it. LoadScriptIndex is expected to return to its
  // caller, not to end the program.
  void Load() {
    ResetSessionState();
    index.scriptTitles[1] = "stale";
    session.commandLine.ctlPath = "C:\\GABBY";
    ASSERT_EQ(pc.Run([this] { LoadScriptIndex(index); }), sim::SimulatedPc::kReturnedWithoutExit);
  }

  ScriptIndex index;

  // Every slot's title; slots not named are empty.
  void ExpectTitles(const std::map<int, std::string>& titles) {
    for (int slot = 1; slot <= kScriptSlots; ++slot) {
      const auto it = titles.find(slot);
      EXPECT_EQ(index.scriptTitles[slot], it == titles.end() ? "" : it->second) << "slot " << slot;
    }
  }
};

// The reader cuts a line to 40 characters and takes the title from the third one on. After a
// one-digit slot that leaves 38 characters of title. After a two-digit slot the third character is
// the separating blank, so the title starts with it and keeps 37 of its own: "10 Ten" gives "
// Ten".
TEST_F(ScriptIndexTest, WhatGabbyHelpWritesTheLegendReadsBack) {
  InstallBbs();
  const std::string longTitle = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd";  // 40 characters
  TitledScript("COSYS101.GAB", "Welcome aboard");
  TitledScript("COSYS109.GAB", longTitle);
  TitledScript("COSYS110.GAB", "Ten");
  TitledScript("COSYS112.GAB", " Weather");
  TitledScript("COSYS140.GAB", longTitle);
  ASSERT_EQ(RunHelp(), 0);

  Load();
  ExpectTitles({{1, "Welcome aboard"},
                {9, longTitle.substr(0, 38)},
                {10, " Ten"},
                {12, "  Weather"},
                {40, " " + longTitle.substr(0, 37)}});
  EXPECT_TRUE(pc.Tones().empty());
}

// The slot is read from the first two characters, so "333 Three digits" becomes slot 33 with the
// title "3 Three digits". Lines without a number, or with one outside 1 to 40, are passed over.
TEST_F(ScriptIndexTest, ReadingRules) {
  pc.WriteFile(kIndexPath,
               "7 Pizza talk\r\n"
               "12 Weather\r\n"
               "\r\n"
               "0 Zero\r\n"
               "41 Too far\r\n"
               "Words first\r\n"
               "5\r\n"
               "333 Three digits\n" +
                   ("20 " + std::string(45, 'x') + "\r\n"));
  Load();
  ExpectTitles({{7, "Pizza talk"},
                {12, " Weather"},
                {33, "3 Three digits"},
                {20, " " + std::string(37, 'x')}});
}

TEST_F(ScriptIndexTest, AMissingIndexBeepsAndShowsTheErrorOnEveryPage) {
  Load();
  const std::string path = "C:\\GABBY\\GABBY.DAT";
  const std::string error = "*** ERROR #7 GABBY.DAT not found !!!!";
  ExpectTitles({{2, path},
                {5, error},
                {12, path},
                {15, error},
                {22, path},
                {25, error},
                {32, path},
                {35, error}});
  EXPECT_EQ(pc.Tones(), (std::vector<sim::Tone>{{0, 800}, {150, 600}, {250, 0}}));

  // A long configuration path is cut to the title's width.
  ResetSessionState();
  // The directory alone has 42 characters, so the cut at 40 falls inside DOOR and the file's name
  // is not shown. Load is not used here because it would set ctlPath back to C:\GABBY.
  const std::string longDirectory = "C:\\A\\VERY\\LONG\\DIRECTORY\\FOR\\THE\\CHAT\\DOOR";
  session.commandLine.ctlPath = longDirectory;
  ASSERT_EQ(pc.Run([this] { LoadScriptIndex(index); }), sim::SimulatedPc::kReturnedWithoutExit);
  EXPECT_EQ(index.scriptTitles[32], (longDirectory + "\\GABBY.DAT").substr(0, 40));
}

}  // namespace
}  // namespace gabby::testing
