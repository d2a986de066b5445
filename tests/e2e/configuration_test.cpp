// GABBY.CTL: every key, macro and substitution lines, colours, and where the
// file is found.
#include <gtest/gtest.h>

#include "session/configuration.h"
#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

// Each test writes a control file, runs ReadConfiguration on the simulated PC and then checks what
// the run left in the global session.
class ConfigurationTest : public BbsTest {
 protected:
  // Reads a configuration of these lines (after PRMPATH); true when it ended
  // normally.
  void Read(const std::vector<std::string>& lines) {
    InstallBbs(lines);
    // A fatal assertion leaves only this helper, so after a failed run the calling test still goes
    // on to its own checks. Reading must return to its caller; a run that ends through a program
    // exit fails here.
    ASSERT_EQ(pc.Run([] { ReadConfiguration(); }), sim::SimulatedPc::kReturnedWithoutExit);
  }
};

TEST_F(ConfigurationTest, AFileWithOnlyTheParameterPathGivesTheDefaults) {
  Read({});
  EXPECT_EQ(session.config.hangUpCommand, "ATH0");
  EXPECT_EQ(session.config.typeSpeed, 400);
  EXPECT_EQ(session.config.userColour, 4);
  EXPECT_EQ(session.config.sysopColour, 2);
  EXPECT_TRUE(session.config.logEnabled);
  EXPECT_EQ(session.config.substCount, 0);
  // Slot 1 is left out because it is reserved for the caller's first name and starts empty. An
  // unset slot from 2 up holds 32 blanks, not an empty string.
  for (int slot = 2; slot <= kMacroSlots; ++slot)
    EXPECT_EQ(session.config.macroTexts[slot], std::string(32, ' '));
  EXPECT_EQ(session.host.sysopName, "Sam Sysop");
  EXPECT_EQ(session.host.sysopFirstName, "Sam");
  EXPECT_EQ(session.host.carrierMask, 0x80);
  EXPECT_EQ(session.host.lastUserFile, "C:\\BBS\\LASTUS01.DAT");
  EXPECT_EQ(session.config.menuKeyColour, 12);
}

TEST_F(ConfigurationTest, EveryKeyTakesItsValueInAnyCase) {
  // The last HANGUP line would win over ATZ if its leading blank were skipped, so the check of
  // hangUpCommand covers that line as well.
  Read({"hangup=ATZ  ", "StoryBox=C:\\STORY.TXT", "COSYSOPNAME=Robo Op", "disturbline=Wait!",
        "USERCOL=11", "syscol=14", "TYPESPEED=250", "comment lines are ignored", "",
        " HANGUP=leading blank is no key"});
  EXPECT_EQ(session.config.hangUpCommand, "ATZ  ");  // the value exactly as written
  EXPECT_EQ(session.config.storyBoxPath, "C:\\STORY.TXT");
  EXPECT_EQ(session.config.coSysopName, "Robo Op");
  EXPECT_EQ(session.config.disturbLine, "Wait!");
  EXPECT_EQ(session.config.userColour, 11);
  EXPECT_EQ(session.config.sysopColour, 14);
  EXPECT_EQ(session.config.typeSpeed, 250);
}

TEST_F(ConfigurationTest, RepeatedKeysTheLastWinsAndLongValuesAreCut) {
  // The hang-up command keeps 20 of its 30 characters and the co-sysop's name 36 of its 40.
  Read({"HANGUP=ATH0", "HANGUP=" + std::string(30, 'X'), "COSYSOPNAME=" + std::string(40, 'N')});
  EXPECT_EQ(session.config.hangUpCommand, std::string(20, 'X'));
  EXPECT_EQ(session.config.coSysopName, std::string(36, 'N'));
}

TEST_F(ConfigurationTest, LogOffSwitchesTheLogOffWhereverItStands) {
  // The word counts as a prefix in any case, whatever follows it.
  for (const char* line : {"LOGOFF", "logoff please", "LOGOFFX"}) {
    Read({"HANGUP=ATZ", line});
    EXPECT_FALSE(session.config.logEnabled) << line;
  }
  // One letter short is no match. The log being on again also shows that the switched-off state of
  // the loop's last read does not carry over.
  Read({"LOGOF"});
  EXPECT_TRUE(session.config.logEnabled);
}

TEST_F(ConfigurationTest, ColoursAndNumbers) {
  struct Case {
    std::string line;
    int userColour;
  } cases[] = {{"USERCOL=12", 12}, {"USERCOL=16", 4}, {"USERCOL=abc", 4}, {"USERCOL=12 ", 4},
               {"USERCOL=0", 4},   {"USERCOL=$F", 15}, {"USERCOL=+1", 1},  {"USERCOL=", 4}};
  // A refused value leaves the default colour 4: 16 is out of range, 0 is not accepted, and a
  // trailing blank spoils the number. $F is read as hexadecimal 15. TYPESPEED below has no such
  // fallback, so a malformed value replaces its default of 400.
  for (const Case& c : cases) {
    Read({c.line});
    EXPECT_EQ(session.config.userColour, c.userColour) << c.line;
  }
  Read({"TYPESPEED=fast"});
  EXPECT_EQ(session.config.typeSpeed, 0);  // a malformed number counts as 0
}

TEST_F(ConfigurationTest, MacroLines) {
  // The two characters after the F form the slot number, the next one is the separator, and the
  // text follows. "F 3 three" thus gives slot 3. In "F2 x" the number would be "2 ", which is
  // malformed, so slot 2 keeps "Second" from the earlier line. F01 and F21 change nothing, and a
  // text is cut to 45 characters.
  Read({"F05 Hello", "f02xSecond", "F 3 three", "F+4 four", "F01 never", "F21 never",
        "F6  six", "F7", "F20 " + std::string(50, 'm'), "FOO bar", "F2 x"});
  EXPECT_EQ(session.config.macroTexts[5], "Hello");
  EXPECT_EQ(session.config.macroTexts[2], "Second");  // the separator may be any character
  EXPECT_EQ(session.config.macroTexts[3], "three");
  EXPECT_EQ(session.config.macroTexts[4], "four");
  EXPECT_EQ(session.config.macroTexts[6], std::string(32, ' '));  // "6 " is no number
  EXPECT_EQ(session.config.macroTexts[20], std::string(45, 'm'));
  EXPECT_EQ(session.config.macroTexts[21], std::string(32, ' '));
  EXPECT_EQ(session.config.macroTexts[1], "");  // the caller's first name goes here, never a line
}

TEST_F(ConfigurationTest, SubstitutionLines) {
  Read({"\"BRB\" \"be right back\"", "\"btw\" \"@by the way\"", "\"tnx\"x\" (thanks)\"",
        "\"nothing", "\"w\" no quote", "\"\"q\" \"\"quoted\""});
  // All six lines count, even those without a closing quote or a replacement; these get an empty
  // replacement. Pairs are numbered from 1.
  ASSERT_EQ(session.config.substCount, 6);
  EXPECT_EQ(session.config.substWords[1], "BRB");
  EXPECT_EQ(session.config.substReplacements[1], "be right back");
  EXPECT_EQ(session.config.substWords[2], "BTW");  // words are upper-cased
  EXPECT_EQ(session.config.substReplacements[2], "@by the way");
  EXPECT_EQ(session.config.substWords[3], "TNX");  // one character skipped, whatever it is
  EXPECT_EQ(session.config.substReplacements[3], " (thanks)");
  EXPECT_EQ(session.config.substWords[4], "NOTHING");
  EXPECT_EQ(session.config.substReplacements[4], "");
  EXPECT_EQ(session.config.substWords[5], "W");
  EXPECT_EQ(session.config.substReplacements[5], "");
  EXPECT_EQ(session.config.substWords[6], "\"Q");  // the second character belongs to the word
  EXPECT_EQ(session.config.substReplacements[6], "\"quoted");
}

TEST_F(ConfigurationTest, TheTableHoldsFiftyPairsAndKeepsThem) {
  std::vector<std::string> lines;
  // Pairs 51 and 52 are dropped; slot 50 must still hold W50 and not a later pair.
  for (int i = 1; i <= 52; ++i) lines.push_back("\"W" + std::to_string(i) + "\" \"r\"");
  Read(lines);
  EXPECT_EQ(session.config.substCount, 50);
  EXPECT_EQ(session.config.substWords[50], "W50");
}

TEST_F(ConfigurationTest, TwoParameterPathsTheSecondIsUsed) {
  tools::ParameterFileSpec other = DefaultParameters();
  other.strings[16] = "Other Sysop";
  other.taskNumber = 3;
  pc.WriteFile("C:\\BBS\\OTHER.PRM", tools::BuildParameterFile(other));
  // InstallBbs has already put a PRMPATH line first, so this one is the second. Both the sysop's
  // name and the task number in the last-user file name must come from the other file.
  Read({"PRMPATH=C:\\BBS\\OTHER.PRM"});
  EXPECT_EQ(session.host.sysopName, "Other Sysop");
  EXPECT_EQ(session.host.lastUserFile, "C:\\BBS\\LASTUS03.DAT");
}

TEST_F(ConfigurationTest, LastUserFileNames) {
  // The task number is padded to two digits, so 0 gives 00, and takes a third digit from 100 on.
  EXPECT_EQ(LastUserFileName("C:\\BBS\\", 0), "C:\\BBS\\LASTUS00.DAT");
  EXPECT_EQ(LastUserFileName("C:\\BBS\\", 9), "C:\\BBS\\LASTUS09.DAT");
  EXPECT_EQ(LastUserFileName("C:\\BBS\\", 12), "C:\\BBS\\LASTUS12.DAT");
  // Never cut to another node's name (task 100 is not task 10).
  EXPECT_EQ(LastUserFileName("C:\\BBS\\", 100), "C:\\BBS\\LASTUS100.DAT");
  EXPECT_EQ(LastUserFileName("C:\\BBS\\", 255), "C:\\BBS\\LASTUS255.DAT");
}

TEST_F(ConfigurationTest, WithoutGabbyVariableTheFileIsInTheRootDirectory) {
  InstallBbs();
  // The copy keeps its PRMPATH line, through which the sysop's name is found.
  pc.WriteFile("\\GABBY.CTL", pc.ReadFile(kCtlPath));
  pc.SetEnv("GABBY", "");
  EXPECT_EQ(pc.Run([] { ReadConfiguration(); }), sim::SimulatedPc::kReturnedWithoutExit);
  EXPECT_EQ(session.host.sysopName, "Sam Sysop");
}

TEST_F(ConfigurationTest, ColourSequencesFollowTheCallersAnsi) {
  Read({"USERCOL=6", "SYSCOL=10"});
  EXPECT_EQ(session.config.userColourSeq, "");  // the caller's record is not read yet
  // Setting the flag alone changes no sequence; they have to be built again afterwards. Both
  // colours come out as white, 37, and only the intensity differs: 0 for plain, 1 for bold.
  session.caller.callerAnsi = true;
  BuildColourSequences();
  EXPECT_EQ(session.config.userColourSeq, "\x1b[0;37m");   // brown shows plain white
  EXPECT_EQ(session.config.sysopColourSeq, "\x1b[1;37m");  // light green shows bright white
  EXPECT_EQ(session.config.normalColourSeq, "\x1b[0;37;40m");
}

TEST_F(ConfigurationTest, MonochromeDisplayHasBlackHotLetters) {
  // Mode 7 is the PC's monochrome text mode. It is set before the run, in which the module
  // start-ups come ahead of the reading, and the hot letters get 0 instead of the usual 12.
  pc.VideoMode(7);
  InstallBbs();
  pc.Run([] {
    RunModuleStartUps();
    ReadConfiguration();
  });
  EXPECT_EQ(session.config.menuKeyColour, 0);
}

}  // namespace
}  // namespace gabby::testing
