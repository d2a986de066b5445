// The built gabbyhelp program, run as a process on a real directory: Linux
// file names in any case, Linux paths in GABBY and PRMPATH=, the exit code
// the sysop's batch file sees and GABBY.DAT as it lands on the disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/host_files_writer.h"

extern char** environ;

namespace gabby::testing {
namespace {

namespace fs = std::filesystem;

struct ProcessResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

class GabbyHelpProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gabbyhelp-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The user files' directory must fit a 64-character parameter text.
    ASSERT_LT(pattern.size(), 56u) << "TMPDIR is too long for this test";
    fs::create_directories(dir_ / "bbs");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(tools::WriteBytesToFile((dir_ / name).string(), bytes)) << name;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // GABBY.CTL names the parameter file by its Linux path, and the parameter
  // file names the directory of USER.DAT the same way.
  void InstallBbs(uint8_t sysopLanguage) {
    Write("gabby.ctl", "PRMPATH=" + (dir_ / "bbs" / "opus.prm").string() + "\r\n");
    tools::ParameterFileSpec parameters;
    parameters.strings[5] = (dir_ / "bbs").string() + "/";
    Write("bbs/opus.prm", tools::BuildParameterFile(parameters));
    tools::UserSpec sysop;
    sysop.name = "Sam Sysop";
    sysop.language = sysopLanguage;
    // A Linux path is taken as it stands, so the user file's name is the
    // BBS's own upper-case one.
    Write("bbs/USER.DAT", tools::BuildUserFile({sysop}));
  }

  // Runs the program with GABBY set to the directory, no console, standard
  // input from /dev/null.
  ProcessResult RunHelp(const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view variable = *entry;
      if (variable.starts_with("GABBY")) continue;  // GABBY, GABBY_CONSOLE, GABBY_DRIVE_...
      environment.emplace_back(variable);
    }
    environment.push_back("GABBY=" + (gabby_.empty() ? dir_.string() : gabby_));
    environment.push_back("GABBY_CONSOLE=none");
    environment.insert(environment.end(), extraEnvironment_.begin(), extraEnvironment_.end());

    std::vector<std::string> argv = {GABBYHELP_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argvPointers;
    for (std::string& a : argv) argvPointers.push_back(a.data());
    argvPointers.push_back(nullptr);
    std::vector<char*> envPointers;
    for (std::string& e : environment) envPointers.push_back(e.data());
    envPointers.push_back(nullptr);

    ProcessResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
      ADD_FAILURE() << "pipe failed";
      return result;
    }
    const pid_t child = fork();
    if (child == 0) {
      const int devNull = open("/dev/null", O_RDONLY);
      dup2(devNull, STDIN_FILENO);
      dup2(pipeFds[1], STDOUT_FILENO);
      dup2(pipeFds[1], STDERR_FILENO);
      close(pipeFds[0]);
      close(pipeFds[1]);
      if (chdir(dir_.c_str()) != 0) _exit(126);
      const rlimit limit{fileSizeLimit_, fileSizeLimit_};
      setrlimit(RLIMIT_FSIZE, &limit);
      execve(argvPointers[0], argvPointers.data(), envPointers.data());
      _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    for (;;) {
      const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
      if (got > 0) {
        result.output.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        break;
      }
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
  }

  // GABBY's value when not the directory itself, and further variables.
  std::string gabby_;
  std::vector<std::string> extraEnvironment_;
  fs::path dir_;
  // The largest file the program may write, as `ulimit -f` sets it.
  rlim_t fileSizeLimit_ = RLIM_INFINITY;
};

TEST_F(GabbyHelpProcessTest, BuildsTheIndexFromScriptsOnTheDisk) {
  InstallBbs(1);
  Write("cosys101.gab", "Robo Op\r\n[gabname]Welcome aboard\r\nHello!\r\n");
  Write("COSYS112.GAB", "Robo Op\r\n[GABNAME] Weather\r\n");
  Write("Cosys140.Gab", "Robo Op\n[GABNAME]Last of the Alt keys\n");
  Write("COSYS201.GAB", "Robo Op\r\n[GABNAME]Another language\r\n");

  const ProcessResult run = RunHelp();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Read("GABBY.DAT"), "1 Welcome aboard\r\n12  Weather\r\n40 Last of the Alt keys\r\n");
  for (const char* text : {"GabbyHelp Version 1.22", "Sam Sysop", "cosys101.gab  Welcome aboard",
                           "Cosys140.Gab  Last of the Alt keys"}) {
    EXPECT_NE(run.output.find(text), std::string::npos) << text << " in:\n" << run.output;
  }
  EXPECT_EQ(run.output.find("Another language"), std::string::npos) << run.output;
}

TEST_F(GabbyHelpProcessTest, TheExitCodesOfItsFailures) {
  // No GABBY.CTL.
  EXPECT_EQ(RunHelp().exitCode, 3);

  // No script of the language.
  InstallBbs(2);
  Write("COSYS101.GAB", "Robo Op\r\n[GABNAME]English\r\n");
  EXPECT_EQ(RunHelp().exitCode, 18);
  EXPECT_FALSE(fs::exists(dir_ / "GABBY.DAT"));

  // -L picks the language; a matching directory cannot be read.
  fs::create_directories(dir_ / "COSYS199.GAB");
  EXPECT_EQ(RunHelp({"-l1"}).exitCode, 5);
  EXPECT_FALSE(fs::exists(dir_ / "GABBY.DAT"));
}

TEST_F(GabbyHelpProcessTest, AFileSizeLimitFailsTheWriteAndLeavesTheOldIndexWhole) {
  InstallBbs(1);
  Write("COSYS101.GAB", "Robo Op\r\n[GABNAME]Welcome aboard, the title of the first script\r\n");
  Write("GABBY.DAT", "3 Old index\r\n");
  fileSizeLimit_ = 16;
  const ProcessResult run = RunHelp();
  EXPECT_EQ(run.exitCode, 101) << run.output;
  EXPECT_NE(run.output.find("Runtime error 101: file write failed."), std::string::npos)
      << run.output;
  EXPECT_EQ(Read("GABBY.DAT"), "3 Old index\r\n");

  // Without the limit the new index takes the old one's place.
  fileSizeLimit_ = RLIM_INFINITY;
  EXPECT_EQ(RunHelp().exitCode, 0);
  EXPECT_EQ(Read("GABBY.DAT"), "1 Welcome aboard, the title of the first s\r\n");
}

}  // namespace
}  // namespace gabby::testing

namespace gabby::testing {
namespace {

// The demo system's own scripts, as make_demo_system lays them out, pass the
// check; a flawed one beside them fails it, and GABBY.DAT is written anyway.
TEST_F(GabbyHelpProcessTest, TheCheckPassesTheDemoScriptsAndFailsAFlawedOne) {
  const std::string command = std::string(MAKE_DEMO_BINARY) + " '" + dir_.string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  gabby_ = "C:\\GABBY";
  extraEnvironment_ = {"GABBY_DRIVE_C=" + dir_.string()};
  ProcessResult run = RunHelp({"--check"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(
      run.output.find("Checking the scripts (TYPESPEED=400)\n"
                      "COSYS101.GAB: types for about 1 min 15 s, the caller's answers not counted\n"
                      "COSYS102.GAB: types for about 49 s, the caller's answers not counted\n"
                      "Nothing would go wrong for a caller\n"),
      std::string::npos)
      << run.output;

  Write("GABBY/COSYS103.GAB", "[COSYSOPNAME]Robo\r\n[GABNAME]Broken\r\n[GOTO][NOWHERE]\r\n");
  fs::remove(dir_ / "GABBY" / "GABBY.DAT");
  run = RunHelp({"-k"});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("COSYS103.GAB:3: [GOTO][NOWHERE] finds no line holding NOWHERE"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("1 script would go wrong for a caller"), std::string::npos)
      << run.output;
  EXPECT_EQ(Read("GABBY/GABBY.DAT"),
            "1 Greeting and a short chat\r\n2 The sysop is on the phone\r\n3 Broken\r\n");
}

}  // namespace
}  // namespace gabby::testing
