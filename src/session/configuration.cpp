/*
 * Reads GABBY.CTL into session.config, then the host's parameter file into session.host. A read
 * restores some defaults, offers each line to all the keys, and only then takes the host
 * parameters, since PRMPATH= may stand on any line. Colours and the page timeout are put in range
 * before the colour sequences are built. The configuration can be read again within a session, so
 * a setting whose line is gone either falls back or keeps its value.
 */
#include "session/configuration.h"

#include "hostkit/clock_stamp.h"
#include "hostkit/host_parameters.h"
#include "hostkit/io_errors.h"
#include "hostkit/text_file.h"
#include "platform/platform.h"
#include "screen/key_match.h"
#include "screen/screen.h"
#include "screen/text_module.h"
#include "script/typing_pauses.h"
#include "session/drop_file_caller.h"
#include "session/session_end.h"
#include "session/session_state.h"

namespace gabby {

// PC colours number blue 1 and red 4, ANSI has blue 34 and red 31, so the codes are looked up
// rather than computed.
const std::array<const char*, 16> AnsiColourTable = {
    "",       "[0;34m", "[0;32m", "[0;36m", "[0;31m", "[0;35m", "[0;37m", "[0;37m",
    "[0;37m", "[1;34m", "[1;37m", "[1;36m", "[1;31m", "[1;35m", "[1;33m", "[1;37m"};

namespace {

constexpr int kDefaultUserColour = 4;
constexpr int kDefaultSysopColour = 2;
const char* const kBlankMacro = "                                ";  // 32 blanks


// Settings reset here fall back when their line has gone from the file; those left out, such as
// the two colours, survive a second read.
void SetBeforeEachRead() {
  session.config.hangUpCommand = "ATH0";
  session.config.disturbLine.clear();
  session.config.typeSpeed = kDefaultTypeSpeed;
  session.config.logEnabled = true;
  // Slot 1 is skipped: it holds the caller's first name, which no line of the file gives.
  for (int slot = 2; slot <= kMacroSlots; ++slot) session.config.macroTexts[slot] = kBlankMacro;
  session.config.substCount = 0;
  session.config.dropFilePath.clear();
  session.config.sysopName.clear();
  session.config.dropSocketTelnet = false;
  session.config.menuKeyColour = IsColourDisplay() ? 12 : 0;
}

// "Fnn?text": a macro for function key nn (2..20).
void TakeMacroLine(std::string_view line) {
  if (line.empty() || (line[0] != 'F' && line[0] != 'f')) return;
  // "F05?Hello" gives slot 5 and, from index 4, the text "Hello"; the character at index 3 is
  // skipped unread.
  const int slot = TextToNumber(line.substr(1, 2));
  if (slot < 2 || slot > 20) return;
  session.config.macroTexts[slot] = line.size() > 4 ? line.substr(4) : std::string_view();
}

// "word" "replacement": one pair of the substitution table.
void TakeSubstitutionLine(std::string_view line) {
  if (line.empty() || line[0] != '"') return;
  // The table holds 50 pairs; later lines are left out rather than
  // overwriting a pair the sysop set up earlier.
  if (session.config.substCount >= kSubstSlots) return;
  const int pair = ++session.config.substCount;
  // For "brb" "be right back" close is 4 and the word BRB; open is 6, end is 20, and the 13
  // characters between them are the replacement. Without its closing quote a text runs to the end
  // of the line.
  const std::size_t close = line.find('"', 2);
  session.config.substWords[pair] = UpperCaseText(
      line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  // The slot may still hold the replacement of an earlier read, and the returns below leave it as
  // it is now.
  session.config.substReplacements[pair].clear();
  if (close == std::string_view::npos) return;
  const std::size_t open = line.find('"', close + 2);
  if (open == std::string_view::npos || open + 1 >= line.size()) return;
  const std::size_t end = line.find('"', open + 2);
  session.config.substReplacements[pair] = line.substr(
      open + 1, end == std::string_view::npos ? std::string_view::npos : end - open - 1);
}

void TakeConfigurationLine(std::string_view line, Line& prmPath) {
  MatchKey(line, "PRMPATH=", prmPath);
  MatchKey(line, "HANGUP=", session.config.hangUpCommand);
  MatchKey(line, "STORYBOX=", session.config.storyBoxPath);
  MatchKey(line, "COSYSOPNAME=", session.config.coSysopName);
  MatchKey(line, "DISTURBLINE=", session.config.disturbLine);
  MatchNumberKey(line, "USERCOL=", session.config.userColour);
  MatchNumberKey(line, "SYSCOL=", session.config.sysopColour);
  MatchNumberKey(line, "TYPESPEED=", session.config.typeSpeed);
  MatchKey(line, "CHARSET=", session.config.charset);
  MatchKey(line, "DROPFILE=", session.config.dropFilePath);
  MatchKey(line, "SYSOPNAME=", session.config.sysopName);
  if (LineHasKey(line, "DROPSOCKET=")) {
    // The value starts at 11, the length of the key with its equals sign. rfind from 0 tests the
    // start only, so "telnet" sets the flag and a value that begins otherwise clears it.
    session.config.dropSocketTelnet = UpperCaseText(line.substr(11)).rfind("TELNET", 0) == 0;
  }
  MatchKey(line, "RECORD=", session.config.recordDirectory);
  if (LineHasKey(line, "LOGOFF")) session.config.logEnabled = false;
  if (LineHasKey(line, "CONSOLE=")) session.config.consoleInTmux = LineHasKey(line, "CONSOLE=TMUX");
  MatchKey(line, "CONSOLEUSERS=", session.config.consoleUsers);
  MatchKey(line, "PAGECOMMAND=", session.config.pageCommand);
  MatchNumberKey(line, "PAGETIMEOUT=", session.config.pageCommandSeconds);
  TakeMacroLine(line);
  TakeSubstitutionLine(line);
}

void TakeHostParameters(std::string_view prmPath) {
  HostParameterRecord& record = session.host.hostParameters;
  ReadHostParameters(prmPath, record);
  session.host.unreadParameterFile.clear();
  // The steps below run even after a failed read, on what the record already holds; the path is
  // kept for FatalError(2) to name.
  if (LastIoError() != 0) session.host.unreadParameterFile = prmPath;
  session.host.sysopName = record.paramTexts[kParamSlotSysopName];
  session.host.fossilPort = static_cast<int16_t>(PortNumber(record));
  session.host.carrierMask = static_cast<int16_t>(StatusCarrierMask(record));
  session.host.lastUserFile =
      LastUserFileName(record.paramTexts[kParamSlotUserFileDirectory].view(), TaskNumber(record));
  session.host.sysopFirstName = FirstName(session.host.sysopName.view());
}

}  // namespace

std::string LastUserFileName(std::string_view userDirectory, uint8_t taskNumber) {
  // Tasks 0-9 give LASTUS00..LASTUS09; higher task numbers take as many
  // places as they need (LASTUS12.DAT, LASTUS100.DAT) instead of turning into
  // a character that is no digit, or being cut to another node's number.
  const std::string digits = NumberToText(taskNumber);
  return std::string(userDirectory) + "LASTUS" + (digits.size() < 2 ? "0" + digits : digits) +
         ".DAT";
}

// StartUp calls this again after TakeCallerRecord, because callerAnsi is not yet known when the
// configuration is first read.
void BuildColourSequences() {
  if (!session.caller.callerAnsi) {
    session.config.sysopColourSeq.clear();
    session.config.userColourSeq.clear();
    session.config.normalColourSeq.clear();
    return;
  }
  auto sequence = [](int colour) {
    return std::string("\x1b") + (IsPcColour(colour) ? AnsiColourTable[colour] : "");
  };
  session.config.sysopColourSeq = sequence(session.config.sysopColour);
  session.config.userColourSeq = sequence(session.config.userColour);
  session.config.normalColourSeq = "\x1b[0;37;40m";
}

void ReadConfiguration() {
  // A directory from -C wins; one from the environment is stored, so later reads use it too.
  if (session.commandLine.ctlPath.empty())
    session.commandLine.ctlPath = Plat().GetEnv("GABBY").value_or("");
  TextFile file;
  OpenTextFile(file, session.commandLine.ctlPath.str() + "\\GABBY.CTL");
  if (LastIoError() != 0) {
    CloseTextFile(file);
    FatalError(3);
  }
  SetBeforeEachRead();
  Line prmPath;
  Line line;
  while (ReadTextLine(file, line)) TakeConfigurationLine(line.view(), prmPath);
  TakeHostParameters(prmPath.view());
  // Must follow TakeHostParameters, which has just replaced the sysop's name. On the first read at
  // start-up no drop file has been taken yet, and this changes nothing.
  TakeDropFileSysop();
  // Colours are not reset before a read: without USERCOL= the first read finds 0 here and takes 4.
  if (!IsPcColour(session.config.userColour)) session.config.userColour = kDefaultUserColour;
  if (!IsPcColour(session.config.sysopColour)) session.config.sysopColour = kDefaultSysopColour;
  if (session.config.pageCommandSeconds <= 0) {
    session.config.pageCommandSeconds = kDefaultPageCommandSeconds;
  }
  BuildColourSequences();
  CloseTextFile(file);
  LastIoError();
}

}  // namespace gabby
