#include "cosysop/script_interpreter.h"

#include <string>

#include "chat/line_buffer.h"
#include "cosysop/script_questions.h"
#include "hostkit/clock_stamp.h"
#include "hostkit/timing.h"
#include "line/fossil.h"
#include "line/output.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/text_module.h"
#include "script/script_language.h"
#include "script/script_reading.h"
#include "script/typing_pauses.h"
#include "session/session_end.h"
#include "session/session_state.h"
#include "session/session_waits.h"

namespace gabby {

namespace {

constexpr uint8_t kBel = 7;
constexpr uint8_t kBs = 8;
constexpr uint8_t kVt = 11;  // Ctrl-K
constexpr uint8_t kCr = 13;
constexpr char kBlank = ' ';
constexpr std::string_view kCoSysopMark = " C> ";

std::string Char(uint8_t c) { return std::string(1, static_cast<char>(c)); }

// The co-sysop takes the turn: its colour on both screens, its mark in the
// log.
void SwitchToCoSysopSide(int colour) {
  if (session.caller.callerAnsi) SendRemote("\x1b" + std::string(AnsiColourTable[colour]));
  Plat().console.TextColour(colour);
  if (!session.config.logEnabled) return;
  session.chat.logLine.AddMark(kCoSysopMark);
}

void RingBell(const ScriptRun& run) {
  SendRemote(Char(kBel));
  if (run.quietPage) Plat().console.Write(Char(kBel));
}

void AskQuestion(ScriptRun& run) {
  TypeParagraph(run, run.scriptLine.view());
  PurgeRemoteInput();
  ReadCallerAnswer(run);
}

// The count is an unsigned 16-bit number: "-1" waits 65535 ms; a text that
// is no number waits nothing.
void Delay(const ScriptRun& run) {
  const auto ms = static_cast<uint16_t>(TextToNumber(run.workText.view()));
  if (!PauseUnlessSessionEnds(ms)) EndSession();
}

// Only an ANSI caller's screen can change colour; the console keeps the
// caller's colours so both screens show the same. A number without a colour
// changes neither.
void ChangeColour(const ScriptRun& run) {
  if (!session.caller.callerAnsi) return;
  const int n = run.workText == kNormalColour ? session.config.sysopColour
                                              : TextToNumber(run.workText.view());
  if (!IsPcColour(n)) return;
  SendRemote("\x1b" + std::string(AnsiColourTable[n]));
  Plat().console.TextColour(n);
}

// The keyword's action, once its argument (workText) and its line's rest
// (scriptLine) have been read.
void RunKeyword(ScriptRun& run, ScriptKeyword keyword) {
  switch (keyword) {
    case ScriptKeyword::kBell: RingBell(run); break;
    case ScriptKeyword::kCls: ClearBothScreens(); break;
    case ScriptKeyword::kEnd: break;
    case ScriptKeyword::kQuestion: AskQuestion(run); break;
    case ScriptKeyword::kReply: CompareReply(run); break;
    case ScriptKeyword::kSysop: TypeText(run, session.host.sysopFirstName.view()); break;
    case ScriptKeyword::kUser: TypeText(run, session.caller.callerFirstName.view()); break;
    case ScriptKeyword::kWait: ReadCallerAnswer(run); break;
    case ScriptKeyword::kDelay: Delay(run); break;
    case ScriptKeyword::kGoto: JumpToLabel(run, run.workText.str()); break;
    case ScriptKeyword::kCoSysop: TypeText(run, session.flow.coSysopFirstName.view()); break;
    case ScriptKeyword::kColor: ChangeColour(run); break;
    case ScriptKeyword::kGabName: break;  // the title is the index's, not the caller's
  }
}

// A keyword without its "[word]" shows the character that stood there at
// once, or drops it, as its form says; the end of the script is never shown.
void ShowStray(const BracketedText& read) {
  const bool shown = FormOfKeyword(*read.keyword).argument == KeywordArgument::kBracketedShown;
  if (shown && read.stray != kScriptEnd) WriteBoth(Char(read.stray));
}

// "[" opened a keyword. One left open at the line's end is typed as text,
// its CR included; a word that is no keyword is a label and does nothing.
// A keyword without its "[word]" does nothing more.
void RunBracketed(ScriptRun& run) {
  const BracketedText read = ReadBracketed(run.scriptFile);
  run.scriptPrevChar = read.lastRead;
  switch (read.kind) {
    case BracketedText::Kind::kOpen: TypeText(run, read.word.view()); break;
    case BracketedText::Kind::kLabel: break;
    case BracketedText::Kind::kNoArgument: ShowStray(read); break;
    case BracketedText::Kind::kArgumentOpen: break;
    case BracketedText::Kind::kKeyword:
      run.workText = read.argument;
      if (FormOfKeyword(*read.keyword).takesRestOfLine) run.scriptLine = read.rest;
      RunKeyword(run, *read.keyword);
      break;
  }
}

// A BS in the script: the co-sysop corrects its last character.
void EraseCoSysopChar(ScriptRun& run) {
  WriteBoth("\b \b");
  session.chat.lineBuffer.pop_back();
  if (session.config.logEnabled) DropLoggedCharacters(1);
  run.coSysopWord.pop_back();
}

uint16_t PauseBefore(const ScriptRun& run, uint8_t c) {
  switch (PauseBeforeChar(c, run.scriptPrevChar)) {
    case ScriptPause::kDoubledLetter: return kDoubledLetterMs;
    case ScriptPause::kFullStop: return static_cast<uint16_t>(Plat().Random(kFullStopPauseRange));
    case ScriptPause::kTyping: break;
  }
  return RandomTypingPause();
}

void TypeScriptChar(ScriptRun& run) {
  const uint8_t c = run.scriptChar;
  TypeChar(run, c, PauseBefore(run, c));
  run.scriptPrevChar = c;
  session.chat.lineBuffer += static_cast<char>(c);
  if (session.config.logEnabled) session.chat.logLine += static_cast<char>(c);
  if (c == kBlank) {
    run.coSysopWord.clear();
  } else {
    run.coSysopWord += static_cast<char>(c);
  }
  if (run.disturbCount > 0) --run.disturbCount;
}

// A script line ended: the line ends on both screens and goes to the log.
void BreakScriptLine() {
  SendRemote(Char(kCr));
  // EndLine takes the line's last character for its CR and does not log it.
  if (session.config.logEnabled) session.chat.logLine += kBlank;
  EndLine();
}

// TypeText, telling whether it stopped for a key at the console.
bool TypeTextUntilKey(ScriptRun& run, std::string_view text) {
  for (const char c : TypedPart(text)) {
    TypeChar(run, static_cast<uint8_t>(c), RandomTypingPause());
    if (session.config.logEnabled) session.chat.logLine += c;
    if (!session.commandLine.testMode && Plat().KeyAvailable()) return true;
  }
  return false;
}

}  // namespace

void RunScriptStep(ScriptRun& run, int colour) {
  if (!session.chat.sysopSideActive) SwitchToCoSysopSide(colour);
  session.chat.sysopSideActive = true;
  run.scriptChar = ReadStepChar(run.scriptFile, [] { BreakScriptLine(); });
  // The end of the script is never typed: a Ctrl-Z on both screens and in
  // the log would read to DOS as the end of the file.
  switch (run.scriptChar) {
    case '[': RunBracketed(run); break;      // a keyword or a label
    case kBs: EraseCoSysopChar(run); break;  // a correction
    case kVt: EndSession();                  // the script hangs up
    case kScriptEnd: break;                  // nothing is left to type
    default: TypeScriptChar(run); break;     // text, control characters too
  }
}

void TypeChar(ScriptRun& run, uint8_t character, uint16_t pause) {
  if (SessionMustEnd()) EndSession();
  // An extended key reads as 0 here; its scan code stays waiting.
  if (Plat().KeyAvailable() && Plat().ReadKey() == keys::kEsc) EndSession();
  // A long TYPESPEED makes seconds of these pauses: a hang-up or an end
  // request cuts them short, and the look before the next character ends
  // the session (the character under way is still typed).
  PauseUnlessSessionEnds((character == kBlank ? kBlankExtraMs : 0) + uint32_t{pause});
  session.chat.localKey = Char(character);
  WriteBoth(Char(character));
  run.typedSinceJump = true;
}

void TypeText(ScriptRun& run, std::string_view text) { TypeTextUntilKey(run, text); }

// The parts stop together: a key that stopped one must not be taken (and
// dropped) by the next part's first character, it is the sysop's.
void TypeParagraph(ScriptRun& run, std::string_view text) {
  constexpr std::string_view kTwoLineEnds = "\r\n\r\n";
  if (TypeTextUntilKey(run, kTwoLineEnds)) return;
  if (TypeTextUntilKey(run, text)) return;
  TypeTextUntilKey(run, kTwoLineEnds);
}

void CheckDisturb(ScriptRun& run) {
  if (session.chat.remoteKey.empty()) return;
  run.disturbCount = static_cast<int16_t>(run.disturbCount + 2);
  if (run.disturbCount <= run.disturbLimit) return;
  TypeParagraph(run, session.config.disturbLine.view());
  TypeText(run, run.coSysopWord.view());
  run.disturbCount = 0;
  run.disturbLimit = static_cast<int16_t>(4 + Plat().Random(4));
  PauseUnlessSessionEnds(1000);  // cut short by the end of the session, like typing
  PurgeRemoteInput();
  FlushLocalKeyboard();
}

void FlushLocalKeyboard() { Plat().FlushTypeAhead(); }

uint16_t RandomTypingPause() {
  const int speed = session.config.typeSpeed;
  // A speed of 0 or less types without pauses.
  return speed <= 0 ? 0 : static_cast<uint16_t>(Plat().Random(static_cast<uint32_t>(speed)));
}

}  // namespace gabby
