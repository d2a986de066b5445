// A caller on a UTF-8 terminal: the stock telnet client in a tmux pane, and
// gabby -eutf-8 on a listening line, with the sysop in another pane.
#include <gtest/gtest.h>

#include <fstream>

#include "live/live_support.h"

namespace gabby::live {
namespace {

TEST(Utf8CallerLive, SeesCp437GlyphsAsUnicodeAndTypesAccentsTheSysopReadsAsCp437) {
  DemoSystem demo;
  ASSERT_TRUE(demo.Made());
  // The sysop's framed greeting on F2, as GABBY.CTL holds it: CP437.
  {
    std::ofstream ctl(demo.Dir() + "/GABBY/GABBY.CTL", std::ios::app | std::ios::binary);
    ctl << "F02 \xC9\xCD\xCD\xBB Gr\x81\xE1"
           "e \xC8\xCD\xCD\xBC\r\n";
  }
  Tmux tmux;
  const int port = FreePort();
  tmux.Start(
      "sysop",
      demo.Environment("listen:" + std::to_string(port)) + " " + GABBY_BINARY + " -s -Eutf-8",
      demo.StatusFile());
  ASSERT_TRUE(tmux.WaitFor("sysop", "Waiting for a caller")) << tmux.Capture("sysop");
  StartTelnetCaller(tmux, demo, port, "LANG=C.UTF-8 LC_ALL=C.UTF-8 ");
  ASSERT_TRUE(tmux.WaitFor("caller", "Chatmode starts")) << tmux.Capture("caller");
  ASSERT_TRUE(tmux.WaitFor("sysop", "S)toryBox")) << tmux.Capture("sysop");

  tmux.Keys("sysop", "F2");
  tmux.Keys("sysop", "Enter");
  EXPECT_TRUE(tmux.WaitFor("caller", "╔══╗ Grüße ╚══╝")) << tmux.Capture("caller");

  tmux.Type("caller", "café");
  tmux.Keys("caller", "Enter");
  ASSERT_TRUE(tmux.WaitFor("sysop", "café")) << tmux.Capture("sysop");
  // The caller's own line comes back to it as UTF-8 too.
  EXPECT_TRUE(tmux.WaitFor("caller", "café")) << tmux.Capture("caller");

  // The caller's panel on the sysop's screen keeps its CP437 glyph.
  tmux.Keys("sysop", "M-u");
  EXPECT_TRUE(tmux.WaitFor("sysop", "Modem nº")) << tmux.Capture("sysop");

  tmux.Keys("sysop", "M-x");
  ASSERT_TRUE(WaitUntil([&] { return demo.ExitStatus() >= 0; })) << tmux.Capture("sysop");
  EXPECT_EQ(demo.ExitStatus(), 0);
  EXPECT_TRUE(tmux.WaitFor("caller", "Chatmode Ends")) << tmux.Capture("caller");
  const std::string log = demo.Log();
  EXPECT_NE(log.find("caf\x82"), std::string::npos) << log;
  EXPECT_EQ(log.find("caf\xC3\xA9"), std::string::npos) << log;
}

}  // namespace
}  // namespace gabby::live
