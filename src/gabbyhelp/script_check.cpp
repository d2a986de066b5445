#include "gabbyhelp/script_check.h"

#include <algorithm>
#include <array>

#include "gabbyhelp/script_index_builder.h"
#include "hostkit/clock_stamp.h"
#include "hostkit/io_errors.h"
#include "hostkit/text_file.h"
#include "platform/platform.h"
#include "screen/key_match.h"
#include "screen/text_module.h"
#include "script/script_language.h"
#include "script/script_reading.h"

namespace gabby {

namespace {

constexpr std::string_view kNameKey = "[COSYSOPNAME]";
constexpr std::string_view kDefaultReply = "DEFAULT";
constexpr std::string_view kNormalColour = "NORMAL";
// The estimate's stand-in for a first name the script types.
constexpr uint32_t kNameLetters = 6;
constexpr uint32_t kBlankExtraMs = 100;
constexpr uint32_t kDoubledLetterMs = 80;
constexpr uint32_t kFullStopMeanMs = 550;  // 0..1099 ms
constexpr int kDefaultTypeSpeed = 400;

struct KeywordDeed {
  ScriptKeyword keyword;
  const char* deed;
};
constexpr std::array<KeywordDeed, 13> kDeeds = {{
    {ScriptKeyword::kBell, "rings the caller's bell"},
    {ScriptKeyword::kCls, "clears both screens"},
    {ScriptKeyword::kEnd, "does nothing"},
    {ScriptKeyword::kQuestion, "asks the rest of the line as a question"},
    {ScriptKeyword::kReply, "compares the caller's answer"},
    {ScriptKeyword::kSysop, "types the sysop's first name"},
    {ScriptKeyword::kUser, "types the caller's first name"},
    {ScriptKeyword::kWait, "waits for the caller's answer"},
    {ScriptKeyword::kDelay, "waits"},
    {ScriptKeyword::kGoto, "jumps"},
    {ScriptKeyword::kCoSysop, "types the co-sysop's first name"},
    {ScriptKeyword::kColor, "changes the colour"},
    {ScriptKeyword::kGabName, "skips the rest of the line"},
}};

std::string Deed(ScriptKeyword keyword) {
  for (const KeywordDeed& d : kDeeds) {
    if (d.keyword == keyword) return d.deed;
  }
  return "";
}

std::string Bracketed(std::string_view word) { return "[" + std::string(word) + "]"; }

// The lines of the script as a jump reads them, with where each starts.
struct ScriptLines {
  std::vector<std::string> text;
  std::vector<std::size_t> starts;

  int LineAt(std::size_t offset) const {
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    return static_cast<int>(after - starts.begin());
  }
};

ScriptLines ReadLines(std::string_view path) {
  ScriptLines lines;
  TextFile file;
  OpenTextFile(file, path);
  Line line;
  for (;;) {
    const std::size_t start = TextFileOffset(file);
    if (!ReadTextLine(file, line)) break;
    lines.starts.push_back(start);
    lines.text.push_back(line.str());
  }
  CloseTextFile(file);
  return lines;
}

// Where a search for target from the line after afterLine lands: its line
// number, 0 when the script ends first. A jump searches from the start
// (afterLine 0).
int LandingLine(std::string_view path, std::string_view target, int afterLine) {
  TextFile file;
  OpenTextFile(file, path);
  Line line;
  for (int skipped = 0; skipped < afterLine; ++skipped) ReadTextLine(file, line);
  int linesRead = 0;
  const std::size_t p = SeekMarker(file, target, line, linesRead);
  CloseTextFile(file);
  return p == 0 ? 0 : afterLine + linesRead;
}

struct Jump {
  std::string label;
  int line = 0;
  bool inReply = false;
};
struct Label {
  std::string word;
  int line = 0;
  bool nothingElse = false;  // no keyword at all (not one acting as END)
};
// A QUESTION or WAIT and the replies after it.
struct QuestionBlock {
  int line = 0;
  int defaultLine = 0;
  int firstReplyGoingOn = 0;  // the first reply without a jump
  uint32_t longestResponse = 0;
  bool closed = false;
};

// One script read from its second line to its end, step by step, as the
// interpreter reads it.
struct Reader {
  std::string path;
  int typeSpeed = kDefaultTypeSpeed;
  TextFile file;
  ScriptLines lines;
  std::vector<std::string> roles;  // what each line is, by its keyword
  ScriptCheck check;
  std::vector<Jump> jumps;
  std::vector<Label> labels;
  std::vector<QuestionBlock> blocks;
  uint8_t prevChar = 0;
  int line = 0;  // of the step being read

  void Find(bool problem, int at, std::string text) {
    check.findings.push_back({at, problem, std::move(text)});
  }
  uint32_t MeanPause() const {
    return typeSpeed <= 0 ? 0 : static_cast<uint32_t>(typeSpeed - 1) / 2;
  }
  // TypeText: every character at the typing speed, a blank a little longer.
  void TypeText(std::string_view text) {
    for (const char c : TypedPart(text))
      check.typingMs += MeanPause() + (c == ' ' ? kBlankExtraMs : 0);
  }
  void TypeParagraph(std::string_view text) {
    TypeText("\r\n\r\n" + std::string(TypedPart(text)) + "\r\n\r\n");
  }
  void TypeScriptChar(uint8_t c) {
    check.typingMs += c == prevChar ? kDoubledLetterMs : c == '.' ? kFullStopMeanMs : MeanPause();
    if (c == ' ') check.typingMs += kBlankExtraMs;
    prevChar = c;
  }
  // Whether the line holds the [ENDQUESTION] the interpreter's search for
  // a block's end would stop at.
  bool EndsQuestionBlock(int at) const {
    return at >= 1 && at <= static_cast<int>(lines.text.size()) &&
           MarkerPosition(UpperCaseText(lines.text[static_cast<std::size_t>(at - 1)]),
                          kEndOfQuestionMarker) > 0;
  }
  QuestionBlock* OpenBlock() {
    if (blocks.empty() || blocks.back().closed) return nullptr;
    return &blocks.back();
  }
  void SetRole(const char* role) {
    if (line >= 1 && line <= static_cast<int>(roles.size())) roles[line - 1] = role;
  }

  void Run();
  void Step();
  void Keyword();
  bool Argument(ScriptKeyword keyword, KeywordArgument kind, Text<255>& argument);
  void Act(ScriptKeyword keyword, std::string_view argument, std::string_view rest);
  void Reply(std::string_view word, std::string_view response);
  void Delay(std::string_view argument);
  void Colour(std::string_view argument);
  void CheckJumps();
  void CheckBlocks();
  void CheckLabels();
  void CheckHead();
};

void Reader::Run() {
  lines = ReadLines(path);
  roles.assign(lines.text.size(), "text");
  if (!roles.empty()) roles[0] = "the first line";
  OpenTextFile(file, path);
  if (LastIoError() != 0) {
    CloseTextFile(file);
    return;
  }
  check.opened = true;
  CheckHead();
  Line first;
  ReadTextLine(file, first);  // the co-sysop's name, never interpreted
  while (!TextFileEnded(file)) Step();
  CloseTextFile(file);
  CheckJumps();
  CheckBlocks();
  CheckLabels();
  std::stable_sort(check.findings.begin(), check.findings.end(),
                   [](const ScriptFinding& a, const ScriptFinding& b) { return a.line < b.line; });
}

void Reader::CheckHead() {
  Text<36> name;
  if (lines.text.empty() || !MatchKey(lines.text[0], kNameKey, name)) {
    Find(false, 1,
         "note: the first line is never typed, and the co-sysop bears COSYSOPNAME= of GABBY.CTL; "
         "start the script with [COSYSOPNAME]name");
  }
  Text<40> title;
  for (const std::string& text : lines.text) {
    if (TakeTitleLine(text, title)) return;
  }
  Find(false, 1,
       "note: no [GABNAME] line, so the script stays out of the function-key legend; add "
       "[GABNAME]title");
}

void Reader::Step() {
  const uint8_t c = ReadStepChar(file, [] {});
  line = lines.LineAt(TextFileOffset(file) - 1);
  switch (c) {
    case '[': Keyword(); break;
    case 8: break;   // a correction
    case 11: break;  // ends the session
    case kScriptEnd: break;
    default: TypeScriptChar(c); break;
  }
}

void Reader::Keyword() {
  Text<255> word;
  prevChar = ReadKeywordText(file, word);
  const std::string shown(word.view().substr(0, word.view().find('\r')));
  if (!KeywordClosed(prevChar)) {
    Find(false, line,
         "note: [" + shown + " has no \"]\" before the line's end, so it is typed as text (" +
             shown + "); close it: " + Bracketed(shown));
    TypeText(word.view());
    return;
  }
  const std::optional<ScriptKeyword> keyword = LookUpKeyword(word.view());
  if (!keyword || *keyword == ScriptKeyword::kEnd) {
    if (!word.empty()) labels.push_back({word.str(), line, !keyword});
    const bool endOfQuestion =
        word.view() == kEndOfQuestionMarker.substr(1, kEndOfQuestionMarker.size() - 2);
    if (endOfQuestion && OpenBlock() && EndsQuestionBlock(line)) OpenBlock()->closed = true;
    return;
  }
  const std::string_view name = KeywordName(*keyword);
  if (word.view() != name) {
    Find(true, line,
         Bracketed(word.view()) + " acts as " + Bracketed(name) + " (it " + Deed(*keyword) +
             "); write " + Bracketed(name) +
             " for that, or a label that is not the start of a keyword's name");
  }
  const KeywordForm form = FormOfKeyword(*keyword);
  Text<255> argument;
  if (form.argument != KeywordArgument::kNone && !Argument(*keyword, form.argument, argument))
    return;
  Line rest;
  if (form.takesRestOfLine) ReadTextLine(file, rest);
  Act(*keyword, argument.view(), rest.view());
}

// The "[word]" after a keyword; a note when it is not there or not closed.
bool Reader::Argument(ScriptKeyword keyword, KeywordArgument kind, Text<255>& argument) {
  const std::string name = Bracketed(KeywordName(keyword));
  const uint8_t c = ReadTextChar(file);
  if (c != '[') {
    const std::string what =
        keyword == ScriptKeyword::kReply           ? "the rest of the line is typed as text"
        : kind == KeywordArgument::kBracketedShown ? "the character after it is shown"
                                                   : "the character after it is dropped";
    Find(false, line,
         "note: " + name + " has no [word] right after it, so it does nothing and " + what +
             "; write " + name + "[word], with nothing between");
    return false;
  }
  prevChar = ReadKeywordText(file, argument);
  if (KeywordClosed(prevChar)) return true;
  const std::string shown(argument.view().substr(0, argument.view().find('\r')));
  Find(false, line,
       "note: the [" + shown + " after " + name + " has no \"]\" before the line's end, so " +
           name + " does nothing; close it: " + name + Bracketed(shown));
  return false;
}

void Reader::Act(ScriptKeyword keyword, std::string_view argument, std::string_view rest) {
  switch (keyword) {
    case ScriptKeyword::kQuestion:
    case ScriptKeyword::kWait:
      if (QuestionBlock* open = OpenBlock()) open->closed = true;
      blocks.push_back({line});
      if (keyword == ScriptKeyword::kQuestion) {
        SetRole("a question");
        TypeParagraph(rest);
      }
      break;
    case ScriptKeyword::kReply: Reply(argument, rest); break;
    case ScriptKeyword::kGoto: jumps.push_back({std::string(argument), line, false}); break;
    case ScriptKeyword::kDelay: Delay(argument); break;
    case ScriptKeyword::kColor: Colour(argument); break;
    case ScriptKeyword::kSysop:
    case ScriptKeyword::kUser:
    case ScriptKeyword::kCoSysop: check.typingMs += kNameLetters * MeanPause(); break;
    case ScriptKeyword::kGabName: SetRole("the title line"); break;
    default: break;
  }
}

void Reader::Reply(std::string_view word, std::string_view response) {
  SetRole("a reply");
  QuestionBlock* block = OpenBlock();
  if (!block) {
    Find(true, line,
         "this REPLY stands outside a question block and compares the answer of an earlier "
         "question, if any; "
         "put it between a [QUESTION] and its [ENDQUESTION]");
    return;
  }
  if (block->defaultLine > 0) {
    Find(true, line,
         "this REPLY is never reached: the [REPLY][DEFAULT] of line " +
             NumberToText(block->defaultLine) +
             " answers every answer first; put the DEFAULT reply last");
  }
  if (word == kDefaultReply && block->defaultLine == 0) block->defaultLine = line;
  const ReplyContinuation next = WhereReplyGoesOn(UpperCaseText(response));
  if (next.fromStart) {
    jumps.push_back({next.marker, line, true});
  } else if (block->firstReplyGoingOn == 0) {
    block->firstReplyGoingOn = line;
  }
  block->longestResponse =
      std::max(block->longestResponse, static_cast<uint32_t>(TypedPart(response).size()));
}

void Reader::Delay(std::string_view argument) {
  const auto ms = static_cast<uint16_t>(TextToNumber(argument));
  check.typingMs += ms;
  if (ms == 0) {
    Find(false, line,
         "note: [DELAY]" + Bracketed(argument) +
             " waits nothing; write the pause in milliseconds, as in [DELAY][1500]");
    return;
  }
  // A count past 65535 or below 0 wraps round to another pause.
  const std::string_view written =
      argument.substr(std::min(argument.find_first_not_of(' '), argument.size()));
  const bool digits =
      !written.empty() && written.find_first_not_of("0123456789") == std::string_view::npos;
  uint64_t value = 0;
  for (const char c : digits ? written : std::string_view())
    value = std::min<uint64_t>(value * 10 + (c - '0'), 1u << 20);
  if (written.starts_with('-') || (digits && value != ms)) {
    Find(false, line,
         "note: [DELAY]" + Bracketed(argument) + " waits " + NumberToText(ms) +
             " ms; the longest pause is [DELAY][65535]");
  }
}

void Reader::Colour(std::string_view argument) {
  if (argument == kNormalColour) return;
  const int n = TextToNumber(argument);
  if (n >= 1 && n <= 15) return;
  Find(false, line,
       "note: [COLOR]" + Bracketed(argument) +
           " changes nothing; write a colour from [COLOR][1] to [COLOR][15], "
           "or [COLOR][NORMAL]");
}

void Reader::CheckJumps() {
  for (const Jump& jump : jumps) {
    const std::string written = jump.inReply ? "the reply's [GOTO]" + Bracketed(jump.label)
                                             : "[GOTO]" + Bracketed(jump.label);
    const int landing = LandingLine(path, jump.label, 0);
    if (landing == 0) {
      Find(true, jump.line,
           written + " finds no line holding " +
               (jump.label.empty() ? "its empty label" : jump.label) +
               ": the door ends with error 6 in front of the caller; add the label line " +
               Bracketed(jump.label.empty() ? "LABEL" : jump.label));
      continue;
    }
    int labelLine = 0;
    for (const Label& label : labels) {
      if (label.word != jump.label) continue;
      if (label.line == landing) labelLine = landing;
      if (labelLine == 0) labelLine = -label.line;
    }
    if (labelLine == landing) continue;
    const std::string where =
        labelLine < 0
            ? "not on the label " + Bracketed(jump.label) + " of line " + NumberToText(-labelLine)
            : "and no line holds the label " + Bracketed(jump.label);
    Find(true, jump.line,
         written + " lands on line " + NumberToText(landing) + " (" + roles[landing - 1] +
             "), where " + jump.label + " first stands, " + where +
             "; choose a label that stands nowhere else");
  }
}

void Reader::CheckBlocks() {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const QuestionBlock& block = blocks[i];
    if (block.longestResponse > 0) TypeParagraph(std::string(block.longestResponse, 'x'));
    if (block.firstReplyGoingOn == 0) continue;
    const int end = LandingLine(path, kEndOfQuestionMarker, block.firstReplyGoingOn);
    if (end == 0) {
      Find(true, block.line,
           "no [ENDQUESTION] follows the replies of this question: a matching reply without a "
           "[GOTO] "
           "ends the door with error 6; end the replies with [ENDQUESTION]");
      continue;
    }
    if (i + 1 < blocks.size() && blocks[i + 1].line < end) {
      Find(true, block.line,
           "the replies of this question are not followed by an [ENDQUESTION] before the next "
           "question "
           "(line " +
               NumberToText(blocks[i + 1].line) + "): a matching reply skips to line " +
               NumberToText(end) + "; end the replies with [ENDQUESTION]");
    }
  }
}

void Reader::CheckLabels() {
  for (const Label& label : labels) {
    if (!label.nothingElse) continue;
    const bool named = std::any_of(jumps.begin(), jumps.end(),
                                   [&](const Jump& j) { return j.label == label.word; });
    if (named) continue;
    Find(false, label.line,
         "note: " + Bracketed(label.word) +
             " is a label nothing jumps to and does nothing; "
             "if it is meant as a keyword, check its spelling");
  }
}

std::string Duration(uint32_t ms) {
  const uint32_t seconds = (ms + 500) / 1000;
  if (seconds < 60) return "about " + NumberToText(static_cast<int32_t>(seconds)) + " s";
  return "about " + NumberToText(static_cast<int32_t>(seconds / 60)) + " min " +
         NumberToText(static_cast<int32_t>(seconds % 60)) + " s";
}

bool IsCheckOption(std::string_view argument) {
  const std::string upper = UpperCaseText(argument);
  return upper == "--CHECK" || upper == "-K";
}

int ConfiguredTypeSpeed() {
  int16_t speed = kDefaultTypeSpeed;
  TextFile file;
  OpenTextFile(file, gabbyHelp.directory.str() + "\\Gabby.Ctl");
  Line line;
  while (ReadTextLine(file, line)) MatchNumberKey(line.view(), "TYPESPEED=", speed);
  CloseTextFile(file);
  LastIoError();
  return speed;
}

}  // namespace

std::optional<CheckRequest> ReadCheckOption(const std::vector<std::string>& arguments) {
  const auto option = std::find_if(arguments.begin(), arguments.end(), IsCheckOption);
  if (option == arguments.end()) return std::nullopt;
  CheckRequest request;
  for (auto a = option + 1; a != arguments.end(); ++a) {
    if (!a->starts_with('-')) request.files.push_back(*a);
  }
  return request;
}

ScriptCheck CheckScript(std::string_view path, int typeSpeed) {
  Reader reader;
  reader.path = path;
  reader.typeSpeed = typeSpeed;
  reader.Run();
  return reader.check;
}

bool HasProblem(const ScriptCheck& check) {
  return !check.opened || std::any_of(check.findings.begin(), check.findings.end(),
                                      [](const ScriptFinding& f) { return f.problem; });
}

std::vector<std::string> CheckReport(std::string_view name, const ScriptCheck& check) {
  const std::string prefix(name);
  if (!check.opened) return {prefix + ": cannot be opened"};
  std::vector<std::string> report;
  for (const ScriptFinding& f : check.findings) {
    report.push_back(prefix + ":" + NumberToText(f.line) + ": " + f.text);
  }
  report.push_back(prefix + ": types for " + Duration(check.typingMs) +
                   ", the caller's answers not counted");
  return report;
}

int CheckScripts(const CheckRequest& request, const std::vector<std::string>& languageScripts) {
  const int typeSpeed = ConfiguredTypeSpeed();
  Plat().console.WriteLine("");
  Plat().console.WriteLine("Checking the scripts (TYPESPEED=" + NumberToText(typeSpeed) + ")");
  // The findings go to the report, which keeps every line whole.
  std::vector<std::string>& report = Plat().reportLines;
  int problems = 0;
  const auto checkOne = [&](const std::string& name, const std::string& path) {
    const ScriptCheck check = CheckScript(path, typeSpeed);
    for (std::string& line : CheckReport(name, check)) report.push_back(std::move(line));
    if (HasProblem(check)) ++problems;
  };
  if (request.files.empty()) {
    for (const std::string& name : languageScripts)
      checkOne(name, gabbyHelp.directory.str() + "\\" + name);
  } else {
    for (const std::string& name : request.files) checkOne(name, name);
  }
  report.push_back(problems == 0
                       ? "Nothing would go wrong for a caller"
                       : NumberToText(problems) + (problems == 1 ? " script" : " scripts") +
                             " would go wrong for a caller");
  return problems == 0 ? 0 : 1;
}

}  // namespace gabby
