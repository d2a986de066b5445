// The sysop's console from anywhere: a door started by a daemon, with no
// terminal at all and the caller on its standard streams, runs its console
// in a tmux session of its own that the sysop attaches to; the page command
// that tells a sysop elsewhere. Every tmux server here is the test's own
// (its own socket); nothing touches a server the developer runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "live/live_support.h"
#include "support/bbs_files.h"
#include "tools/host_files_writer.h"

namespace gabby::live {
namespace {

// A directory every user may pass through, for a console socket that other
// users are to reach (or be refused at).
class OpenDirectory {
 public:
  OpenDirectory() {
    char tmpl[] = "/tmp/gabby-console-XXXXXX";
    dir_ = mkdtemp(tmpl);
    chmod(dir_.c_str(), 0755);
  }
  ~OpenDirectory() { std::filesystem::remove_all(dir_); }
  const std::string& Path() const { return dir_; }

 private:
  std::string dir_;
};

// A door as a BBS daemon starts it: its own session (no controlling
// terminal), the three standard streams one end of a socket whose other end
// is the caller, the console in tmux.
class HeadlessDoor {
 public:
  HeadlessDoor(const DemoSystem& demo, const std::string& consoleSocket,
               const std::vector<std::string>& options)
      : socket_(consoleSocket) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    std::vector<std::string> env = {"GABBY_DRIVE_C=" + demo.Dir(),
                                    "GABBY=C:\\GABBY",
                                    "GABBY_LINE=stdio",
                                    "GABBY_CONSOLE=tmux",
                                    "GABBY_CONSOLE_SOCKET=" + consoleSocket,
                                    std::string("PATH=") + std::getenv("PATH")};
    std::vector<std::string> args = {GABBY_BINARY};
    args.insert(args.end(), options.begin(), options.end());
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      for (int fd = 0; fd <= 2; ++fd) dup2(pair[1], fd);
      std::vector<char*> argv, envp;
      for (std::string& a : args) argv.push_back(a.data());
      for (std::string& e : env) envp.push_back(e.data());
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(pair[1]);
    caller_ = pair[0];
    fcntl(caller_, F_SETFL, O_NONBLOCK);
  }
  ~HeadlessDoor() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (caller_ >= 0) close(caller_);
    Shell(Tmux() + " kill-server 2>/dev/null");
  }

  pid_t Pid() const { return pid_; }
  std::string Tmux() const { return "tmux -S " + Quote(socket_); }
  bool ConsoleExists(const std::string& session = "gabby-node1") const {
    return Shell(Tmux() + " has-session -t =" + session + " 2>/dev/null && echo yes") == "yes\n";
  }
  std::string Console() const {
    return Shell(Tmux() + " capture-pane -p -t =gabby-node1: 2>/dev/null");
  }
  bool ConsoleShows(const std::string& text) const {
    return WaitUntil([&] { return Console().find(text) != std::string::npos; });
  }
  // What the caller received so far.
  const std::string& Received() {
    char buffer[4096];
    ssize_t n;
    while ((n = read(caller_, buffer, sizeof buffer)) > 0) received_.append(buffer, n);
    return received_;
  }
  bool CallerSees(const std::string& text) {
    return WaitUntil([&] { return Received().find(text) != std::string::npos; });
  }
  void CallerTypes(const std::string& text) const {
    [[maybe_unused]] ssize_t n = write(caller_, text.data(), text.size());
  }
  // The door's exit status once it ended, -1 while it runs.
  int Exited() {
    WaitUntil([&] {
      int status = 0;
      if (status_ < 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      return status_ >= 0;
    });
    return status_;
  }

 private:
  std::string socket_;
  pid_t pid_ = -1;
  int caller_ = -1;
  int status_ = -1;
  std::string received_;
};

class AttachableConsole : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(demo.Made()); }
  void AddToConfiguration(const std::string& lines) {
    std::ofstream(demo.Dir() + "/GABBY/GABBY.CTL", std::ios::app) << lines;
  }
  std::string ConsoleSocket() const { return sockets.Path() + "/console"; }
  std::string Attach() const {
    return "GABBY_CONSOLE_SOCKET=" + Quote(ConsoleSocket()) + " " + GABBY_BINARY + " --attach";
  }

  DemoSystem demo;
  OpenDirectory sockets;
  Tmux tmux;
};

TEST_F(AttachableConsole, TheSysopAttachesAnswersThePageAndChats) {
  HeadlessDoor door(demo, ConsoleSocket(), {"-u"});
  ASSERT_TRUE(WaitUntil([&] { return door.ConsoleExists(); })) << door.Received();
  EXPECT_EQ(Shell(door.Tmux() + " display -p -t =gabby-node1: '#{window_width}x#{window_height}'"),
            "80x25\n");

  tmux.Start("sysop", Attach(), demo.StatusFile());
  ASSERT_TRUE(tmux.WaitFor("sysop", "wishes to talk to")) << tmux.Capture("sysop");
  EXPECT_TRUE(door.CallerSees("Yell!")) << door.Received();
  tmux.Keys("sysop", "Space");
  ASSERT_TRUE(tmux.WaitFor("sysop", "Chatmode")) << tmux.Capture("sysop");
  door.CallerTypes("hello from the caller\r");
  EXPECT_TRUE(tmux.WaitFor("sysop", "hello from the caller")) << tmux.Capture("sysop");
  tmux.Type("sysop", "hello from the sysop");
  EXPECT_TRUE(door.CallerSees("hello from the sysop")) << door.Received();

  tmux.Keys("sysop", "M-x");
  EXPECT_EQ(door.Exited(), 0);
  EXPECT_TRUE(WaitUntil([&] { return !door.ConsoleExists(); }));
  EXPECT_TRUE(WaitUntil([&] { return demo.ExitStatus() >= 0; })) << "the attached client ended";
}

TEST_F(AttachableConsole, TheListNamesEachNodeAndWhatItDoes) {
  HeadlessDoor door(demo, ConsoleSocket(), {"-u"});
  ASSERT_TRUE(WaitUntil([&] { return door.ConsoleExists(); }));
  ASSERT_TRUE(door.ConsoleShows("wishes to talk to"));
  const std::string list = Shell(Attach() + " --list");
  EXPECT_NE(list.find("gabby-node1"), std::string::npos) << list;
  EXPECT_NE(list.find("John Smith"), std::string::npos) << list;
  EXPECT_NE(list.find("paging"), std::string::npos) << list;
  EXPECT_NE(Shell(Attach() + " 7 2>&1").find("no console of node 7"), std::string::npos);
}

TEST_F(AttachableConsole, EachNodeHasAConsoleOfItsOwn) {
  DemoSystem second;
  ASSERT_TRUE(second.Made());
  tools::ParameterFileSpec node2;
  node2.taskNumber = 2;
  node2.strings[5] = "C:\\BBS\\";
  node2.strings[16] = "Demo Sysop";
  ASSERT_TRUE(
      tools::WriteBytesToFile(second.Dir() + "/BBS/OPUS.PRM", tools::BuildParameterFile(node2)));
  std::filesystem::copy_file(second.Dir() + "/BBS/LASTUS01.DAT",
                             second.Dir() + "/BBS/LASTUS02.DAT");
  HeadlessDoor one(demo, ConsoleSocket(), {"-s"});
  HeadlessDoor two(second, ConsoleSocket(), {"-u"});
  ASSERT_TRUE(WaitUntil(
      [&] { return one.ConsoleExists("gabby-node1") && two.ConsoleExists("gabby-node2"); }));
  ASSERT_TRUE(WaitUntil([&] {
    const std::string list = Shell(Attach() + " --list");
    return list.find("chatting") != std::string::npos && list.find("paging") != std::string::npos;
  })) << Shell(Attach() + " --list");
  // With two running, the one to attach to must be named.
  EXPECT_NE(Shell(Attach() + " 2>&1; echo status=$?").find("status=2"), std::string::npos);
  tmux.Start("node2", Attach() + " node2", demo.StatusFile());
  EXPECT_TRUE(tmux.WaitFor("node2", "wishes to talk to")) << tmux.Capture("node2");
  Shell(one.Tmux() + " send-keys -t =gabby-node1: M-x");
  EXPECT_EQ(one.Exited(), 0);
  EXPECT_TRUE(two.ConsoleExists("gabby-node2")) << "the other node's console stays";
}

// A second door on a node whose console a live door holds: its console is
// a session of its own, and its attach command reaches that one, not the
// first door's.
TEST_F(AttachableConsole, ASecondDoorOnTheNodeIsAttachedByItsOwnName) {
  DemoSystem second;
  ASSERT_TRUE(second.Made());
  std::ofstream(second.Dir() + "/GABBY/GABBY.CTL", std::ios::app) << "PAGECOMMAND=/usr/bin/env\r\n";
  HeadlessDoor one(demo, ConsoleSocket(), {"-s"});
  ASSERT_TRUE(WaitUntil([&] { return one.ConsoleExists(); }));
  ASSERT_TRUE(one.ConsoleShows("Chatmode"));
  HeadlessDoor two(second, ConsoleSocket(), {"-u"});
  const std::string own = "gabby-node1-" + std::to_string(two.Pid());
  ASSERT_TRUE(WaitUntil([&] { return two.ConsoleExists(own); }));
  std::string attach;
  ASSERT_TRUE(WaitUntil([&] {
    const std::string output = ReadText(second.Dir() + "/GABBY/PAGECMD.LOG");
    const std::size_t at = output.find("GABBY_ATTACH=");
    if (at == std::string::npos || output.find('\n', at) == std::string::npos) return false;
    attach = output.substr(at + 13, output.find('\n', at) - at - 13);
    return true;
  }));
  EXPECT_TRUE(attach.ends_with(" --attach " + own)) << attach;

  tmux.Start("second", attach, demo.StatusFile());
  EXPECT_TRUE(tmux.WaitFor("second", "wishes to talk to")) << tmux.Capture("second");
  // The node alone, the command the first door handed out, still reaches
  // the first door. Both attaches run inside another tmux (the test's).
  tmux.Start("first", Attach() + " 1", demo.StatusFile());
  EXPECT_TRUE(tmux.WaitFor("first", "Chatmode")) << tmux.Capture("first");
  // Each in its own terminal: the second attach moved no other client.
  EXPECT_TRUE(tmux.Shows("second", "wishes to talk to")) << tmux.Capture("second");
}

// GABBY.CTL asks for the console in tmux: a door with a terminal moves its
// console there and says so on the terminal it leaves.
TEST_F(AttachableConsole, TheConfigurationAsksForIt) {
  AddToConfiguration("CONSOLE=TMUX\r\n");
  tmux.Start("local",
             demo.Environment("null") + " GABBY_CONSOLE_SOCKET=" + Quote(ConsoleSocket()) + " " +
                 GABBY_BINARY + " -s -t",
             demo.StatusFile());
  ASSERT_TRUE(tmux.WaitFor("local", "the console is in tmux")) << tmux.Capture("local");
  const std::string console = "tmux -S " + Quote(ConsoleSocket());
  EXPECT_NE(Shell(console + " capture-pane -p -t =gabby-node1:").find("Chatmode"),
            std::string::npos);
  Shell(console + " send-keys -t =gabby-node1: M-x");
  EXPECT_TRUE(WaitUntil([&] { return demo.ExitStatus() >= 0; }));
  EXPECT_EQ(demo.ExitStatus(), 0);
  EXPECT_EQ(Shell(console + " has-session -t =gabby-node1 2>/dev/null; echo $?"), "1\n");
}

// tmux's own access control: the door's user, and those GABBY.CTL names.
TEST_F(AttachableConsole, OnlyTheUsersNamedGetIn) {
  if (geteuid() != 0) GTEST_SKIP() << "making test users takes root";
  if (Shell("command -v useradd runuser").empty()) GTEST_SKIP() << "no useradd or runuser";
  const std::string named = "gabbyin" + std::to_string(getpid());
  const std::string other = "gabbyout" + std::to_string(getpid());
  for (const std::string& user : {named, other}) {
    ASSERT_EQ(Shell("useradd -M -N -s /usr/sbin/nologin " + user + " 2>&1 && echo made"), "made\n");
  }
  struct RemoveUsers {
    std::vector<std::string> users;
    ~RemoveUsers() {
      for (const std::string& user : users) Shell("userdel " + user + " 2>/dev/null");
    }
  } removeUsers{{named, other}};
  AddToConfiguration("CONSOLEUSERS=" + named + "\r\n");

  HeadlessDoor door(demo, ConsoleSocket(), {"-u"});
  ASSERT_TRUE(WaitUntil([&] { return door.ConsoleExists(); }));
  ASSERT_TRUE(door.ConsoleShows("wishes to talk to"));
  // The socket itself open to all: what refuses is tmux.
  chmod(ConsoleSocket().c_str(), 0777);
  auto asUser = [&](const std::string& user, const std::string& command) {
    return Shell("runuser -u " + user + " -- " + command + " 2>&1");
  };
  const std::string tmuxCommand = "tmux -S " + Quote(ConsoleSocket());
  EXPECT_NE(asUser(named, tmuxCommand + " list-sessions").find("gabby-node1"), std::string::npos);
  const std::string refused = asUser(other, tmuxCommand + " list-sessions");
  EXPECT_EQ(refused.find("gabby-node1"), std::string::npos) << refused;
  EXPECT_NE(refused.find("access not allowed"), std::string::npos) << refused;

  // An attach from a real terminal is refused the same way.
  tmux.Start("other", "runuser -u " + other + " -- " + tmuxCommand + " attach -t =gabby-node1",
             demo.StatusFile());
  EXPECT_TRUE(tmux.WaitFor("other", "access not allowed")) << tmux.Capture("other");
  EXPECT_EQ(Shell(door.Tmux() + " list-clients"), "");
}

// Names that tmux would take for flags or for the end of its command are
// let in as nobody and said.
TEST_F(AttachableConsole, NamesThatAreNoUserNamesAreRefused) {
  AddToConfiguration("CONSOLEUSERS=-r nobody;kill-server\r\n");
  HeadlessDoor door(demo, ConsoleSocket(), {"-s"});
  ASSERT_TRUE(WaitUntil([&] { return door.ConsoleExists(); }));
  // The log, opened as the chat starts, tells why nobody else gets in.
  ASSERT_TRUE(door.ConsoleShows("Chatmode")) << door.Console();
  EXPECT_TRUE(WaitUntil([&] {
    return demo.Log().find("not a user name: -r; not a user name: nobody;kill-server") !=
           std::string::npos;
  })) << demo.Log();
  EXPECT_EQ(Shell(door.Tmux() + " server-access -l"), "");
  Shell(door.Tmux() + " send-keys -t =gabby-node1: M-x");
  EXPECT_EQ(door.Exited(), 0);
}

// Nothing is left behind when the door is told to go, the line hangs up or
// the door dies.
class ConsoleAfterTheEnd : public ::testing::TestWithParam<int> {};

TEST_P(ConsoleAfterTheEnd, NoSessionIsLeft) {
  DemoSystem demo;
  ASSERT_TRUE(demo.Made());
  OpenDirectory sockets;
  HeadlessDoor door(demo, sockets.Path() + "/console", {"-s"});
  ASSERT_TRUE(WaitUntil([&] { return door.ConsoleExists(); }));
  ASSERT_TRUE(door.ConsoleShows("Chatmode"));
  kill(door.Pid(), GetParam());
  EXPECT_GE(door.Exited(), 0);
  EXPECT_TRUE(WaitUntil([&] { return !door.ConsoleExists(); })) << door.Console();
}

INSTANTIATE_TEST_SUITE_P(Signals, ConsoleAfterTheEnd,
                         ::testing::Values(SIGTERM, SIGHUP, SIGKILL, SIGSEGV),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The page command, as a sysop's configuration names it.
class PageCommand : public AttachableConsole {
 protected:
  // A yell the sysop answers at the console once the page is on, then ends.
  void AnsweredPage(HeadlessDoor& door) {
    ASSERT_TRUE(WaitUntil([&] { return door.ConsoleExists(); }));
    ASSERT_TRUE(door.ConsoleShows("wishes to talk to"));
    ASSERT_TRUE(door.CallerSees("Yell!"));
    Shell(door.Tmux() + " send-keys -t =gabby-node1: Space");
    ASSERT_TRUE(door.ConsoleShows("Chatmode")) << door.Console();
    Shell(door.Tmux() + " send-keys -t =gabby-node1: M-x");
    EXPECT_EQ(door.Exited(), 0);
  }
  std::string Output() const { return ReadText(demo.Dir() + "/GABBY/PAGECMD.LOG"); }
};

TEST_F(PageCommand, RunsOnceWithThePageInItsEnvironmentAndTheCallerAsPlainText) {
  tools::UserSpec caller = testing::DefaultCaller();
  caller.name = "$(reboot); \"x";
  ASSERT_TRUE(tools::WriteBytesToFile(demo.Dir() + "/BBS/LASTUS01.DAT",
                                      tools::BuildLastUserRecord(caller)));
  AddToConfiguration("PAGECOMMAND=/usr/bin/env\r\n");
  HeadlessDoor door(demo, ConsoleSocket(), {"-u"});
  AnsweredPage(door);
  const std::string output = Output();
  EXPECT_NE(output.find("GABBY_CALLER=$(reboot); \"x\n"), std::string::npos) << output;
  EXPECT_NE(output.find("GABBY_NODE=1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("GABBY_ATTACH=GABBY_CONSOLE_SOCKET=" + ConsoleSocket()), std::string::npos)
      << output;
  std::size_t runs = 0;
  for (std::size_t at = output.find("GABBY_CALLER="); at != std::string::npos;
       at = output.find("GABBY_CALLER=", at + 1)) {
    ++runs;
  }
  EXPECT_EQ(runs, 1u);
}

TEST_F(PageCommand, OneThatHangsIsEndedAndThePageGoesOn) {
  const std::string pidFile = demo.Dir() + "/hanging.pid";
  AddToConfiguration("PAGETIMEOUT=1\r\nPAGECOMMAND=/bin/sh -c \"echo $$ > " + pidFile +
                     "; exec sleep 600\"\r\n");
  HeadlessDoor door(demo, ConsoleSocket(), {"-u"});
  ASSERT_TRUE(WaitUntil([&] { return !ReadText(pidFile).empty(); }));
  const std::string proc = "/proc/" + std::to_string(std::atoi(ReadText(pidFile).c_str()));
  EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(proc); })) << "still runs";
  AnsweredPage(door);
}

// An output file that is a named pipe nobody reads is not waited on: the
// command runs with its output dropped and the page goes on.
TEST_F(PageCommand, OneWhoseOutputIsANamedPipeStillRuns) {
  const std::string marker = demo.Dir() + "/ran";
  ASSERT_EQ(mkfifo((demo.Dir() + "/GABBY/PAGECMD.LOG").c_str(), 0600), 0);
  AddToConfiguration("PAGECOMMAND=/usr/bin/touch " + marker + "\r\n");
  HeadlessDoor door(demo, ConsoleSocket(), {"-u"});
  AnsweredPage(door);
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); }));
}

TEST_F(PageCommand, AMissingOneIsInTheLogAndThePageGoesOn) {
  AddToConfiguration("PAGECOMMAND=/no/such/notifier --now\r\n");
  HeadlessDoor door(demo, ConsoleSocket(), {"-u"});
  AnsweredPage(door);
  EXPECT_NE(demo.Log().find("*** GABBY: the page command did not start: /no/such/notifier: No "
                            "such file or directory ***"),
            std::string::npos)
      << demo.Log();
}

}  // namespace
}  // namespace gabby::live
