// The rules of the co-sysop's script language that need no running script:
// which bracketed word acts as which keyword, when a line holds a jump's
// label, and when a REPLY word matches the caller's answer. The interpreter
// decides by these, and so does anything that checks a script beforehand.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gabby {

enum class ScriptKeyword {
  kBell,      // rings the caller's bell
  kCls,       // clears both screens
  kEnd,       // does nothing; [ENDQUESTION] reads as this
  kQuestion,  // [QUESTION]text: asks and waits for the answer
  kReply,     // [REPLY][word]text: answers a matching answer
  kSysop,     // the sysop's first name
  kUser,      // the caller's first name
  kWait,      // waits for the caller's answer without asking
  kDelay,     // [DELAY][n]: waits n ms
  kGoto,      // [GOTO][label]
  kCoSysop,   // the co-sysop's first name
  kColor,     // [COLOR][n] or [COLOR][NORMAL]
  kGabName,   // [GABNAME]title: the script's title, skipped
};

// The full name of a keyword, as a script writes it.
std::string_view KeywordName(ScriptKeyword keyword);

// What a keyword reads after its "]" before it acts.
enum class KeywordArgument {
  kNone,
  kBracketed,       // "[word]"; any other character there is dropped
  kBracketedShown,  // "[word]"; any other character there is shown at once
};
struct KeywordForm {
  KeywordArgument argument = KeywordArgument::kNone;
  // The keyword takes the rest of its line (after its argument) as its text.
  bool takesRestOfLine = false;
};
KeywordForm FormOfKeyword(ScriptKeyword keyword);

// What a keyword does, in a few words ("rings the caller's bell"), for
// telling a script's writer what a bracketed word acts as.
std::string_view WhatKeywordDoes(ScriptKeyword keyword);

// The keyword a bracketed text (upper case, without its brackets) acts as.
// The keywords' names stand packed one after the other, and the text acts
// as the keyword at whose start it first occurs in them: so a keyword's
// leading part works too ([B] rings, [Q] asks), while a text found only
// inside a name ([S], [U]), found nowhere, or empty does nothing.
std::optional<ScriptKeyword> LookUpKeyword(std::string_view text);

// A script's first line is never typed; starting with this key it names
// the co-sysop (the rest of the line).
constexpr std::string_view kCoSysopNameKey = "[COSYSOPNAME]";

// [COLOR]'s word: NORMAL for the sysop's colour, else a number; only a PC
// colour (IsPcColour) is one, any other number changes nothing.
constexpr std::string_view kNormalColour = "NORMAL";

// The marker that ends a question block: a reply without a jump goes on
// after the first line holding it.
constexpr std::string_view kEndOfQuestionMarker = "[ENDQUESTION]";

// The part of a text the co-sysop types: everything before its first "[".
std::string_view TypedPart(std::string_view text);

// Where a jump to target lands in a script line: the 1-based position of
// target's first occurrence in the line (upper case), or 0 when that
// occurrence does not count. It counts at the line's start (position 1 or
// 2) and wherever the character two places before it is not "]", so the
// label inside "[GOTO][PIZZA]" is not a landing place. An empty target never
// lands.
std::size_t MarkerPosition(std::string_view upperLine, std::string_view target);

// The label of the first "[GOTO][label]" in a response line (upper case):
// from just after "[GOTO][" to the next "]" (at least one character), or to
// the line's end without one. Empty optional when the line has no "[GOTO]".
std::optional<std::string> ResponseJumpLabel(std::string_view upperLine);

// Where the script goes on after a matched reply: a jump reads the script
// again from its start up to the label; without one the script reads on to
// the end of the question block.
struct ReplyContinuation {
  bool fromStart = false;
  std::string marker;
};
ReplyContinuation WhereReplyGoesOn(std::string_view upperResponse);

// A REPLY word (upper case, a blank added) matches DEFAULT, the answer
// itself, or any answer it occurs in.
constexpr std::string_view kDefaultReply = "DEFAULT";
bool ReplyMatches(std::string_view expectedReply, std::string_view callerReply);

}  // namespace gabby
