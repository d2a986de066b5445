#include "apps/gabby_attach.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "platform/linux/tmux_console.h"
#include "platform/linux/tmux_server.h"

namespace gabby {

namespace {

struct RunningConsole {
  std::string session;
  std::string node;
  std::string caller;
  std::string since;
  std::string activity;
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  return fields;
}

std::string Since(const std::string& epoch) {
  const std::time_t t = std::atoll(epoch.c_str());
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// The consoles on the server; false, with tmux's words in error, when the
// server cannot be asked (none runs, or it lets this user in no more).
bool ListConsoles(const TmuxServer& server, std::vector<RunningConsole>& consoles,
                  std::string& error) {
  const std::string format = std::string("#{session_name}\t#{") + TmuxConsole::kNodeOption +
                             "}\t#{" + TmuxConsole::kCallerOption + "}\t#{session_created}\t#{" +
                             TmuxConsole::kActivityOption + "}";
  std::string listing;
  if (server.Run({"list-sessions", "-F", format}, &listing, &error) != 0) return false;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() < 5 || f[1].empty() || f[0].rfind(kConsoleSessionPrefix, 0) != 0) continue;
    consoles.push_back({f[0], f[1], f[2], Since(f[3]), f[4]});
  }
  return true;
}

void PrintConsoles(const std::vector<RunningConsole>& consoles) {
  std::printf("%-20s %-6s %-30s %-16s %s\n", "CONSOLE", "NODE", "CALLER", "SINCE", "DOING");
  for (const RunningConsole& c : consoles) {
    std::printf("%-20s %-6s %-30s %-16s %s\n", c.session.c_str(), c.node.c_str(), c.caller.c_str(),
                c.since.c_str(), c.activity.c_str());
  }
}

bool NamesNode(const RunningConsole& console, const std::string& wanted) {
  return wanted == console.node || wanted == "node" + console.node;
}

// Run from inside a tmux session of the console's own server: $TMUX names
// that server's socket. Inside another server (the sysop's own tmux), a
// switch would move whichever client that server picks, another sysop's
// perhaps, so the console is attached in this terminal instead.
bool InsideServer(const TmuxServer& server) {
  const char* inside = std::getenv("TMUX");
  if (inside == nullptr) return false;
  const std::string insideSocket = std::string(inside).substr(0, std::string(inside).find(','));
  std::string socket;
  if (server.Run({"display-message", "-p", "#{socket_path}"}, &socket) != 0) return false;
  while (!socket.empty() && socket.back() == '\n') socket.pop_back();
  return !socket.empty() && socket == insideSocket;
}

int Attach(const TmuxServer& server, const RunningConsole& console) {
  std::printf("GABBY node %s: Ctrl-b d detaches and leaves the door running.\n",
              console.node.c_str());
  std::fflush(stdout);
  const std::string target = "=" + console.session;
  // From inside a session of the same server the client switches instead.
  if (InsideServer(server) && server.Run({"switch-client", "-t", target}) == 0) return 0;
  unsetenv("TMUX");
  server.Exec({"attach-session", "-t", target});
  std::perror("gabby --attach: tmux");
  return 1;
}

}  // namespace

int AttachToConsole(const std::vector<std::string>& arguments) {
  const TmuxServer server = TmuxServer::FromEnvironment();
  std::vector<RunningConsole> consoles;
  std::string error;
  if (!ListConsoles(server, consoles, error)) {
    if (error.find("no server running") != std::string::npos ||
        error.find("No such file") != std::string::npos ||
        error.find("error connecting") != std::string::npos) {
      error.clear();
    }
    std::fprintf(stderr, "gabby --attach: no GABBY console is running%s%s\n",
                 error.empty() ? "" : ": ", error.c_str());
    return 1;
  }
  const std::string wanted = arguments.empty() ? std::string() : arguments[0];
  if (wanted == "--list" || wanted == "-l") {
    PrintConsoles(consoles);
    return 0;
  }
  if (consoles.empty()) {
    std::fprintf(stderr, "gabby --attach: no GABBY console is running\n");
    return 1;
  }
  if (wanted.empty()) {
    if (consoles.size() == 1) return Attach(server, consoles[0]);
    PrintConsoles(consoles);
    std::fprintf(stderr, "gabby --attach: name the node to attach to: gabby --attach NODE\n");
    return 2;
  }
  // A session's own name is one console. So is the node's own session:
  // the node alone is the attach command its door handed out, and it
  // still reaches that door when a second one comes on the node. A node
  // may otherwise have several (second doors whose first has gone), and
  // then which one is the sysop's to say.
  for (const RunningConsole& console : consoles) {
    if (wanted == console.session) return Attach(server, console);
  }
  for (const RunningConsole& console : consoles) {
    if (NamesNode(console, wanted) && console.session == ConsoleSessionName(console.node)) {
      return Attach(server, console);
    }
  }
  std::vector<RunningConsole> named;
  for (const RunningConsole& console : consoles) {
    if (NamesNode(console, wanted)) named.push_back(console);
  }
  if (named.size() == 1) return Attach(server, named[0]);
  if (named.size() > 1) {
    PrintConsoles(named);
    std::fprintf(stderr,
                 "gabby --attach: node %s has %zu consoles: gabby --attach CONSOLE names one\n",
                 wanted.c_str(), named.size());
    return 2;
  }
  PrintConsoles(consoles);
  std::fprintf(stderr, "gabby --attach: no console of node %s\n", wanted.c_str());
  return 1;
}

}  // namespace gabby
