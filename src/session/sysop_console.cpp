#include "session/sysop_console.h"

#include <string>

#include "hostkit/host_parameters.h"
#include "platform/platform.h"
#include "screen/text_module.h"
#include "session/session_state.h"

namespace gabby {

namespace {

// The users of CONSOLEUSERS=, separated by blanks or commas.
std::vector<std::string> AllowedUsers(std::string_view list) {
  std::vector<std::string> users;
  std::string user;
  for (char c : std::string(list) + ' ') {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!user.empty()) users.push_back(user);
      user.clear();
    } else {
      user += c;
    }
  }
  return users;
}

}  // namespace

std::string SessionNode() {
  // A drop file names the node itself; the old BBS's node is its task.
  if (!session.host.dropFilePath.empty() && session.host.dropFile.node > 0) {
    return std::to_string(session.host.dropFile.node);
  }
  return NumberToText(TaskNumber(session.host.hostParameters));
}

void OfferSysopConsole() {
  AttachableConsole console;
  console.node = SessionNode();
  console.caller = session.caller.callerName.str();
  console.activity = session.commandLine.sysopInitiated ? "chatting" : "paging";
  console.allowedUsers = AllowedUsers(session.config.consoleUsers.view());
  console.wanted = session.config.consoleInTmux;
  Plat().OfferAttachableConsole(console);
}

}  // namespace gabby
