// The check of the co-sysop's scripts: each script read beforehand by the
// interpreter's own rules (script/), so that what would go wrong in front of
// a caller shows at the sysop's prompt instead:
//
//   COSYS101.GAB:12: [GOTO][PIZZA] lands on line 4 (a question), ...
//   COSYS101.GAB: types for about 48 s, the caller's answers not counted
//
// A finding that would end the door or lose the caller's answer is a
// problem and makes the check fail; a note only points at something odd.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gabby {

// --check or -K (any case) on the command line, and the files named after
// it (arguments that are no options); no files means every script of the
// language.
struct CheckRequest {
  std::vector<std::string> files;
};
std::optional<CheckRequest> ReadCheckOption(const std::vector<std::string>& arguments);

struct ScriptFinding {
  int line = 0;
  bool problem = false;  // false: a note
  std::string text;      // what happens and what to write instead
};

struct ScriptCheck {
  std::vector<ScriptFinding> findings;  // in line order
  // How long the co-sysop types the script, read from top to bottom: its
  // text and pauses, each question's longest reply; the caller's answers
  // are not counted.
  uint32_t typingMs = 0;
  bool opened = false;
};

// The typing speed the estimate assumes: TYPESPEED= of GABBY.CTL.
ScriptCheck CheckScript(std::string_view path, int typeSpeed);

// The lines the check prints for one script (findings as NAME:LINE: text,
// then the typing time), and whether it found a problem.
std::vector<std::string> CheckReport(std::string_view name, const ScriptCheck& check);
bool HasProblem(const ScriptCheck& check);

// The check as gabbyhelp runs it after the listing: the named files (paths
// as given) or the scripts of the language found in the configuration
// directory. Prints the report and returns the exit code: 1 when a script
// has a problem, else 0.
int CheckScripts(const CheckRequest& request, const std::vector<std::string>& languageScripts);

}  // namespace gabby
