// A recording made by a real telnet session, played back by asciinema.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "live/live_support.h"

namespace gabby::live {
namespace {

// Holds a chat between a telnet pane and the sysop's pane with recording switched on, then plays
// the one file it left in a third pane and looks for both typed lines there. Each message is typed
// only after the panes have shown that the step before it worked. Without asciinema on the PATH
// the test is skipped.
bool HaveAsciinema() { return Shell("command -v asciinema 2>/dev/null").find('/') == 0; }

TEST(RecordingLive, AsciinemaPlaysTheChatOfATelnetSession) {
  if (!HaveAsciinema()) {
    GTEST_SKIP() << "asciinema is not installed (scripts/install-deps installs it)";
  }
  DemoSystem demo;
  ASSERT_TRUE(demo.Made());
  const std::string recordings = demo.Dir() + "/recordings";
  std::filesystem::create_directories(recordings);
  Shell("echo " + Quote("RECORD=" + recordings) + " >> " + Quote(demo.Dir() + "/GABBY/GABBY.CTL"));

  // Declared after demo, so it is destroyed first: the tmux server is gone before the directory
  // its programs use is removed.
  Tmux tmux;
  const int port = FreePort();
  StartSysop(tmux, demo, "listen:" + std::to_string(port));
  ASSERT_TRUE(tmux.WaitFor("sysop", "Waiting for a caller")) << tmux.Capture("sysop");
  StartTelnetCaller(tmux, demo, port);
  ASSERT_TRUE(tmux.WaitFor("caller", "Chatmode starts")) << tmux.Capture("caller");
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");
  tmux.Type("caller", "recorded hello");
  tmux.Keys("caller", "Enter");
  ASSERT_TRUE(tmux.WaitFor("sysop", "recorded hello")) << tmux.Capture("sysop");
  tmux.Type("sysop", "recorded answer");
  tmux.Keys("sysop", "Enter");
  ASSERT_TRUE(tmux.WaitFor("caller", "recorded answer")) << tmux.Capture("caller");
  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(WaitUntil([&] { return demo.ExitStatus() >= 0; })) << tmux.Capture("sysop");
  ASSERT_EQ(demo.ExitStatus(), 0);

  std::vector<std::filesystem::path> casts;
  for (const auto& entry : std::filesystem::directory_iterator(recordings))
    casts.push_back(entry.path());
  // directory_iterator gives no fixed order; with exactly one entry, casts[0] can only be this
  // session's file.
  ASSERT_EQ(casts.size(), 1u);
  const std::string name = casts[0].filename().string();
  EXPECT_NE(name.find("_node"), std::string::npos) << name;
  EXPECT_EQ(casts[0].extension(), ".cast");
  struct stat st {};
  ASSERT_EQ(stat(casts[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A status file of its own: the demo's already holds the chat's 0 and would end the wait at
  // once.
  const std::string played = demo.Dir() + "/play-status";
  tmux.Start("player",
             "asciinema play --speed 100 --idle-time-limit 0.1 " + Quote(casts[0].string()),
             played);
  // The redirection creates the file before echo fills it, so the wait is for content and not for
  // existence.
  ASSERT_TRUE(WaitUntil([&] { return !ReadText(played).empty(); })) << tmux.Capture("player");
  EXPECT_EQ(std::atoi(ReadText(played).c_str()), 0) << tmux.Capture("player");
  const std::string screen = tmux.Capture("player");
  EXPECT_NE(screen.find("recorded hello"), std::string::npos) << screen;
  EXPECT_NE(screen.find("recorded answer"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Chatmode Ends"), std::string::npos) << screen;
}

}  // namespace
}  // namespace gabby::live
