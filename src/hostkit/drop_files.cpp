/*
 * Turns the content of a BBS drop file into a DropFile record. ParseDropFile checks the size, has
 * SplitLines cut the content into trimmed lines and hands these to the parser for the given type,
 * which picks fields by fixed line number. The first fault stops the work: the helper that meets
 * it fills the fault and returns false, and the parser passes that up. Field reads lines past the
 * file's end as empty, so a parser insists only on the lines up to the caller's name, and ends by
 * checking that a name was found.
 */
#include "hostkit/drop_files.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "hostkit/clock_stamp.h"
#include "platform/control_bytes.h"
#include "platform/cp437.h"
#include "platform/utf8_conversion.h"

namespace gabby {

namespace {

using Lines = std::vector<std::string>;

struct TypeByName {
  std::string_view name;  // upper case; "DORINFO" matches DORINFOx.DEF
  DropFileType type;
};

// The DORINFO entry is a stem, not a whole file name, so DropFileTypeOf tests it as a prefix and
// DropFileTypeName spells the name out.
constexpr std::array<TypeByName, 5> kTypesByName = {{
    {"DOOR32.SYS", DropFileType::kDoor32Sys},
    {"DOOR.SYS", DropFileType::kDoorSys},
    {"CHAIN.TXT", DropFileType::kChainTxt},
    {"DORINFO", DropFileType::kDorInfo},
    {"BBSDEV.DRP", DropFileType::kBbsDev},
}};

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A control byte (DEL too) other than a tab or a line end is no text any
// BBS writes.
bool IsBinary(unsigned char c) { return IsControlByte(c) && c != '\t' && c != '\r' && c != '\n'; }

// The lines without their ends (CR LF, LF or a lone CR), trimmed. A file
// copied through DOS may end in Ctrl-Z.
bool SplitLines(std::string_view content, Lines& lines, DropFileFault& fault) {
  while (!content.empty() && content.back() == '\x1a') content.remove_suffix(1);
  std::string line;
  bool open = false;
  // Blank lines are stored as well, because the parsers find a field by its position and a dropped
  // line would shift all later ones.
  auto finish = [&] {
    lines.emplace_back(Trimmed(line));
    line.clear();
    open = false;
  };
  for (std::size_t i = 0; i < content.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(content[i]);
    // Finished lines plus the one being read, so a fault in the first line reports 1.
    const int number = static_cast<int>(lines.size()) + 1;
    if (IsBinary(c)) {
      fault = {number, "holds binary data"};
      return false;
    }
    if (c == '\n' || c == '\r') {
      // Skips the LF of a CR LF pair, which would otherwise count as a further, blank line: "a",
      // CR LF, CR LF, "b" gives three lines, the second blank.
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
      finish();
      continue;
    }
    // The length counts before trimming, blanks included: 255 characters pass and the next one is
    // the fault.
    if (line.size() >= kDropFileMaxLine) {
      fault = {number, "is longer than " + std::to_string(kDropFileMaxLine) + " characters"};
      return false;
    }
    line += static_cast<char>(c);
    open = true;
  }
  // Keeps a last line that has no line end. After a closing line end nothing is open, so no extra
  // blank line is added.
  if (open) finish();
  bool blank = true;
  // The stored lines are already trimmed, so a file of nothing but spaces, tabs and line ends
  // counts as empty too.
  for (const std::string& each : lines) blank = blank && each.empty();
  if (blank) {
    fault = {0, "is empty"};
    return false;
  }
  return true;
}

// Line n (counted from 1); empty when the file ends before it.
std::string_view Field(const Lines& lines, std::size_t n) {
  return n >= 1 && n <= lines.size() ? std::string_view(lines[n - 1]) : std::string_view();
}

// The field's number: leading digits, after a '-' for "-1" and the like,
// whatever follows ("2400 BAUD", "COM1:" after its letters) left alone. A
// blank field leaves the value as it was; a field that starts with no number
// (a '+' included) is a fault, and so is one beyond 32 bits, which no field
// of any format needs.
bool TakeNumber(const Lines& lines, std::size_t n, long& value, DropFileFault& fault) {
  const std::string_view text = Field(lines, n);
  if (text.empty()) return true;
  int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Tested before the general error below, which would otherwise report a number that is too large
  // as no number at all.
  if (error == std::errc::result_out_of_range) {
    fault = {static_cast<int>(n), "holds a number out of range: \"" + std::string(text) + "\""};
    return false;
  }
  if (error != std::errc() || end == text.data()) {
    fault = {static_cast<int>(n), "should hold a number, not \"" + std::string(text) + "\""};
    return false;
  }
  value = number;
  return true;
}

bool TakeScreenSize(const Lines& lines, std::size_t n, int& value, DropFileFault& fault) {
  // Starts from the present value, so a blank field passes the range test with the default and
  // changes nothing. With 24 rows preset, "50" gives 50, while "0" and "300" both leave 24.
  long number = value;
  if (!TakeNumber(lines, n, number, fault)) return false;
  // 0, -1 and the like say nobody knows: the default stays.
  if (number >= 1 && number <= 255) value = static_cast<int>(number);
  return true;
}

bool IsYes(std::string_view text) { return !text.empty() && (text[0] == 'Y' || text[0] == 'y'); }

// "COM1:", "COM1" or "1" (WWIV writes no colon); 0 is the console.
long ComPortNumber(std::string_view text) {
  const std::string upper = UpperCaseText(text);
  std::string_view digits = upper;
  if (digits.substr(0, 3) == "COM") digits.remove_prefix(3);
  long port = 0;
  // The error result is not looked at: without leading digits port stays 0, so a blank or wordy
  // field means the console. "com2:" becomes "COM2:", then "2:", and gives 2.
  std::from_chars(digits.data(), digits.data() + digits.size(), port);
  return port;
}

bool NeedLines(const Lines& lines, std::size_t n, std::string_view what, DropFileFault& fault) {
  if (lines.size() >= n) return true;
  fault = {static_cast<int>(n), "(" + std::string(what) + ") is missing"};
  return false;
}

// Runs last in each parser, once both names are set, because an alias alone is enough. The line
// number n serves only the message.
bool NeedName(const DropFile& record, std::size_t n, DropFileFault& fault) {
  if (!DropCallerName(record).empty()) return true;
  fault = {static_cast<int>(n), "gives no caller's name"};
  return false;
}

// "Bob" "Bob" is how some BBSes write a one-word name over two lines.
std::string JoinName(std::string_view first, std::string_view last) {
  // The comparison ignores case, so "Bob" and "BOB" give "Bob". Two empty parts give an empty
  // name, which NeedName then refuses if it is the caller's.
  if (last.empty() || UpperCaseText(first) == UpperCaseText(last)) return std::string(first);
  if (first.empty()) return std::string(last);
  return std::string(first) + " " + std::string(last);
}

bool ParseDoor32Sys(const Lines& lines, DropFile& record, DropFileFault& fault) {
  if (!NeedLines(lines, 6, "the caller's name", fault)) return false;
  long comm = 0;
  if (!TakeNumber(lines, 1, comm, fault) || !TakeNumber(lines, 2, record.commHandle, fault))
    return false;
  // Only 2 and 1 select a socket or a serial port; a blank field leaves comm at 0 and so means
  // local, as does any other number.
  record.comm = comm == 2 ? DropComm::kSocket : comm == 1 ? DropComm::kSerial : DropComm::kLocal;
  record.software = Field(lines, 4);
  record.realName = Field(lines, 6);
  record.alias = Field(lines, 7);
  record.security = Field(lines, 8);
  long emulation = 0;
  if (!TakeNumber(lines, 9, record.minutesLeft, fault) ||
      !TakeNumber(lines, 10, emulation, fault) || !TakeNumber(lines, 11, record.node, fault))
    return false;
  // 2-4 (Avatar, RIP, Max Graphics) all take ANSI.
  record.ansi = emulation >= 1 && emulation <= 4;
  return NeedName(record, 6, fault);
}

bool ParseDoorSys(const Lines& lines, DropFile& record, DropFileFault& fault) {
  if (!NeedLines(lines, 10, "the caller's name", fault)) return false;
  record.comm = ComPortNumber(Field(lines, 1)) == 0 ? DropComm::kLocal : DropComm::kSerial;
  record.realName = Field(lines, 10);
  record.city = Field(lines, 11);
  record.phone = Field(lines, 12);
  record.sysopName = Field(lines, 35);
  record.alias = Field(lines, 36);
  const std::string graphics = UpperCaseText(Field(lines, 20));
  record.ansi = graphics == "GR" || graphics == "RIP";
  record.security = Field(lines, 15);
  if (!TakeNumber(lines, 4, record.node, fault) ||
      !TakeNumber(lines, 19, record.minutesLeft, fault) ||
      !TakeScreenSize(lines, 21, record.rows, fault))
    return false;
  return NeedName(record, 10, fault);
}

bool ParseChainTxt(const Lines& lines, DropFile& record, DropFileFault& fault) {
  if (!NeedLines(lines, 3, "the caller's name", fault)) return false;
  record.alias = Field(lines, 2);
  record.realName = Field(lines, 3);
  record.sysopName = Field(lines, 23);
  record.security = Field(lines, 11);
  long ansi = 0;
  long seconds = 0;
  long remote = 1;
  if (!TakeScreenSize(lines, 9, record.columns, fault) ||
      !TakeScreenSize(lines, 10, record.rows, fault) || !TakeNumber(lines, 14, ansi, fault) ||
      !TakeNumber(lines, 15, remote, fault) || !TakeNumber(lines, 16, seconds, fault))
    return false;
  record.ansi = ansi == 1;
  // The format gives seconds; whole minutes are kept and the rest is dropped, so 3599 becomes 59.
  record.minutesLeft = seconds / 60;
  record.comm = remote == 0 ? DropComm::kLocal : DropComm::kSerial;
  return NeedName(record, 3, fault);
}

bool ParseDorInfo(const Lines& lines, DropFile& record, DropFileFault& fault) {
  if (!NeedLines(lines, 7, "the caller's name", fault)) return false;
  record.sysopName = JoinName(Field(lines, 2), Field(lines, 3));
  record.comm = ComPortNumber(Field(lines, 4)) == 0 ? DropComm::kLocal : DropComm::kSerial;
  record.realName = JoinName(Field(lines, 7), Field(lines, 8));
  record.city = Field(lines, 9);
  long graphics = 0;
  record.security = Field(lines, 11);
  if (!TakeNumber(lines, 10, graphics, fault) || !TakeNumber(lines, 12, record.minutesLeft, fault))
    return false;
  // RBBS writes 2 for ANSI colour.
  record.ansi = graphics == 1 || graphics == 2;
  return NeedName(record, 7, fault);
}

// Each UTF-8 character as its CP437 byte; "?" for one CP437 lacks, for a
// broken sequence and for an over-long one (which could smuggle in a NUL).
std::string Utf8TextAsCp437(std::string_view text) {
  // The decoder carries a character's state from byte to byte, so one byte may yield no output
  // yet. A fresh one for each text keeps a sequence cut off at a line's end from running into the
  // next line.
  Utf8Decoder decoder;
  std::string out;
  uint8_t taken[Utf8Decoder::kMostOut];
  for (char c : text) {
    const int n = decoder.Take(static_cast<uint8_t>(c), taken);
    out.append(reinterpret_cast<const char*>(taken), static_cast<std::size_t>(n));
  }
  if (decoder.InCharacter()) out += '?';
  return out;
}

DropComm BbsDevComm(std::string_view text) {
  const std::string comm = UpperCaseText(text);
  if (comm == "SOCKET") return DropComm::kSocket;
  if (comm == "LOCAL") return DropComm::kLocal;
  if (comm == "SERIAL" || comm == "WINSERIAL" || comm == "UART" || comm == "FOSSIL")
    return DropComm::kSerial;
  return DropComm::kStdio;
}

// Takes the lines by value because it rewrites them. This format carries only one name here,
// stored as the alias, so DropCallerName falls back to it.
bool ParseBbsDev(Lines lines, DropFile& record, DropFileFault& fault) {
  // The byte order mark is matched as raw UTF-8 bytes, so it must go before the lines are
  // converted.
  if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines[0].erase(0, 3);
  for (std::string& line : lines) line = Utf8TextAsCp437(line);
  if (!NeedLines(lines, 4, "the caller's name", fault)) return false;
  record.comm = BbsDevComm(Field(lines, 2));
  if (record.comm == DropComm::kSocket && !TakeNumber(lines, 3, record.commHandle, fault))
    return false;
  record.alias = Field(lines, 4);
  if (!TakeScreenSize(lines, 6, record.columns, fault) ||
      !TakeScreenSize(lines, 7, record.rows, fault) || !TakeNumber(lines, 18, record.node, fault))
    return false;
  record.ansi = IsYes(Field(lines, 8));
  record.charset = Field(lines, 12);
  record.software = Field(lines, 14);
  record.sysopName = Field(lines, 16);
  // A level, or "sysop" / "cosysop" for the BBS's own staff.
  record.security = Field(lines, 17);
  return NeedName(record, 4, fault);
}

}  // namespace

DropFileType DropFileTypeOf(std::string_view path) {
  // Both slash kinds separate directories, so DOS and Unix paths work alike.
  const std::size_t slash = path.find_last_of("/\\");
  const std::string name =
      UpperCaseText(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (const TypeByName& entry : kTypesByName) {
    if (entry.type == DropFileType::kDorInfo) {
      // DORINFOx.DEF: x is the node (1-9, A-Z, 0) or left out.
      if (name.rfind("DORINFO", 0) == 0 && name.size() >= 11 && name.size() <= 13 &&
          name.substr(name.size() - 4) == ".DEF")
        return entry.type;
    } else if (name == entry.name) {
      return entry.type;
    }
  }
  return DropFileType::kUnknown;
}

std::string_view DropFileTypeName(DropFileType type) {
  for (const TypeByName& entry : kTypesByName) {
    if (entry.type == type)
      return entry.type == DropFileType::kDorInfo ? "DORINFOx.DEF" : entry.name;
  }
  return "drop file";
}

// The result is a view into the record, valid only while the record lives and its names stay
// unchanged.
std::string_view DropCallerName(const DropFile& record) {
  return record.realName.empty() ? std::string_view(record.alias)
                                 : std::string_view(record.realName);
}

bool ParseDropFile(DropFileType type, std::string_view content, DropFile& record,
                   DropFileFault& fault) {
  // Clears whatever an earlier call left, so fields the file does not carry hold their defaults.
  record = DropFile{};
  record.type = type;
  fault = {};
  if (content.size() > kDropFileMaxSize) {
    fault = {0, "is larger than " + std::to_string(kDropFileMaxSize / 1024) + " KB"};
    return false;
  }
  Lines lines;
  // Runs before the type is looked at, so an empty or binary file is reported as such even when
  // its type is unknown.
  if (!SplitLines(content, lines, fault)) return false;
  switch (type) {
    case DropFileType::kDoor32Sys: return ParseDoor32Sys(lines, record, fault);
    case DropFileType::kDoorSys: return ParseDoorSys(lines, record, fault);
    case DropFileType::kChainTxt: return ParseChainTxt(lines, record, fault);
    case DropFileType::kDorInfo: return ParseDorInfo(lines, record, fault);
    case DropFileType::kBbsDev: return ParseBbsDev(std::move(lines), record, fault);
    case DropFileType::kUnknown: break;
  }
  fault = {0,
           "is no drop file GABBY knows (DOOR32.SYS, DOOR.SYS, CHAIN.TXT, DORINFOx.DEF, "
           "BBSDEV.DRP)"};
  return false;
}

}  // namespace gabby
