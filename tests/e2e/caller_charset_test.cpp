// A caller whose terminal speaks UTF-8: chosen by -E, the drop file or
// CHARSET=, converted at the line both ways while the chat, its screens and
// its log stay CP437.
#include "session/caller_charset.h"

#include <gtest/gtest.h>

#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

using keys::kScanAltX;
using keys::kScanF2;

// A framed greeting of the sysop's on F2, in CP437: box drawing, u umlaut
// and sharp s.
const std::string kFramedMacro =
    "F02 \xC9\xCD\xCD\xBB Gr\x81\xE1"
    "e \xC8\xCD\xCD\xBC";

class CallerCharsetTest : public BbsTest {
 protected:
  // The sysop breaks in and sends the framed greeting; the caller types
  // "café" in UTF-8. The chat is frozen at 5 s, both screens as they are.
  int RunFramedChat(std::vector<std::string> arguments) {
    InstallBbs({kFramedMacro});
    pc.ExtendedKey(1000, kScanF2);
    pc.Key(1100, "\r");
    pc.CallerTypes(2000, "caf\xC3\xA9\r", 50);
    pc.StopAt(5000);
    arguments.insert(arguments.begin(), "-S");
    return RunGabby(arguments);
  }
};

TEST_F(CallerCharsetTest, AUtf8CallerSeesTheGlyphsAndTypesCp437) {
  pc.CallerTerminalUtf8();
  ASSERT_EQ(RunFramedChat({"-Eutf-8"}), sim::SimulatedPc::kStopped);
  EXPECT_TRUE(pc.LineUtf8());
  EXPECT_NE(CallerRowOf("╔══╗ Grüße ╚══╝"), 0) << pc.CallerSees().Text();
  EXPECT_NE(CallerRowOf("café"), 0) << pc.CallerSees().Text();
  // Nothing went out as CP437: every byte of the upper half on the line
  // belongs to a UTF-8 sequence.
  EXPECT_EQ(pc.SentText().find("\xC9\xCD"), std::string::npos);
  // Inside, what the caller typed is CP437.
  EXPECT_NE(SysopRowOf("caf\x82"), 0) << pc.SysopText();
  EXPECT_NE(SysopRowOf("\xC9\xCD\xCD\xBB Gr\x81\xE1"
                       "e"),
            0)
      << pc.SysopText();
  EXPECT_NE(Log().find("caf\x82\r\n"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("\xC3\xA9"), std::string::npos) << Log();
}

TEST_F(CallerCharsetTest, ByDefaultTheLineCarriesCp437AsItIs) {
  ASSERT_EQ(RunFramedChat({}), sim::SimulatedPc::kStopped);
  EXPECT_FALSE(pc.LineUtf8());
  EXPECT_NE(pc.SentText().find("\xC9\xCD\xCD\xBB Gr\x81\xE1"
                               "e"),
            std::string::npos);
  EXPECT_NE(CallerRowOf("╔══╗ Grüße ╚══╝"), 0) << pc.CallerSees().Text();
}

struct CharsetOption {
  std::vector<std::string> arguments;
  std::string chosen;
};

class CharsetOptionTest : public BbsTest, public ::testing::WithParamInterface<CharsetOption> {};

TEST_P(CharsetOptionTest, TakesTheSetInAnySpelling) {
  pc.Arguments(GetParam().arguments);
  ASSERT_EQ(pc.Run([] { ParseCommandLine(); }), sim::SimulatedPc::kReturnedWithoutExit);
  EXPECT_EQ(session.commandLine.charset, GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, CharsetOptionTest,
    ::testing::Values(CharsetOption{{"-S", "-Eutf-8"}, "UTF-8"}, CharsetOption{{"-eUTF8"}, "UTF-8"},
                      CharsetOption{{"-E", "Utf_8", "-S"}, "UTF-8"},
                      CharsetOption{{"-Ecp437"}, "CP437"}, CharsetOption{{"-EIBM437"}, "CP437"},
                      CharsetOption{{"-Eus-ascii"}, "CP437"}, CharsetOption{{"-S"}, ""}));

// What each source names: -E, the drop file (already in the caller's
// record), CHARSET= of GABBY.CTL; and what is chosen.
struct CharsetSources {
  const char* option;
  const char* dropFile;
  const char* ctlKey;
  const char* chosen;
};

class CharsetPrecedenceTest : public BbsTest,
                              public ::testing::WithParamInterface<CharsetSources> {};

TEST_P(CharsetPrecedenceTest, OptionThenDropFileThenGabbyCtl) {
  const CharsetSources& c = GetParam();
  session.commandLine.charset = c.option;
  session.caller.callerCharset = c.dropFile;
  session.config.charset = c.ctlKey;
  ASSERT_EQ(pc.Run([] { TakeCallerCharset(); }), sim::SimulatedPc::kReturnedWithoutExit);
  EXPECT_EQ(session.caller.callerCharset, c.chosen);
  EXPECT_EQ(CallerSpeaksUtf8(), std::string(c.chosen) == "UTF-8");
}

INSTANTIATE_TEST_SUITE_P(Sources, CharsetPrecedenceTest,
                         ::testing::Values(CharsetSources{"CP437", "UTF-8", "utf-8", "CP437"},
                                           CharsetSources{"UTF-8", "", "cp437", "UTF-8"},
                                           CharsetSources{"", "UTF-8", "cp437", "UTF-8"},
                                           CharsetSources{"", "IBM437", "utf-8", "CP437"},
                                           CharsetSources{"", "", "utf8", "UTF-8"},
                                           CharsetSources{"", "", "", ""}));

TEST_F(CallerCharsetTest, AUtf8SetInGabbyCtlConvertsTheLine) {
  InstallBbs({"charset=UTF-8"});
  pc.ExtendedKey(2000, kScanAltX);
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_TRUE(pc.LineUtf8());
}

// An unknown set is refused before the line is touched, naming where it
// was given.
struct UnknownCharset {
  std::vector<std::string> arguments;
  std::string ctlLine;
  std::string said;
};

class UnknownCharsetTest : public BbsTest, public ::testing::WithParamInterface<UnknownCharset> {};

TEST_P(UnknownCharsetTest, EndsWithAClearMessage) {
  InstallBbs({GetParam().ctlLine});
  EXPECT_EQ(RunGabby(GetParam().arguments), 1);
  EXPECT_NE(pc.SysopText().find(GetParam().said), std::string::npos) << pc.SysopText();
  EXPECT_TRUE(pc.FossilCalls().empty());
  EXPECT_TRUE(pc.Sent().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sources, UnknownCharsetTest,
    ::testing::Values(
        UnknownCharset{{"-S", "-Eklingon"}, "", "unknown character set \"klingon\" (-E)"},
        UnknownCharset{{"-S", "-E"}, "", "unknown character set \"\" (-E)"},
        UnknownCharset{{"-S"}, "CHARSET=ebcdic", "\"ebcdic\" (CHARSET= in GABBY.CTL)"}));

}  // namespace
}  // namespace gabby::testing
