#include "gabbyhelp/script_index_builder.h"

#include <optional>
#include <string>

#include "gabbyhelp/script_check.h"
#include "hostkit/clock_stamp.h"
#include "hostkit/io_errors.h"
#include "hostkit/text_file.h"
#include "hostkit/timing.h"
#include "platform/platform.h"
#include "screen/key_match.h"
#include "screen/text_module.h"

namespace gabby {

GabbyHelpState gabbyHelp;

void ResetGabbyHelpState() { gabbyHelp = GabbyHelpState{}; }

namespace {

// GABBY.CTL that cannot be opened: the exit code the sysop's batch file sees.
constexpr int kExitNoConfiguration = 3;

constexpr std::string_view kTitleKey = "[GABNAME]";

// GABBY.DAT while it is being written.
constexpr std::string_view kNewIndexName = "GABBY.$$$";

TextScreen& Console() { return Plat().console; }

// A path inside the configuration directory.
std::string InDirectory(std::string_view name) {
  return gabbyHelp.directory.str() + "\\" + std::string(name);
}

bool IsSlot(int slot) { return slot >= 1 && slot <= kHelpScriptSlots; }

}  // namespace

bool TakeTitleLine(std::string_view line, Text<40>& title) {
  if (!UpperCaseText(ExtractWords(1, 1, line)).starts_with(kTitleKey)) return false;
  // Only blanks stand before the first word, so the first "]" of the line is
  // the one that closes the key; a blank after it stays in the title.
  title = line.substr(line.find(']') + 1);
  return true;
}

int ScriptSlotOfName(std::string_view name) {
  std::string_view slotText = name.size() > 6 ? name.substr(6, 2) : std::string_view();
  if (!slotText.empty() && slotText.front() == '0') slotText.remove_prefix(1);
  return TextToNumber(slotText);
}

void ReadHelpConfiguration() {
  gabbyHelp.directory = Plat().GetEnv("GABBY").value_or("");
  gabbyHelp.typeSpeed = kDefaultTypeSpeed;
  TextFile file;
  OpenTextFile(file, InDirectory("Gabby.Ctl"));
  if (LastIoError() != 0) {
    CloseTextFile(file);
    // The exit code alone tells a sysop nothing: say what is missing.
    Console().WriteLine(
        "Cannot open " + InDirectory("Gabby.Ctl") +
        (Plat().GetEnv("GABBY") ? "" : " (GABBY, the directory of GABBY.CTL, is not set)"));
    ShowFileRefusal();
    Plat().ExitProcess(kExitNoConfiguration);
  }
  Line line;
  while (ReadTextLine(file, line)) {
    MatchKey(line.view(), "PRMPATH=", gabbyHelp.prmName);
    MatchKey(line.view(), "SYSOPNAME=", gabbyHelp.configuredSysopName);
    MatchNumberKey(line.view(), "TYPESPEED=", gabbyHelp.typeSpeed);
  }
  // A BBS that hands GABBY drop files has no parameter file to name.
  if (!gabbyHelp.prmName.empty())
    ReadHostParameters(gabbyHelp.prmName.view(), gabbyHelp.hostParameters);
  gabbyHelp.systemPath = gabbyHelp.hostParameters.paramTexts[kParamSlotUserFileDirectory];
  CloseTextFile(file);
  // The close's error, or the parameter reader's (a missing file, 200, 201):
  // it becomes the exit code, but the index can still be built.
  gabbyHelp.helpExitCode = LastIoError();
}

void ReadLanguageOption() {
  gabbyHelp.language = 0;
  for (const std::string& argument : Plat().Arguments()) {
    const std::string_view option = argument;
    if (UpperCaseText(option.substr(0, 2)) != "-L") continue;
    gabbyHelp.language = static_cast<uint8_t>(TextToNumber(option.substr(2)) & 0xFF);
  }
}

// A user file that cannot be read leaves the sysop without a name, and
// without a language unless -L gave one. Without a language there is no
// script to look for, so the program ends; with one, the index is still
// built, and the error becomes the exit code (unless an earlier error
// already holds it) so that a batch file sees that something was wrong.
void ReadSysopRecord() {
  if (gabbyHelp.prmName.empty()) {
    Console().WriteLine("No PRMPATH= in GABBY.CTL: the sysop's name from SYSOPNAME=, the language");
    Console().WriteLine("from -L (1 without it)");
    gabbyHelp.sysopName = gabbyHelp.configuredSysopName;
    if (gabbyHelp.language == 0) gabbyHelp.language = 1;
    return;
  }
  const std::string userFile = gabbyHelp.systemPath.str() + "USER.DAT";
  ReadUserRecord(userFile, 1, gabbyHelp.sysopRecord);
  if (const uint16_t error = LastIoError()) {
    Console().WriteLine("*** ERROR #" + NumberToText(error) +
                        ": cannot read the sysop's record from " + userFile);
    if (gabbyHelp.helpExitCode == 0) gabbyHelp.helpExitCode = error;
    if (gabbyHelp.language == 0) Plat().ExitProcess(gabbyHelp.helpExitCode);
    gabbyHelp.sysopName.clear();
    return;
  }
  if (gabbyHelp.language == 0) gabbyHelp.language = gabbyHelp.sysopRecord.language;
  gabbyHelp.sysopName = gabbyHelp.sysopRecord.name;
}

void ReadScriptTitle(std::string_view name, int slot) {
  TextFile file;
  OpenTextFile(file, InDirectory(name));
  if (const uint16_t error = LastIoError()) {
    CloseTextFile(file);
    FileRunTimeError(error);
  }
  Line line;
  Text<40> title;
  while (ReadTextLine(file, line)) {
    if (!TakeTitleLine(line.view(), title)) continue;
    gabbyHelp.nothingFound = false;
    if (IsSlot(slot)) gabbyHelp.scriptTitles[slot] = title;
    break;
  }
  CloseTextFile(file);
  // A file only read from cannot lose anything at its close; the error is
  // dropped so that it is not taken for the next file's.
  LastIoError();
}

void ScanScripts() {
  const std::string mask =
      InDirectory(std::string("COSYS") + static_cast<char>(gabbyHelp.language + 48) + "*.GAB");
  DosFiles& files = Plat().Files();
  FindData entry;
  uint16_t dosError = files.FindFirst(mask, kAttrAnyFile, entry);
  if (dosError != 0) {
    Console().WriteLine("No scripts " + mask + " found");
    Plat().ExitProcess(dosError);
  }
  while (dosError == 0) {
    Console().Write(entry.name + "  ");
    gabbyHelp.scriptNames.push_back(entry.name);
    const int slot = ScriptSlotOfName(entry.name);
    ReadScriptTitle(entry.name, slot);
    Console().WriteLine(IsSlot(slot) ? gabbyHelp.scriptTitles[slot].view() : std::string_view());
    dosError = files.FindNext(entry);
  }
}

void WriteScriptIndex() {
  Console().WriteLine("");
  Console().WriteLine("Writing " + InDirectory("Gabby.Dat"));
  // The index is written under a name of its own and then takes the old
  // one's place: a full disk or a program killed half-way leaves the old
  // index whole, never a cut one.
  DosFiles& files = Plat().Files();
  const std::string newIndex = InDirectory(kNewIndexName);
  const FileHandle index = files.Open(newIndex, FileAccess::kCreate);
  if (const uint16_t error = LastIoError()) FileRunTimeError(error);
  for (int slot = 1; slot <= kHelpScriptSlots; ++slot) {
    const Text<40>& title = gabbyHelp.scriptTitles[slot];
    if (!title.empty()) WriteFileText(index, NumberToText(slot) + " " + title.str() + "\r\n");
  }
  files.Close(index);
  if (const uint16_t error = LastIoError()) FileRunTimeError(error);
  files.Rename(newIndex, InDirectory("GABBY.DAT"));
  if (const uint16_t error = LastIoError()) FileRunTimeError(error);
}

void BuildScriptIndex() {
  InitHostKit();
  TextScreen& console = Console();
  console.ClearWindow();
  console.Write("GabbyHelp Version 1.22");
  console.WriteLine("");

  ReadHelpConfiguration();
  ReadLanguageOption();
  ReadSysopRecord();

  console.WriteLine("");
  console.WriteLine("Sysop Name     :  " + gabbyHelp.sysopName.str());
  console.WriteLine("Sysop Language :    " + NumberToText(gabbyHelp.language));
  console.WriteLine("");

  for (Text<40>& title : gabbyHelp.scriptTitles) title.clear();
  gabbyHelp.nothingFound = true;
  ScanScripts();
  if (!gabbyHelp.nothingFound) WriteScriptIndex();
  // The check never keeps the index from being written, and an earlier
  // error keeps its exit code.
  if (const std::optional<CheckRequest> check = ReadCheckOption(Plat().Arguments())) {
    const int checkCode = CheckScripts(*check, gabbyHelp.scriptNames);
    if (gabbyHelp.helpExitCode == 0) gabbyHelp.helpExitCode = static_cast<uint16_t>(checkCode);
  }
  Plat().ExitProcess(gabbyHelp.helpExitCode);
}

}  // namespace gabby
