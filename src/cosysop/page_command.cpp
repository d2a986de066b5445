/*
 * Splits the configured page command into arguments, hands it the details of the page as
 * environment variables and starts it beside the page. A start that fails leaves a note in the log
 * and an error report, and the page carries on.
 */
#include "cosysop/page_command.h"

#include "chat/chat_log.h"
#include "hostkit/io_errors.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "session/session_state.h"
#include "session/sysop_console.h"

namespace gabby {

namespace {

std::vector<std::string> PageEnvironment(const PageRun& page) {
  return {
      "GABBY_CALLER=" + Cp437ToPlainUtf8(session.caller.callerName.view()),
      "GABBY_NODE=" + SessionNode(),
      "GABBY_SYSOP=" + Cp437ToPlainUtf8(session.host.sysopName.view()),
      "GABBY_SCHEDULE=" + Cp437ToPlainUtf8(page.hourEntry.view()),
      "GABBY_ATTACH=" + Plat().AttachCommand(),
  };
}

}  // namespace

// inWord is kept apart from the text in word so that "" still yields an empty argument: send "a b"
// "" gives three words. A quote may open in mid-word, and an unclosed one runs to the end of the
// value.
std::vector<std::string> SplitCommandWords(std::string_view value) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : value) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

void StartPageCommand(const PageRun& page) {
  SideProgram program;
  program.arguments = SplitCommandWords(session.config.pageCommand.view());
  if (program.arguments.empty()) return;
  program.environment = PageEnvironment(page);
  program.outputPath = session.commandLine.ctlPath.str() + "\\PAGECMD.LOG";
  // Seconds become milliseconds: 30 gives 30000.
  program.limitMs = static_cast<uint32_t>(session.config.pageCommandSeconds) * 1000;
  const std::string failure = Plat().StartSideProgram(program);
  if (failure.empty()) return;
  const std::string note = "GABBY: the page command did not start: " + failure;
  WriteLogNote(note);
  Plat().ReportError(note);
}

}  // namespace gabby
