#include "script/script_language.h"

#include <array>

namespace gabby {

namespace {

struct KeywordName {
  std::string_view name;
  ScriptKeyword keyword;
};

// In this order their names make the packed text the look-up searches.
constexpr std::array<KeywordName, 13> kKeywordNames = {{
    {"BELL", ScriptKeyword::kBell},
    {"CLS", ScriptKeyword::kCls},
    {"END", ScriptKeyword::kEnd},
    {"QUESTION", ScriptKeyword::kQuestion},
    {"REPLY", ScriptKeyword::kReply},
    {"SYSOP", ScriptKeyword::kSysop},
    {"USER", ScriptKeyword::kUser},
    {"WAIT", ScriptKeyword::kWait},
    {"DELAY", ScriptKeyword::kDelay},
    {"GOTO", ScriptKeyword::kGoto},
    {"COSYSOP", ScriptKeyword::kCoSysop},
    {"COLOR", ScriptKeyword::kColor},
    {"GABNAME", ScriptKeyword::kGabName},
}};

std::string PackedNames() {
  std::string packed;
  for (const KeywordName& k : kKeywordNames) packed += k.name;
  return packed;
}

constexpr std::string_view kGotoMark = "[GOTO]";

}  // namespace

std::optional<ScriptKeyword> LookUpKeyword(std::string_view text) {
  static const std::string packed = PackedNames();
  if (text.empty()) return std::nullopt;
  const std::size_t at = packed.find(text);
  std::size_t start = 0;
  for (const KeywordName& k : kKeywordNames) {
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
  if (p <= 2 || upperLine[p - 3] != ']') return p;
  return 0;
}

std::optional<std::string> ResponseJumpLabel(std::string_view upperLine) {
  const std::size_t at = upperLine.find(kGotoMark);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t first = at + kGotoMark.size() + 1;  // after "[GOTO]["
  if (first >= upperLine.size()) return std::string();
  const std::size_t close = upperLine.find(']', first + 1);
  const std::size_t end = close == std::string_view::npos ? upperLine.size() : close;
  return std::string(upperLine.substr(first, end - first));
}

bool ReplyMatches(std::string_view expectedReply, std::string_view callerReply) {
  return expectedReply == "DEFAULT " || callerReply.find(expectedReply) != std::string_view::npos;
}

}  // namespace gabby
