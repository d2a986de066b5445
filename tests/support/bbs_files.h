// The files of the small BBS the end-to-end tests and the fuzz harnesses
// lay out on the simulated PC: the caller on line, the BBS's parameters, the
// sysop, and DOS text. Free of any test framework, so both can use it.
#pragma once

#include <string>
#include <vector>

#include "tools/host_files_writer.h"

namespace gabby::testing {

inline tools::UserSpec DefaultCaller() {
  tools::UserSpec caller;
  caller.name = "JOHN SMITH";
  caller.city = "Springfield";
  caller.phone = "555-0123";
  caller.alias = "Johnny";
  caller.privilege = 0x50;
  caller.language = 1;
  caller.optionBits = 0x20;
  caller.uploadKb = 12;
  caller.downloadKb = 345;
  caller.screenWidth = 80;
  caller.screenLength = 24;
  caller.minutesLeft = 42;
  return caller;
}

inline tools::ParameterFileSpec DefaultParameters() {
  tools::ParameterFileSpec parameters;
  parameters.taskNumber = 1;
  parameters.statusCarrierMask = 0x80;
  parameters.strings[5] = "C:\\BBS\\";
  parameters.strings[16] = "Sam Sysop";
  return parameters;
}

// Lines joined with CR LF, as a DOS editor saves them.
inline std::string DosText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline tools::UserSpec DefaultSysop() {
  tools::UserSpec sysop;
  sysop.name = "Sam Sysop";
  sysop.privilege = 0xD0;
  return sysop;
}

}  // namespace gabby::testing
