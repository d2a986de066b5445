// Whole sessions whose caller comes from a BBS's drop file: no parameter
// file, no last-user file, only GABBY.CTL and the drop file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/cp437.h"
#include "support/bbs_fixture.h"
#include "support/drop_file_fixtures.h"

namespace gabby::testing {
namespace {

using keys::kScanAltU;
using keys::kScanAltX;

// Each session is set out beforehand: InstallDoor writes GABBY.CTL, PutDropFile the drop file, and
// the keys and the stop are put on the machine's clock. RunGabby then plays it to its end, so
// whatever a test wants to happen must be planned before that call; the screens, the log and the
// session are checked afterwards.
class DropFileSessionTest : public BbsTest {
 protected:
  static constexpr const char* kNodeDir = "C:\\NODE1\\";

  // GABBY.CTL without PRMPATH; no host files at all.
  void InstallDoor(const std::vector<std::string>& ctl = {}) {
    std::vector<std::string> lines = {"USERCOL=11", "SYSCOL=14"};
    lines.insert(lines.end(), ctl.begin(), ctl.end());
    pc.WriteFile(kCtlPath, DosText(lines));
  }

  // The DOS path comes back so that a test hands -D, DROPFILE or the environment the same string
  // the file was written under.
  std::string PutDropFile(const std::string& name, const std::string& content) {
    const std::string path = kNodeDir + name;
    pc.WriteFile(path, content);
    return path;
  }
};

class PackageSessionTest : public DropFileSessionTest,
                           public ::testing::WithParamInterface<PackageDropFile> {};

// What is expected comes from file.expected alone, so a new package needs a new entry in
// PackageDropFiles and no change here.
TEST_P(PackageSessionTest, TheCallerOfTheDropFileChats) {
  const PackageDropFile& file = GetParam();
  InstallDoor();
  const std::string path = PutDropFile(file.fileName, file.content);
  // A drop file that names UTF-8 says the caller's terminal reads it.
  if (file.expected.charset == "UTF-8") pc.CallerTerminalUtf8();
  pc.CallerTypes(1000, "Hello sysop\r", 20);
  pc.ExtendedKey(2000, kScanAltU);
  // The stop freezes the session with the chat and the panel still on the screens. RunGabby then
  // returns kStopped, not an exit code of the program.
  pc.StopAt(3000);
  ASSERT_EQ(RunGabby({"-S", "-D" + path}), sim::SimulatedPc::kStopped) << pc.SysopText();

  // The screens and the log have room for 36 characters of the name. The cut comes before
  // Cp437ToUtf8, while a character is still one byte; afterwards it could split one.
  const std::string name = std::string(DropCallerName(file.expected)).substr(0, 36);
  // InstallDoor writes no SYSOPNAME here, so a drop file without a sysop leaves the plain "Sysop".
  const std::string sysop = file.expected.sysopName.empty() ? "Sysop" : file.expected.sysopName;
  // The caller's terminal shows the CP437 name as UTF-8.
  EXPECT_NE(CallerRowOf(" User : " + Cp437ToUtf8(name)), 0);
  EXPECT_NE(CallerRowOf(" SysOp: " + sysop), 0);
  EXPECT_NE(SysopRowOf("User     : " + name), 0) << pc.SysopText();
  EXPECT_NE(Log().find("*** Chat Starts: 22 Dec 26 14:30:05 *** with: " + name), std::string::npos)
      << Log();
  EXPECT_NE(CallerRowOf("Hello sysop"), 0);
  EXPECT_NE(SysopRowOf("Hello sysop"), 0);
  // The panel of Alt-U shows what the drop file gave.
  EXPECT_NE(SysopRowOf("Level    : " + file.expected.security), 0) << pc.SysopText();
  EXPECT_NE(SysopRowOf("Min. left: " + std::to_string(file.expected.minutesLeft)), 0);
  // Both sides are bools, so this checks two things: a caller with ANSI gets escape sequences, and
  // one without gets not a single escape byte.
  EXPECT_EQ(pc.SentText().find('\x1b') != std::string::npos, file.expected.ansi);
  EXPECT_EQ(session.caller.callerScreenWidth, file.expected.columns);
  EXPECT_EQ(session.caller.callerScreenLength, file.expected.rows);
  EXPECT_EQ(session.caller.callerCharset.str(), file.expected.charset);
  // Its node names the sysop's console.
  if (file.expected.node > 0) {
    EXPECT_EQ(pc.OfferedConsole().node, std::to_string(file.expected.node));
  }
  // The line the drop file names goes to the machine.
  ASSERT_TRUE(pc.LineDropped().has_value());
  // Only a socket with a handle of 0 or more is passed on as a descriptor. Other kinds of line,
  // and a socket with a negative handle, must give -1, though LineDropped still holds a value.
  const bool socket = file.expected.comm == DropComm::kSocket && file.expected.commHandle >= 0;
  EXPECT_EQ(pc.LineDropped()->socketFd, socket ? file.expected.commHandle : -1);
  // Telnet is off unless GABBY.CTL has DROPSOCKET=telnet, which InstallDoor did not write here.
  EXPECT_FALSE(pc.LineDropped()->telnet);
}

// gtest wants test names that are unique and free of spaces and punctuation, so the name of each
// package has to be so too.
INSTANTIATE_TEST_SUITE_P(Packages, PackageSessionTest, ::testing::ValuesIn(PackageDropFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropFileSessionTest, TheCallersWidthFromTheDropFileWraps) {
  InstallDoor();
  const std::string path = PutDropFile(
      "CHAIN.TXT", Joined({"1", "BOB", "Bob Smith", "", "", "", "", "", "40", "20"}, "\n"));
  pc.CallerTypes(1000, "The quick brown fox jumps over the lazy dog again", 20);
  pc.StopAt(5000);
  ASSERT_EQ(RunGabby({"-s", "-d", path}), sim::SimulatedPc::kStopped);
  const int row = CallerRowOf("The quick");
  ASSERT_NE(row, 0);
  // The ninth line of CHAIN.TXT gives 40 columns. The text up to "lazy" takes 39, so "dog" no
  // longer fits and moves down whole.
  EXPECT_EQ(pc.CallerSees().Row(row), "The quick brown fox jumps over the lazy");
  EXPECT_EQ(pc.CallerSees().Row(row + 1), "dog again");
}

TEST_F(DropFileSessionTest, TheCommandLineOutranksTheKeyWhichOutranksTheEnvironment) {
  const std::string cmd = PutDropFile("DOOR32.SYS", "0\n0\n\n\n\nFrom Command\n");
  const std::string key = PutDropFile("DORINFO1.DEF", "B\nS\nS\nCOM1\n\n0\nFrom\nKey\n");
  const std::string env = PutDropFile("BBSDEV.DRP", "1.0\nstdio\n\nFrom Environment\n");
  // The variable stays set for all three rounds. The first round has all three sources, the second
  // lacks the command line, the third has the environment alone, so each name shows which source
  // won.
  pc.SetEnv("BBSDEV_DRP", env);
  for (const auto& [args, ctl, name] :
       std::vector<std::tuple<std::vector<std::string>, std::string, std::string>>{
           {{"-S", "-D" + cmd}, "DROPFILE=" + key, "From Command"},
           {{"-S"}, "DROPFILE=" + key, "From Key"},
           {{"-S"}, "", "From Environment"}}) {
    // GABBY.CTL is written anew each round; otherwise the DROPFILE key of the second would still
    // win in the third.
    InstallDoor({ctl});
    // The clock runs on from one session to the next, so the key is timed from Now() and not from
    // a fixed moment.
    pc.ExtendedKey(pc.Now() + 1000, kScanAltX);
    EXPECT_EQ(RunGabby(args), 0) << pc.SysopText();
    EXPECT_EQ(session.caller.callerName.str(), name);
  }
}

TEST_F(DropFileSessionTest, TheSysopsNameComesFromTheKeyWhenTheDropFileHasNone) {
  InstallDoor({"SYSOPNAME=Sam Sysop", "DROPSOCKET=telnet"});
  const std::string path = PutDropFile("door32.sys", "2\n6\n\n\n\nBob\n");
  pc.StopAt(2000);
  ASSERT_EQ(RunGabby({"-S", "-D" + path}), sim::SimulatedPc::kStopped);
  EXPECT_NE(CallerRowOf(" SysOp: Sam Sysop"), 0);
  EXPECT_EQ(session.host.sysopFirstName.str(), "Sam");
  ASSERT_TRUE(pc.LineDropped().has_value());
  // The first line, 2, makes the line a socket and the second, 6, is its handle.
  EXPECT_EQ(pc.LineDropped()->socketFd, 6);
  EXPECT_TRUE(pc.LineDropped()->telnet);
}

struct HandBackCase {
  const char* name;
  const char* fileName;
  std::string content;
  std::string ctl;
  const char* sysop;
};

class CoSysopHandBackTest : public DropFileSessionTest,
                            public ::testing::WithParamInterface<HandBackCase> {};

// F1 during the page calls a co-sysop that has no script: it hands back at
// once, GABBY.CTL is read again, and the chat is the sysop's under the name
// it had at the start.
TEST_P(CoSysopHandBackTest, TheSysopKeepsTheNameOfTheStart) {
  const HandBackCase& c = GetParam();
  InstallDoor({c.ctl});
  const std::string path = PutDropFile(c.fileName, c.content);
  pc.ExtendedKey(1500, keys::kScanF1);
  pc.StopAt(8000);
  // These sessions run with -U and not -S, because F1 has to arrive while the sysop is being
  // paged.
  ASSERT_EQ(RunGabby({"-U", "-D" + path}), sim::SimulatedPc::kStopped) << pc.SysopText();
  EXPECT_NE(CallerRowOf(std::string(" SysOp: ") + c.sysop), 0) << pc.SysopText();
  EXPECT_EQ(session.host.sysopName.str(), c.sysop);
}

// FromTheDropFile is the hard case: the GABBY.CTL read again has no SYSOPNAME, so the name must
// outlast that reading. FromTheKey finds its name there a second time, and NoneGiven must stay
// with "Sysop".
INSTANTIATE_TEST_SUITE_P(
    Names, CoSysopHandBackTest,
    ::testing::Values(HandBackCase{"FromTheDropFile", "DOOR.SYS",
                                   [] {
                                     DoorSysFields f;
                                     f.sysop = "Ada Lovelace";
                                     return Joined(DoorSysLines(f), "\r\n");
                                   }(),
                                   "", "Ada Lovelace"},
                      HandBackCase{"FromTheKey", "DOOR32.SYS", "0\n0\n\n\n\nBob\n",
                                   "SYSOPNAME=Sam Sysop", "Sam Sysop"},
                      HandBackCase{"NoneGiven", "DOOR32.SYS", "0\n0\n\n\n\nBob\n", "", "Sysop"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DropFileSessionTest, WithoutADropFileTheHostFilesStillTell) {
  InstallBbs();
  pc.ExtendedKey(1000, kScanAltX);
  EXPECT_EQ(RunGabby({"-S"}), 0);
  EXPECT_EQ(session.caller.callerName.str(), "JOHN SMITH");
  // With neither -D nor DROPFILE nor BBSDEV_DRP there is no drop file, so no line may be handed to
  // the machine.
  EXPECT_FALSE(pc.LineDropped().has_value());
}

// The name in another case is looked for only when the named one does not
// exist: a directory of the name is no reason to read another file.
TEST_F(DropFileSessionTest, ANameThatCannotBeOpenedIsNotLookedForInAnotherCase) {
  InstallDoor();
  PutDropFile("DOOR32.SYS", "0\n0\n\n\n\nBob\n");
  const std::string directory = pc.PathOf("C:\\NODE1");
  // The directory door32.sys stands beside the readable file DOOR32.SYS. Were the other case tried
  // after the failed open, the session would start with Bob instead of ending with 2. Both names
  // can exist only where the file system tells case apart.
  ASSERT_EQ(mkdir((directory + "/door32.sys").c_str(), 0755), 0);
  const std::string path = directory + "/door32.sys";
  EXPECT_EQ(RunGabby({"-S", "-D" + path}), 2);
  std::string shown = pc.SysopText();
  std::erase(shown, '\n');
  EXPECT_NE(shown.find(path + " cannot be read (access denied) ***"), std::string::npos) << shown;
  // Only the DOS path finds the file in another case.
  pc.ExtendedKey(pc.Now() + 1000, kScanAltX);
  // Nothing is spelled Door32.Sys, so now the search in another case does run, and it has to
  // settle on the file and not on the directory.
  EXPECT_EQ(RunGabby({"-S", "-D" + directory + "/Door32.Sys"}), 0) << pc.SysopText();
  EXPECT_EQ(session.caller.callerName.str(), "Bob");
}

// A missing file and an empty one give different messages, hence the flag beside the content. The
// message is what follows the path on the error line.
struct BadDropFile {
  const char* name;
  const char* fileName;
  std::string content;  // "" with missing: no file at all
  bool missing;
  const char* message;
};

class BadDropFileTest : public DropFileSessionTest,
                        public ::testing::WithParamInterface<BadDropFile> {};

TEST_P(BadDropFileTest, EndsWithOneLineNamingTheFileAndTheLine) {
  const BadDropFile& c = GetParam();
  InstallDoor();
  const std::string path = std::string(kNodeDir) + c.fileName;
  if (!c.missing) pc.WriteFile(path, c.content);
  EXPECT_EQ(RunGabby({"-S", "-D" + path}), 2);
  // One line, which a long path wraps on the 80 columns of the console.
  std::string shown = pc.SysopText();
  std::erase(shown, '\n');
  // Messages that do not end in "***" are matched only as far as they go; what the program adds
  // after them is left open.
  EXPECT_NE(shown.find("*** ERROR #2: drop file " + path + c.message), std::string::npos) << shown;
  // Nothing started on the line.
  EXPECT_TRUE(pc.FossilCalls().empty());
  EXPECT_TRUE(pc.Sent().empty());
  EXPECT_FALSE(pc.LineDropped().has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadDropFileTest,
    ::testing::Values(BadDropFile{"Missing", "DOOR32.SYS", "", true, " not found ***"},
                      BadDropFile{"Empty", "DOOR32.SYS", "", false, " is empty ***"},
                      BadDropFile{"Binary", "DOOR.SYS",
                                  std::string("COM1:\r\n\x7f"
                                              "ELF\x02\x01",
                                              13),
                                  false, ", line 2 holds binary data"},
                      BadDropFile{"CutBeforeTheName", "DOOR.SYS", "COM1:\r\n2400\r\n8\r\n", false,
                                  ", line 10 (the caller's name) is missing ***"},
                      BadDropFile{"NoNumber", "DOOR32.SYS", "2\nfive\n\n\n\nBob\n", false,
                                  ", line 2 should hold a number"},
                      BadDropFile{"UnknownName", "DROP.TXT", "Bob\n", false,
                                  " has an unknown name"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gabby::testing
