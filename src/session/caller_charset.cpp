/*
 * Settles which character set the caller uses. TakeCallerCharset picks the first name given among
 * the command line, the drop file and the configuration, and checks it against the table of known
 * names. It then stores one of two fixed spellings in the session's caller record, where
 * CallerSpeaksUtf8 looks it up again.
 */
#include "session/caller_charset.h"

#include <array>
#include <string>
#include <utility>

#include "hostkit/clock_stamp.h"
#include "platform/platform.h"
#include "session/session_state.h"

namespace gabby {

namespace {

// Names as they are compared: upper case, without '-', '_' and blanks.
// US-ASCII is a part of CP437, so it needs no conversion either.
constexpr std::array<std::pair<std::string_view, CallerCharset>, 8> kCharsetNames = {{
    {"CP437", CallerCharset::kCp437},
    {"IBM437", CallerCharset::kCp437},
    {"437", CallerCharset::kCp437},
    {"CSPC8CODEPAGE437", CallerCharset::kCp437},
    {"USASCII", CallerCharset::kCp437},
    {"ASCII", CallerCharset::kCp437},
    {"UTF8", CallerCharset::kUtf8},
    {"CSUTF8", CallerCharset::kUtf8},
}};

// "utf-8", "UTF_8" and "Utf 8" all become "UTF8", so the table needs one entry for them.
std::string ComparedForm(std::string_view name) {
  std::string compared;
  for (char c : name) {
    if (c != '-' && c != '_' && c != ' ' && c != '\t') compared.push_back(c);
  }
  return UpperCaseText(compared);
}

}  // namespace

std::optional<CallerCharset> CharsetNamed(std::string_view name) {
  const std::string compared = ComparedForm(name);
  for (const auto& [known, charset] : kCharsetNames) {
    if (compared == known) return charset;
  }
  return std::nullopt;
}

void RefuseCharset(std::string_view name, std::string_view givenBy) {
  Plat().console.WriteLine("GABBY: unknown character set \"" + std::string(name) + "\" (" +
                           std::string(givenBy) + "); known are cp437, utf-8 and us-ascii");
  Plat().ExitProcess(1);
}

void TakeCallerCharset() {
  std::string_view name;
  std::string_view givenBy;
  // The first source that is not empty wins, even if its name is unknown; a later source is not
  // tried instead.
  if (!session.commandLine.charset.empty()) {
    name = session.commandLine.charset.view();
    givenBy = "-E";
  } else if (!session.caller.callerCharset.empty()) {
    name = session.caller.callerCharset.view();
    givenBy = "the drop file";
  } else if (!session.config.charset.empty()) {
    name = session.config.charset.view();
    givenBy = "CHARSET= in GABBY.CTL";
  } else {
    // With no name given the field stays empty, matches no table entry, and CallerSpeaksUtf8
    // answers false.
    return;
  }
  const std::optional<CallerCharset> charset = CharsetNamed(name);
  // The line after this reads the optional's value, so it relies on RefuseCharset ending the
  // program.
  if (!charset) RefuseCharset(name, givenBy);
  // The name may be a view of this very field, so the field is overwritten only after the name's
  // last use.
  session.caller.callerCharset = *charset == CallerCharset::kUtf8 ? "UTF-8" : "CP437";
}

bool CallerSpeaksUtf8() {
  return CharsetNamed(session.caller.callerCharset.view()) == CallerCharset::kUtf8;
}

}  // namespace gabby
