#include "session/drop_file_caller.h"

#include <string_view>

#include "hostkit/drop_files.h"
#include "hostkit/io_errors.h"
#include "platform/platform.h"
#include "screen/key_match.h"
#include "session/session_end.h"
#include "session/session_state.h"

namespace gabby {

namespace {

// The scripts of a caller whose BBS says no language.
constexpr uint8_t kDropFileLanguage = 1;

[[noreturn]] void DropFileFails(const std::string& path, const DropFileFault& fault) {
  ShowError(2);
  std::string where = "drop file " + path;
  if (fault.line > 0) where += ", line " + std::to_string(fault.line);
  Plat().console.Write(where + " " + fault.what + " ***\r\n");
  Plat().ExitProcess(2);
}

std::string OpenFailure(uint16_t code) {
  const std::string& refusal = Plat().Files().OpenRefusal();
  if (!refusal.empty()) return "cannot be read: " + refusal;
  if (code == kDosFileNotFound || code == kDosPathNotFound) return "not found";
  if (code == kDosAccessDenied) return "cannot be read (access denied)";
  return "cannot be read (DOS error " + std::to_string(code) + ")";
}

// The packages differ in the case of the names they write (DOOR32.SYS,
// door32.sys), and a Linux path is taken as it is: a name not found as
// given is looked for in its directory without regard to case. Any other
// failure is the named file's own, and its error stays pending.
FileHandle OpenInAnyCase(const std::string& path) {
  DosFiles& files = Plat().Files();
  const FileHandle file = files.Open(path, FileAccess::kRead);
  if (file != kNoFile || path.find_first_of("*?") != std::string::npos) return file;
  const uint16_t code = files.TakeIoResult();
  FindData found;
  if ((code != kDosFileNotFound && code != kDosPathNotFound) ||
      files.FindFirst(path, kAttrAnyFile, found) != 0) {
    files.PutBackIoResult(code);
    return kNoFile;
  }
  return files.Open(found.directory + "/" + found.name, FileAccess::kRead);
}

// The file's bytes, at most one more than a drop file may hold.
std::string ReadDropFile(const std::string& path) {
  DosFiles& files = Plat().Files();
  TakeIoError();
  const FileHandle file = OpenInAnyCase(path);
  if (const uint16_t code = LastIoError(); code != 0 || file == kNoFile) {
    DropFileFails(path, {0, OpenFailure(code)});
  }
  // A read may stop short of the end; the file is read until it ends or
  // has given more than a drop file may hold.
  std::string content(kDropFileMaxSize + 1, '\0');
  std::size_t filled = 0;
  while (filled < content.size()) {
    const std::size_t got = files.ReadSome(file, content.data() + filled, content.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  content.resize(filled);
  const uint16_t code = LastIoError();
  files.Close(file);
  LastIoError();
  if (code != 0)
    DropFileFails(path, {0, "cannot be read (DOS error " + std::to_string(code) + ")"});
  return content;
}

void TakeCaller(const DropFile& drop) {
  CallerInfo& caller = session.caller;
  caller.callerName = DropCallerName(drop);
  caller.callerFirstName = FirstName(caller.callerName.view());
  session.config.macroTexts[1] = caller.callerFirstName;
  caller.callerAnsi = drop.ansi;
  caller.callerLanguage = kDropFileLanguage;
  caller.callerScreenWidth = static_cast<int16_t>(drop.columns);
  caller.callerScreenLength = static_cast<int16_t>(drop.rows);
  caller.callerCharset = drop.charset;
}

void TakeLine(const DropFile& drop) {
  HostSettings& host = session.host;
  // The line is the platform's to find from what the drop file says; its
  // carrier is the driver's own.
  host.fossilPort = 0;
  host.carrierMask = static_cast<int16_t>(kFossilStatusCarrier);
  DroppedLine line;
  if (drop.comm == DropComm::kSocket && drop.commHandle >= 0 && drop.commHandle <= 1 << 30) {
    line.socketFd = static_cast<int>(drop.commHandle);
  }
  line.telnet = session.config.dropSocketTelnet;
  Plat().UseDroppedLine(line);
}

}  // namespace

std::string NamedDropFile() {
  if (!session.commandLine.dropFilePath.empty()) return session.commandLine.dropFilePath.str();
  if (!session.config.dropFilePath.empty()) return session.config.dropFilePath.str();
  return Plat().GetEnv("BBSDEV_DRP").value_or("");
}

void TakeDropFileSysop() {
  HostSettings& host = session.host;
  if (host.dropFilePath.empty()) return;
  if (!host.dropFile.sysopName.empty()) {
    host.sysopName = host.dropFile.sysopName;
  } else if (!session.config.sysopName.empty()) {
    host.sysopName = session.config.sysopName;
  } else {
    host.sysopName = "Sysop";
  }
  host.sysopFirstName = FirstName(host.sysopName.view());
}

bool TakeDropFileCaller() {
  const std::string path = NamedDropFile();
  if (path.empty()) return false;
  const DropFileType type = DropFileTypeOf(path);
  if (type == DropFileType::kUnknown) {
    DropFileFails(path, {0,
                         "has an unknown name (DOOR32.SYS, DOOR.SYS, CHAIN.TXT, DORINFOx.DEF, "
                         "BBSDEV.DRP)"});
  }
  DropFile& drop = session.host.dropFile;
  DropFileFault fault;
  if (!ParseDropFile(type, ReadDropFile(path), drop, fault)) DropFileFails(path, fault);
  session.host.dropFilePath = path;
  TakeCaller(drop);
  TakeDropFileSysop();
  TakeLine(drop);
  return true;
}

}  // namespace gabby
