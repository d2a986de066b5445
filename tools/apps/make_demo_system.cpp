// Lays out a small BBS system for trying GABBY: the configuration, the BBS's
// parameter file, its user file and the record of a caller on line.
//
//   make_demo_system DIR
//
// DIR stands for drive C: of the BBS machine (GABBY_DRIVE_C=DIR):
//   DIR/GABBY/GABBY.CTL      GABBY's configuration (GABBY=C:\GABBY), with
//                            the page's HOUR schedule
//   DIR/GABBY/COSYS101.GAB   the co-sysop's scripts: a greeting with a
//   DIR/GABBY/COSYS102.GAB   question and a jump (F1 at the page), and a
//                            note for a sysop on the phone (F2)
//   DIR/GABBY/STORY.TXT      the StoryBox (Alt-S in the chat)
//   DIR/BBS/OPUS.PRM         the BBS's parameter file, task 1
//   DIR/BBS/USER.DAT         the sysop (record 1) and the demo caller
//   DIR/BBS/LASTUS01.DAT     the caller on line
// The legend the page shows (GABBY.DAT) is gabbyhelp's to build from the
// scripts: scripts/demo runs it.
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
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::printf(
        "usage: make_demo_system DIR\n"
        "Lays out a demo BBS in DIR (drive C: of GABBY_DRIVE_C=DIR): GABBY.CTL, the\n"
        "co-sysop's scripts, a StoryBox, and the BBS's parameter and user files.\n");
    return 0;
  }
  if (argc != 2 || first.empty() || first[0] == '-') {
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
      "STORYBOX=C:\\GABBY\\STORY.TXT",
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
  // The co-sysop's scripts. A reply's text is typed as it stands, so it
  // holds no keyword other than its closing [GOTO].
  const std::string greeting = DosLines({
      "[COSYSOPNAME]Gabby the Co-Sysop",
      "[GABNAME]Greeting and a short chat",
      "Hello [USER]! This is [COSYSOP], the co-sysop of this board.[DELAY][800]",
      "[SYSOP] is away from the keyboard, so you will have to make do with me.",
      "[QUESTION]Is this your first call here?",
      "[REPLY][YES]Welcome aboard! [GOTO][NEWCOMER]",
      "[REPLY][NO]Good to see you again!",
      "[REPLY][NOANSWER]Still there? Never mind, I will go on.",
      "[REPLY][DEFAULT]I will take that as a maybe.",
      "[ENDQUESTION]",
      "[GOTO][GOODBYE]",
      "[NEWCOMER]",
      "The files section is worth a look, and the message areas are friendly.",
      "[GOODBYE]",
      "I will tell [SYSOP] you called. Have a nice day, [USER]![DELAY][1500]",
  });
  const std::string onThePhone = DosLines({
      "[COSYSOPNAME]Gabby the Co-Sysop",
      "[GABNAME]The sysop is on the phone",
      "Hi [USER], [COSYSOP] here.[BELL]",
      "[SYSOP] is on the phone just now. [DELAY][600]It may take a while.",
      "[QUESTION]Shall I leave a note that you would like to chat?",
      "[REPLY][YES]Done. The note is on the keyboard.",
      "[REPLY][NO]All right, no note then.",
      "[REPLY][DEFAULT]I will leave one anyway.",
      "[ENDQUESTION]",
      "Thanks for calling, [USER]. Bye for now![DELAY][1500]",
  });
  const std::string story = DosLines({
      "[CLS]",
      "Gather round, [USER], for a tale from the days of the dial-up boards.",
      "",
      "Once there was a board with a single phone line and a sysop who slept",
      "next to the modem. Every night the speaker woke him with a yell, and",
      "every night he stumbled to the keyboard to chat.",
      "[DELAY][1000]",
      "One night he wrote a little program to answer for him. It typed",
      "slowly, it made mistakes (and corrected tehm\b\b\bhem), and the callers",
      "never noticed. Well, almost never.",
      "",
      "The end.",
  });

  bool ok = WriteBytesToFile(dir + "/GABBY/GABBY.CTL", config) &&
            WriteBytesToFile(dir + "/GABBY/COSYS101.GAB", greeting) &&
            WriteBytesToFile(dir + "/GABBY/COSYS102.GAB", onThePhone) &&
            WriteBytesToFile(dir + "/GABBY/STORY.TXT", story) &&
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
