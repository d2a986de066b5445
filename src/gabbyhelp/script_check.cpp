/*
 * Reads co-sysop scripts without typing them and reports what would go wrong, with an estimate of
 * the typing time. A Reader takes one script step by step through the reading functions the
 * interpreter uses, while a second handle on the same file tells which line each step stands on.
 * The steps collect jumps, labels and question blocks; these are judged after the last step,
 * because a jump may name a label further down. Jumps are not followed: the text is counted in
 * file order. CheckScripts runs this for each script, sends the findings to the report and sums
 * them up in its result.
 */
#include "gabbyhelp/script_check.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "gabbyhelp/script_index_builder.h"
#include "hostkit/clock_stamp.h"
#include "hostkit/io_errors.h"
#include "hostkit/text_file.h"
#include "platform/platform.h"
#include "screen/key_match.h"
#include "screen/text_module.h"
#include "script/script_language.h"
#include "script/script_reading.h"
#include "script/typing_pauses.h"

namespace gabby {

namespace {

// The estimate's stand-in for a first name the script types.
constexpr uint32_t kNameLetters = 6;
// The mean of a full stop's pause, 0..kFullStopPauseRange-1 ms.
constexpr uint32_t kFullStopMeanMs = kFullStopPauseRange / 2;

std::string Bracketed(std::string_view word) { return "[" + std::string(word) + "]"; }

// The script's lines, read alongside its steps: the line a step stands on,
// and what only whole lines tell (the co-sysop's name, the title line).
struct LineCursor {
  TextFile file;
  Line text;  // of line number
  int number = 0;
  // The offset just past the line held in text, which is where the next line begins.
  std::size_t nextStart = 0;
  bool named = false;
  bool titled = false;

  // Reads on to the line holding the character at offset.
  void MoveTo(std::size_t offset) {
    Line read;
    while (nextStart <= offset && ReadTextLine(file, read)) {
      text = read;
      ++number;
      nextStart = TextFileOffset(file);
      Text<36> name;
      if (number == 1) named = MatchKey(text.view(), kCoSysopNameKey, name);
      Text<40> title;
      titled = titled || TakeTitleLine(text.view(), title);
    }
  }
  // No line starts past SIZE_MAX, so the loop runs until the file gives no more lines.
  void MoveToEnd() { MoveTo(SIZE_MAX); }
};

// Where a search for target from the line after afterLine lands: its line
// number, 0 when the script ends first. A jump searches from the start
// (afterLine 0).
int LandingLine(std::string_view path, std::string_view target, int afterLine) {
  TextFile file;
  OpenTextFile(file, path);
  Line line;
  for (int skipped = 0; skipped < afterLine; ++skipped) ReadTextLine(file, line);
  const MarkerLanding landing = SeekMarker(file, target, line);
  CloseTextFile(file);
  return landing.position == 0 ? 0 : afterLine + landing.linesRead;
}

// A [GOTO] met while reading. inReply changes only the wording of a finding, not how the jump is
// checked.
struct Jump {
  std::string label;
  int line = 0;
  bool inReply = false;
};
// A bracketed word a jump can name, with the line it stands on. Words that act as END are kept
// here too, since a jump may land on them.
struct Label {
  std::string word;
  int line = 0;
  bool nothingElse = false;  // no keyword at all (not one acting as END)
};
// A QUESTION or WAIT and the replies after it.
struct QuestionBlock {
  int line = 0;
  // Line of the first [REPLY][DEFAULT], or 0 while there is none.
  int defaultLine = 0;
  int firstReplyGoingOn = 0;  // the first reply without a jump
  // Length in characters of the longest reply text, typed part only.
  uint32_t longestResponse = 0;
  // Set by the block's [ENDQUESTION] or by the next QUESTION or WAIT, whichever comes first.
  bool closed = false;
};

// One script read from its second line to its end, step by step, as the
// interpreter reads it.
struct Reader {
  std::string path;
  int typeSpeed = kDefaultTypeSpeed;
  TextFile file;
  LineCursor lines;
  std::map<int, const char*> roles;  // what a line is, by its keyword
  ScriptCheck check;
  std::vector<Jump> jumps;
  std::vector<Label> labels;
  std::vector<QuestionBlock> blocks;
  uint8_t prevChar = 0;
  int line = 0;  // of the step being read

  // A problem makes the whole script count as failing; a finding without it is a note and leaves
  // the result alone.
  void Find(bool problem, int at, std::string text) {
    check.findings.push_back({at, problem, std::move(text)});
  }
  uint32_t MeanPause() const {
    // The mean of a random pause of 0 to typeSpeed - 1 ms, rounded down: a speed of 100 gives 99 /
    // 2 = 49. The test for 0 or less must come first, as a negative number would turn into a huge
    // unsigned one.
    return typeSpeed <= 0 ? 0 : static_cast<uint32_t>(typeSpeed - 1) / 2;
  }
  // TypeText: every character at the typing speed, a blank a little longer.
  void TypeText(std::string_view text) {
    for (const char c : TypedPart(text))
      check.typingMs += MeanPause() + (c == ' ' ? kBlankExtraMs : 0);
  }
  void TypeParagraph(std::string_view text) {
    // The text is cut at its "[" before the line ends are added. Cut afterwards, a "[" in the text
    // would take the closing line ends out of the estimate as well.
    TypeText("\r\n\r\n" + std::string(TypedPart(text)) + "\r\n\r\n");
  }
  // Follows the interpreter's choice of pause, with each random pause replaced by its mean, so the
  // same script gives the same estimate every time.
  uint32_t PauseBefore(uint8_t c) const {
    switch (PauseBeforeChar(c, prevChar)) {
      case ScriptPause::kDoubledLetter: return kDoubledLetterMs;
      case ScriptPause::kFullStop: return kFullStopMeanMs;
      case ScriptPause::kTyping: break;
    }
    return MeanPause();
  }
  void TypeScriptChar(uint8_t c) {
    check.typingMs += PauseBefore(c) + (c == ' ' ? kBlankExtraMs : 0);
    // Set after the pause is worked out, because the pause depends on the character before this
    // one.
    prevChar = c;
  }
  // Whether the step's line holds the [ENDQUESTION] the interpreter's
  // search for a block's end would stop at.
  bool LineEndsQuestionBlock() const {
    // The line is put in upper case before the search, and a position of 0 means the marker was
    // not found.
    return MarkerPosition(UpperCaseText(lines.text.view()), kEndOfQuestionMarker) > 0;
  }
  // Only the last block can be open. The pointer leads into the vector, so it must not be used
  // after another block has been added.
  QuestionBlock* OpenBlock() {
    if (blocks.empty() || blocks.back().closed) return nullptr;
    return &blocks.back();
  }
  // When a line holds several keywords with a role, the last one read names it.
  void SetRole(const char* role) { roles[line] = role; }
  const char* RoleOf(int at) const {
    const auto role = roles.find(at);
    return role != roles.end() ? role->second : at == 1 ? "the first line" : "text";
  }

  void Run();
  void Step();
  void Keyword();
  void LabelOrEnd(const BracketedText& read);
  void MissingArgument(ScriptKeyword keyword);
  void OpenArgument(ScriptKeyword keyword, std::string_view argument);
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
  OpenTextFile(file, path);
  const bool stepsOpen = LastIoError() == 0;
  // The step handle and the line handle move at different paces, so each needs its own open file.
  // If either fails, check.opened stays false and nothing is judged.
  OpenTextFile(lines.file, path);
  const bool linesOpen = LastIoError() == 0;
  if (!stepsOpen || !linesOpen) {
    CloseTextFile(file);
    CloseTextFile(lines.file);
    return;
  }
  check.opened = true;
  Line first;
  ReadTextLine(file, first);  // the co-sysop's name, never interpreted
  while (!TextFileEnded(file)) Step();
  CloseTextFile(file);
  // A script of one line has no steps, and without this its name would go unread. CheckHead relies
  // on named and titled being final here.
  lines.MoveToEnd();
  CloseTextFile(lines.file);
  CheckHead();
  CheckJumps();
  CheckBlocks();
  CheckLabels();
  // The checks above add their findings after those of the steps, so the list is put in line
  // order. The stable sort keeps findings on one line in the order they were made.
  std::stable_sort(check.findings.begin(), check.findings.end(),
                   [](const ScriptFinding& a, const ScriptFinding& b) { return a.line < b.line; });
}

void Reader::CheckHead() {
  if (!lines.named) {
    Find(false, 1,
         "note: the first line is never typed, and the co-sysop bears COSYSOPNAME= of GABBY.CTL; "
         "start the script with [COSYSOPNAME]name");
  }
  if (lines.titled) return;
  Find(false, 1,
       "note: no [GABNAME] line, so the script stays out of the function-key legend; add "
       "[GABNAME]title");
}

void Reader::Step() {
  // The interpreter ends the line on both screens in this callback; here a line break adds no
  // time, so it does nothing.
  const uint8_t c = ReadStepChar(file, [] {});
  // The offset already points behind the character just read. Without the - 1, the last character
  // of a line would count as standing on the next line.
  lines.MoveTo(TextFileOffset(file) - 1);
  line = lines.number;
  switch (c) {
    case '[': Keyword(); break;
    case 8: break;   // a correction
    case 11: break;  // ends the session
    case kScriptEnd: break;
    default: TypeScriptChar(c); break;
  }
}

// Findings use the line set by Step, the one holding the "[", whatever ReadBracketed reads after
// it.
void Reader::Keyword() {
  const BracketedText read = ReadBracketed(file);
  prevChar = read.lastRead;
  if (read.kind == BracketedText::Kind::kOpen) {
    // The unclosed word carries the line's CR, which must not get into the report; without a CR,
    // find gives npos and the word stays whole.
    const std::string shown(read.word.view().substr(0, read.word.view().find('\r')));
    Find(false, line,
         "note: [" + shown + " has no \"]\" before the line's end, so it is typed as text (" +
             shown + "); close it: " + Bracketed(shown));
    TypeText(read.word.view());
    return;
  }
  if (!read.keyword || *read.keyword == ScriptKeyword::kEnd) {
    LabelOrEnd(read);
    return;
  }
  const std::string_view name = KeywordName(*read.keyword);
  // A word can be taken for a keyword without being its full name. That is a problem, since a word
  // meant as a label would run the keyword. The reading then goes on with the keyword's effect, as
  // in a real run.
  if (read.word.view() != name) {
    Find(true, line,
         Bracketed(read.word.view()) + " acts as " + Bracketed(name) + " (it " +
             std::string(WhatKeywordDoes(*read.keyword)) + "); write " + Bracketed(name) +
             " for that, or a label that is not the start of a keyword's name");
  }
  switch (read.kind) {
    case BracketedText::Kind::kNoArgument: MissingArgument(*read.keyword); break;
    case BracketedText::Kind::kArgumentOpen:
      OpenArgument(*read.keyword, read.argument.view());
      break;
    default: Act(*read.keyword, read.argument.view(), read.rest.view()); break;
  }
}

// A word that is no keyword, or one acting as END: a label a jump may land
// on, and perhaps the end of a question block.
void Reader::LabelOrEnd(const BracketedText& read) {
  if (!read.word.empty()) labels.push_back({read.word.str(), line, !read.keyword});
  // substr drops the marker's first and last character, its brackets, as the word read comes
  // without them.
  const bool endOfQuestion =
      read.word.view() == kEndOfQuestionMarker.substr(1, kEndOfQuestionMarker.size() - 2);
  // The word alone is not enough: a matching reply looks for the end by searching whole lines, so
  // the block closes only where that search would stop too.
  if (endOfQuestion && OpenBlock() && LineEndsQuestionBlock()) OpenBlock()->closed = true;
}

void Reader::MissingArgument(ScriptKeyword keyword) {
  const std::string name = Bracketed(KeywordName(keyword));
  // What happens to the text after the keyword depends on its form, in line with the interpreter's
  // ShowStray. REPLY is told apart because a whole response follows it.
  const std::string what = keyword == ScriptKeyword::kReply
                               ? "the rest of the line is typed as text"
                           : FormOfKeyword(keyword).argument == KeywordArgument::kBracketedShown
                               ? "the character after it is shown"
                               : "the character after it is dropped";
  Find(false, line,
       "note: " + name + " has no [word] right after it, so it does nothing and " + what +
           "; write " + name + "[word], with nothing between");
}

void Reader::OpenArgument(ScriptKeyword keyword, std::string_view argument) {
  const std::string name = Bracketed(KeywordName(keyword));
  const std::string shown(argument.substr(0, argument.find('\r')));
  Find(false, line,
       "note: the [" + shown + " after " + name + " has no \"]\" before the line's end, so " +
           name + " does nothing; close it: " + name + Bracketed(shown));
}

void Reader::Act(ScriptKeyword keyword, std::string_view argument, std::string_view rest) {
  switch (keyword) {
    case ScriptKeyword::kQuestion:
    case ScriptKeyword::kWait:
      // A new question ends the block before it, even without [ENDQUESTION]. This has to happen
      // before push_back, which may move the blocks and leave the pointer dangling.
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
    // The real names are unknown here, so each counts as six letters: at a speed of 100 that is 6
    // * 49 = 294 ms.
    case ScriptKeyword::kCoSysop: check.typingMs += kNameLetters * MeanPause(); break;
    case ScriptKeyword::kGabName: SetRole("the title line"); break;
    default: break;
  }
}

void Reader::Reply(std::string_view word, std::string_view response) {
  SetRole("a reply");
  QuestionBlock* block = OpenBlock();
  // Without an open block there is nothing to add to, so the reply's jump and response are left
  // out of the later checks.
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
  // Keeps the first DEFAULT, so each later reply of the block is reported against that same line.
  if (word == kDefaultReply && block->defaultLine == 0) block->defaultLine = line;
  // The same decision on the same upper-case text as FollowReply makes: either a jump searched
  // from the script's start, or a skip forward to the end of the block.
  const ReplyContinuation next = WhereReplyGoesOn(UpperCaseText(response));
  if (next.fromStart) {
    jumps.push_back({next.marker, line, true});
  } else if (block->firstReplyGoingOn == 0) {
    block->firstReplyGoingOn = line;
  }
  // At most one reply of a block is expected to be typed for an answer, so the estimate takes the
  // longest and does not add them up.
  block->longestResponse =
      std::max(block->longestResponse, static_cast<uint32_t>(TypedPart(response).size()));
}

void Reader::Delay(std::string_view argument) {
  // The same narrowing to 16 bits as in the interpreter: "-1" becomes 65535 and "70000" becomes
  // 70000 - 65536 = 4464.
  const auto ms = static_cast<uint16_t>(TextToNumber(argument));
  check.typingMs += ms;
  if (ms == 0) {
    Find(false, line,
         "note: [DELAY]" + Bracketed(argument) +
             " waits nothing; write the pause in milliseconds, as in [DELAY][1500]");
    return;
  }
  // A count past 65535 or below 0 wraps round to another pause: then the
  // digits written are not those of the pause waited.
  const auto after = [](std::string_view text, char skipped) {
    // When the text holds nothing but the skipped character, find gives npos; min turns that into
    // the end of the text, so the result is empty and substr does not throw.
    return text.substr(std::min(text.find_first_not_of(skipped), text.size()));
  };
  const std::string_view written = after(argument, ' ');
  const bool digits = written.find_first_not_of("0123456789") == std::string_view::npos;
  const std::string_view significant = after(written, '0');
  // Leading zeros are no reason for a note: "0500" is compared as "500" and matches. "70000"
  // differs from "4464" and is reported. Text that is not all digits is not compared, except that
  // a leading minus is always reported.
  if (written.starts_with('-') || (digits && significant != NumberToText(ms))) {
    Find(false, line,
         "note: [DELAY]" + Bracketed(argument) + " waits " + NumberToText(ms) +
             " ms; the longest pause is [DELAY][65535]");
  }
}

void Reader::Colour(std::string_view argument) {
  if (argument == kNormalColour || IsPcColour(TextToNumber(argument))) return;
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
    // landing is above 0 here, so equality means the jump reaches a real label. Otherwise the
    // search stopped at a line where the same text stands first.
    if (labelLine == landing) continue;
    const std::string where =
        labelLine < 0
            ? "not on the label " + Bracketed(jump.label) + " of line " + NumberToText(-labelLine)
            : "and no line holds the label " + Bracketed(jump.label);
    Find(true, jump.line,
         written + " lands on line " + NumberToText(landing) + " (" + RoleOf(landing) +
             "), where " + jump.label + " first stands, " + where +
             "; choose a label that stands nowhere else");
  }
}

void Reader::CheckBlocks() {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const QuestionBlock& block = blocks[i];
    // Only the length matters, so a row of x stands for the response. It holds no blank, so the
    // longer pause of blanks is not counted.
    if (block.longestResponse > 0) TypeParagraph(std::string(block.longestResponse, 'x'));
    // When every reply jumps away, or there are no replies, nothing searches for the end of the
    // block and a missing one does no harm.
    if (block.firstReplyGoingOn == 0) continue;
    // The search begins behind the first reply that goes on, because the interpreter reads forward
    // from the reply it has just followed.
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
    // Words acting as END are passed over; only a word that is no keyword at all may be a misspelt
    // one.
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
  // Rounds to the nearest second before splitting into minutes, so 59499 ms gives 59 s and 59500
  // ms gives 1 min 0 s.
  const uint32_t seconds = (ms + 500) / 1000;
  if (seconds < 60) return "about " + NumberToText(static_cast<int32_t>(seconds)) + " s";
  return "about " + NumberToText(static_cast<int32_t>(seconds / 60)) + " min " +
         NumberToText(static_cast<int32_t>(seconds % 60)) + " s";
}

bool IsCheckOption(std::string_view argument) {
  const std::string upper = UpperCaseText(argument);
  return upper == "--CHECK" || upper == "-K";
}

}  // namespace

// No value means the option was not given; a request without files means it was given alone, and
// CheckScripts then takes the language scripts. Names in front of the option are not picked up,
// and later arguments starting with "-" are skipped.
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

// A script that could not be opened has no findings, so it is counted as a problem by its opened
// flag.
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
  const int typeSpeed = gabbyHelp.typeSpeed;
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
  // Language scripts are bare names and get the directory put in front; files from the command
  // line are used as paths just as they were typed.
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
  // Notes alone still give 0; one script with a problem is enough for 1.
  return problems == 0 ? 0 : 1;
}

}  // namespace gabby
