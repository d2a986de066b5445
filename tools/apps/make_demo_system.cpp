// Lays out a small BBS system for trying GABBY: the configuration, the BBS's
// parameter file, its user file and the record of a caller on line.
//
//   make_demo_system DIR
//
// DIR stands for drive C: of the BBS machine (GABBY_DRIVE_C=DIR):
//   DIR/GABBY/GABBY.CTL      GABBY's configuration (GABBY=C:\GABBY), with
//                            the page's HOUR schedule
//   DIR/GABBY/GABBY.DAT      the script index the page's legend shows
//   DIR/BBS/OPUS.PRM         the BBS's parameter file, task 1
//   DIR/BBS/USER.DAT         the sysop (record 1) and the demo caller
//   DIR/BBS/LASTUS01.DAT     the caller on line
#include <cstdio>
#include <string>

#include "tools/host_files_writer.h"

using namespace gabby::tools;

namespace {

std::string DosLines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

UserSpec DemoSysop() {
  UserSpec sysop;
  sysop.name = "Demo Sysop";
  sysop.city = "Gabbyville";
  sysop.privilege = 0xD0;  // SysOp
  sysop.language = 1;
  sysop.optionBits = 0x20;
  return sysop;
}

UserSpec DemoCaller() {
  UserSpec caller;
  caller.name = "John Smith";
  caller.alias = "Johnny";
  caller.city = "Springfield";
  caller.phone = "555-0123";
  caller.privilege = 0x50;  // Normal
  caller.language = 1;
  caller.optionBits = 0x20;  // takes ANSI colour
  caller.uploadKb = 120;
  caller.downloadKb = 2048;
  caller.screenWidth = 80;
  caller.screenLength = 24;
  caller.minutesLeft = 45;
  return caller;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo_system DIR\n");
    return 2;
  }
  const std::string dir = argv[1];

  ParameterFileSpec parameters;
  parameters.taskNumber = 1;
  parameters.statusCarrierMask = 0x80;
  parameters.strings[5] = "C:\\BBS\\";
  parameters.strings[16] = "Demo Sysop";

  const std::string config = DosLines({
      "; GABBY configuration of the demo system",
      "PRMPATH=C:\\BBS\\OPUS.PRM",
      "HANGUP=ATH0",
      "USERCOL=11",
      "SYSCOL=14",
      "COSYSOPNAME=Gabby the Co-Sysop",
      "DISTURBLINE=Hold on, I'm still typing!",
      "TYPESPEED=400",
      "F02 Welcome to the demo BBS!",
      "F03 Just a moment, please.",
      "\"BRB\" \"@be right back\"",
      "\"BTW\" \"@by the way\"",
      "\"TNX\" \" (thanks)\"",
      "; The page's schedule: the first line for the hour counts. A '-' after",
      "; the hour pages silently; the text is the caller's last line when",
      "; nobody answers.",
      "HOUR23-The sysop is asleep. Please leave a message!",
      "HOUR00-The sysop is asleep. Please leave a message!",
      "HOUR01-The sysop is asleep. Please leave a message!",
      "HOUR12 The sysop is out for lunch, back at one.",
  });
  // The legend the sysop sees with h, H, Ctrl-H and Alt-H during the page,
  // as gabbyhelp writes it from the scripts' titles.
  const std::string index = DosLines({
      "1 Greeting and a short chat",
      "2 The sysop is on the phone",
      "5 Questions about the BBS",
      "11 Out for lunch",
      "21 Night shift",
      "31 Closing time",
  });

  bool ok = WriteBytesToFile(dir + "/GABBY/GABBY.CTL", config) &&
            WriteBytesToFile(dir + "/GABBY/GABBY.DAT", index) &&
            WriteBytesToFile(dir + "/BBS/OPUS.PRM", BuildParameterFile(parameters)) &&
            WriteBytesToFile(dir + "/BBS/USER.DAT", BuildUserFile({DemoSysop(), DemoCaller()})) &&
            WriteBytesToFile(dir + "/BBS/LASTUS01.DAT", BuildLastUserRecord(DemoCaller()));
  if (!ok) {
    std::fprintf(stderr, "make_demo_system: cannot write the demo system into %s\n", dir.c_str());
    return 1;
  }
  std::printf("Demo system laid out in %s\n", dir.c_str());
  return 0;
}
