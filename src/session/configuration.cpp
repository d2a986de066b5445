#include "session/configuration.h"

#include "hostkit/clock_stamp.h"
#include "hostkit/host_parameters.h"
#include "hostkit/io_errors.h"
#include "hostkit/text_file.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "session/session_end.h"
#include "session/session_state.h"

namespace gabby {

const std::array<const char*, 16> AnsiColourTable = {
    "",       "[0;34m", "[0;32m", "[0;36m", "[0;31m", "[0;35m", "[0;37m", "[0;37m",
    "[0;37m", "[1;34m", "[1;37m", "[1;36m", "[1;31m", "[1;35m", "[1;33m", "[1;37m"};

namespace {

constexpr int kDefaultUserColour = 4;
constexpr int kDefaultSysopColour = 2;
const char* const kBlankMacro = "                                ";  // 32 blanks

bool IsPcColour(int colour) { return colour >= 1 && colour <= 15; }

void SetBeforeEachRead() {
  session.hangUpCommand = "ATH0";
  session.disturbLine.clear();
  session.typeSpeed = 400;
  session.logEnabled = true;
  for (int slot = 2; slot <= kMacroSlots; ++slot) session.macroTexts[slot] = kBlankMacro;
  session.substCount = 0;
  session.menuKeyColour = IsColourDisplay() ? 12 : 0;
}

// "Fnn?text": a macro for function key nn (2..20).
void TakeMacroLine(std::string_view line) {
  if (line.empty() || (line[0] != 'F' && line[0] != 'f')) return;
  const int slot = TextToNumber(line.substr(1, 2));
  if (slot < 2 || slot > 20) return;
  session.macroTexts[slot] = line.size() > 4 ? line.substr(4) : std::string_view();
}

// "word" "replacement": one pair of the substitution table.
void TakeSubstitutionLine(std::string_view line) {
  if (line.empty() || line[0] != '"') return;
  // The table holds 50 pairs; later lines are left out rather than
  // overwriting a pair the sysop set up earlier.
  if (session.substCount >= kSubstSlots) return;
  const int pair = ++session.substCount;
  const std::size_t close = line.find('"', 2);
  session.substWords[pair] = UpperCaseText(line.substr(1, close == std::string_view::npos
                                                              ? std::string_view::npos
                                                              : close - 1));
  session.substReplacements[pair].clear();
  if (close == std::string_view::npos) return;
  const std::size_t open = line.find('"', close + 2);
  if (open == std::string_view::npos || open + 1 >= line.size()) return;
  const std::size_t end = line.find('"', open + 2);
  session.substReplacements[pair] = line.substr(open + 1, end == std::string_view::npos
                                                              ? std::string_view::npos
                                                              : end - open - 1);
}

void TakeConfigurationLine(std::string_view line, Line& prmPath) {
  MatchKey(line, "PRMPATH=", prmPath);
  MatchKey(line, "HANGUP=", session.hangUpCommand);
  MatchKey(line, "STORYBOX=", session.storyBoxPath);
  MatchKey(line, "COSYSOPNAME=", session.coSysopName);
  MatchKey(line, "DISTURBLINE=", session.disturbLine);
  MatchNumberKey(line, "USERCOL=", session.userColour);
  MatchNumberKey(line, "SYSCOL=", session.sysopColour);
  MatchNumberKey(line, "TYPESPEED=", session.typeSpeed);
  if (LineHasKey(line, "LOGOFF")) session.logEnabled = false;
  TakeMacroLine(line);
  TakeSubstitutionLine(line);
}

void TakeHostParameters(std::string_view prmPath) {
  HostParameterRecord& record = session.hostParameters;
  ReadHostParameters(prmPath, record);
  session.sysopName = record.paramTexts[kParamSlotSysopName];
  session.fossilPort = static_cast<int16_t>(PortNumber(record));
  session.carrierMask = static_cast<int16_t>(StatusCarrierMask(record));
  session.lastUserFile =
      LastUserFileName(record.paramTexts[kParamSlotUserFileDirectory].view(), TaskNumber(record));
  session.sysopFirstName = FirstName(session.sysopName.view());
}

}  // namespace

std::string FirstName(std::string_view name) { return std::string(name.substr(0, name.find(' '))); }

bool LineHasKey(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  return UpperCaseText(line.substr(0, key.size())) == UpperCaseText(key);
}

bool MatchNumberKey(std::string_view line, std::string_view key, int16_t& destination) {
  if (!LineHasKey(line, key)) return false;
  destination = TextToNumber(line.substr(key.size()));
  return true;
}

std::string LastUserFileName(std::string_view userDirectory, uint8_t taskNumber) {
  // Tasks 0-9 give LASTUS00..LASTUS09; higher task numbers take both places
  // (LASTUS12.DAT) instead of turning into a character that is no digit.
  return std::string(userDirectory) + "LASTUS" + RightAlignText(NumberToText(taskNumber), 2, '0') +
         ".DAT";
}

void BuildColourSequences() {
  if (!session.callerAnsi) {
    session.sysopColourSeq.clear();
    session.userColourSeq.clear();
    session.normalColourSeq.clear();
    return;
  }
  auto sequence = [](int colour) {
    return std::string("\x1b") + (IsPcColour(colour) ? AnsiColourTable[colour] : "");
  };
  session.sysopColourSeq = sequence(session.sysopColour);
  session.userColourSeq = sequence(session.userColour);
  session.normalColourSeq = "\x1b[0;37;40m";
}

void ReadConfiguration() {
  if (session.ctlPath.empty()) session.ctlPath = Plat().GetEnv("GABBY").value_or("");
  TextFile& file = session.ctlFile;
  OpenTextFile(file, session.ctlPath.str() + "\\GABBY.CTL");
  if (LastIoError() != 0) {
    CloseTextFile(file);
    FatalError(3);
  }
  SetBeforeEachRead();
  Line prmPath;
  while (ReadTextLine(file, session.ctlLine)) TakeConfigurationLine(session.ctlLine.view(), prmPath);
  TakeHostParameters(prmPath.view());
  if (!IsPcColour(session.userColour)) session.userColour = kDefaultUserColour;
  if (!IsPcColour(session.sysopColour)) session.sysopColour = kDefaultSysopColour;
  BuildColourSequences();
  CloseTextFile(file);
  LastIoError();
}

}  // namespace gabby
