/*
 * Decides what the bracketed words of a script mean, using one keyword table and a few searches in
 * text. LookUpKeyword turns a word into a keyword, and the keyword's name, form and description
 * then come from the same table row. The jump functions work on a line: one takes the label out of
 * a response, another tells whether a line is a place to land on. The searches respect case, so
 * callers pass upper-case text. Nothing here changes shared state.
 */
#include "script/script_language.h"

#include <array>
#include <utility>

namespace gabby {

namespace {

struct KeywordEntry {
  std::string_view name;
  ScriptKeyword keyword;
  KeywordForm form;
  std::string_view deed;
};

constexpr KeywordForm kAlone{};
constexpr KeywordForm kWithLine{KeywordArgument::kNone, true};
constexpr KeywordForm kWithWord{KeywordArgument::kBracketed, false};
constexpr KeywordForm kWithWordShown{KeywordArgument::kBracketedShown, false};
constexpr KeywordForm kWithWordAndLine{KeywordArgument::kBracketed, true};

// In this order their names make the packed text the look-up searches.
constexpr std::array<KeywordEntry, 13> kKeywordNames = {{
    {"BELL", ScriptKeyword::kBell, kAlone, "rings the caller's bell"},
    {"CLS", ScriptKeyword::kCls, kAlone, "clears both screens"},
    {"END", ScriptKeyword::kEnd, kAlone, "does nothing"},
    {"QUESTION", ScriptKeyword::kQuestion, kWithLine, "asks the rest of the line as a question"},
    {"REPLY", ScriptKeyword::kReply, kWithWordAndLine, "compares the caller's answer"},
    {"SYSOP", ScriptKeyword::kSysop, kAlone, "types the sysop's first name"},
    {"USER", ScriptKeyword::kUser, kAlone, "types the caller's first name"},
    {"WAIT", ScriptKeyword::kWait, kAlone, "waits for the caller's answer"},
    {"DELAY", ScriptKeyword::kDelay, kWithWordShown, "waits"},
    {"GOTO", ScriptKeyword::kGoto, kWithWordShown, "jumps"},
    {"COSYSOP", ScriptKeyword::kCoSysop, kAlone, "types the co-sysop's first name"},
    {"COLOR", ScriptKeyword::kColor, kWithWord, "changes the colour"},
    {"GABNAME", ScriptKeyword::kGabName, kWithLine, "skips the rest of the line"},
}};

const KeywordEntry& EntryOf(ScriptKeyword keyword) {
  for (const KeywordEntry& k : kKeywordNames) {
    if (k.keyword == keyword) return k;
  }
  // Reached only by a keyword without a table row. A newly added keyword needs its row, or it is
  // treated as BELL.
  return kKeywordNames.front();
}

// The row order matters, since the look-up takes the first occurrence. SYSOP must stand before
// COSYSOP; the other way round "SYSOP" would first be found inside COSYSOP and do nothing.
std::string PackedNames() {
  std::string packed;
  for (const KeywordEntry& k : kKeywordNames) packed += k.name;
  return packed;
}

constexpr std::string_view kGotoMark = "[GOTO]";

}  // namespace

std::string_view KeywordName(ScriptKeyword keyword) { return EntryOf(keyword).name; }

KeywordForm FormOfKeyword(ScriptKeyword keyword) { return EntryOf(keyword).form; }

std::string_view WhatKeywordDoes(ScriptKeyword keyword) { return EntryOf(keyword).deed; }

std::string_view TypedPart(std::string_view text) { return text.substr(0, text.find('[')); }

ReplyContinuation WhereReplyGoesOn(std::string_view upperResponse) {
  // An empty label still counts as a jump, so the script is then read from its start with an empty
  // marker.
  if (std::optional<std::string> label = ResponseJumpLabel(upperResponse)) {
    return {true, std::move(*label)};
  }
  return {false, std::string(kEndOfQuestionMarker)};
}

std::optional<ScriptKeyword> LookUpKeyword(std::string_view text) {
  static const std::string packed = PackedNames();
  // Searching for an empty text succeeds at position 0, which would ring the bell.
  if (text.empty()) return std::nullopt;
  const std::size_t at = packed.find(text);
  std::size_t start = 0;
  for (const KeywordEntry& k : kKeywordNames) {
    // The match must begin exactly where a name begins. "ENDQUESTION" is found at 7, after BELL
    // and CLS, and so acts as END; "E" is found at 1, inside BELL, and acts as nothing.
    if (at == start) return k.keyword;
    start += k.name.size();
  }
  return std::nullopt;
}

std::size_t MarkerPosition(std::string_view upperLine, std::string_view target) {
  if (target.empty()) return 0;
  const std::size_t at = upperLine.find(target);
  if (at == std::string_view::npos) return 0;
  const std::size_t p = at + 1;
  // In "[GOTO][PIZZA]" the target PIZZA gives p = 8, and index 5 holds the "]" of GOTO, so the
  // result is 0. Testing p <= 2 first keeps the index from going below zero.
  if (p <= 2 || upperLine[p - 3] != ']') return p;
  return 0;
}

std::optional<std::string> ResponseJumpLabel(std::string_view upperLine) {
  const std::size_t at = upperLine.find(kGotoMark);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t first = at + kGotoMark.size() + 1;  // after "[GOTO]["
  if (first >= upperLine.size()) return std::string();
  // Starting one past the label's first character makes even a "]" there part of the label:
  // "[GOTO][]X]" gives "]X".
  const std::size_t close = upperLine.find(']', first + 1);
  const std::size_t end = close == std::string_view::npos ? upperLine.size() : close;
  return std::string(upperLine.substr(first, end - first));
}

bool ReplyMatches(std::string_view expectedReply, std::string_view callerReply) {
  const bool isDefault =
      expectedReply.starts_with(kDefaultReply) && expectedReply.substr(kDefaultReply.size()) == " ";
  // The blank added to the word marks a word's end: "YES " occurs in "OH YES " but not in
  // "YESTERDAY ".
  return isDefault || callerReply.find(expectedReply) != std::string_view::npos;
}

}  // namespace gabby
