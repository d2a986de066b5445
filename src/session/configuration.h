// GABBY.CTL, the configuration file, and the host parameters taken through it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "hostkit/drop_files.h"
#include "hostkit/host_parameters.h"
#include "platform/bounded_text.h"
#include "session/startup.h"

namespace gabby {

constexpr int kMacroSlots = 40;
constexpr int kSubstSlots = 50;
constexpr int16_t kDefaultPageCommandSeconds = 30;

// What the host BBS's parameter file says about this node.
struct HostSettings {
  int16_t fossilPort = 0;
  // Bits of the line status that must all be set for carrier.
  int16_t carrierMask = 0;
  // While a co-sysop runs this holds the co-sysop's name.
  Text<36> sysopName;
  Text<20> sysopFirstName;
  PathText lastUserFile;
  // The parameter file of PRMPATH= when it could not be read: the last-user
  // file's name then means nothing, and a start that fails names this one.
  PathText unreadParameterFile;
  // The record of the last read. It is kept between reads: a parameter file
  // that cannot be read leaves the earlier content, which the configuration
  // then uses as it is.
  HostParameterRecord hostParameters;
  // The drop file the caller came from (then the last-user file is not read,
  // and the parameter file only when PRMPATH= names one); empty when the
  // BBS's own files tell.
  PathText dropFilePath;
  DropFile dropFile;
};

// The settings of GABBY.CTL. Each read first restores hangUpCommand,
// disturbLine, typeSpeed, logEnabled, the macros 2..40, substCount,
// menuKeyColour and the drop-file keys; the rest keeps what it held.
struct Configuration {
  Text<20> hangUpCommand;
  Text<255> storyBoxPath;
  Text<36> coSysopName;
  // The co-sysop's answer when the caller keeps typing.
  Text<255> disturbLine;
  int16_t userColour = 0;   // PC colour 1..15
  int16_t sysopColour = 0;  // PC colour 1..15
  int16_t typeSpeed = 0;
  bool logEnabled = false;
  std::array<Text<45>, kMacroSlots + 1> macroTexts;  // slots 1..40; 1 is the caller's first name
  std::array<Text<45>, kSubstSlots + 1> substWords;  // slots 1..50, upper case
  std::array<Text<45>, kSubstSlots + 1> substReplacements;
  int16_t substCount = 0;
  // ESC and the ANSI colour of each side; empty for a caller without ANSI.
  Text<16> sysopColourSeq;
  Text<16> userColourSeq;
  Text<16> normalColourSeq;
  // The hot letters of the sysop's menus: 12 on a colour display, 0 else.
  int16_t menuKeyColour = 0;
  // CHARSET=: the caller's character set when neither -E nor the drop file
  // names one; empty for CP437.
  Text<32> charset;
  // DROPFILE=: the drop file to read when the command line names none.
  PathText dropFilePath;
  // SYSOPNAME=: the sysop's name when a drop file does not give it.
  Text<36> sysopName;
  // DROPSOCKET=TELNET: a socket a drop file hands over still speaks telnet
  // (a raw client socket); by default it carries clean bytes, the BBS
  // having taken the telnet out.
  bool dropSocketTelnet = false;
  // CONSOLE=TMUX: the sysop's console in a tmux session to attach to;
  // CONSOLEUSERS= the users besides the door's own who may.
  bool consoleInTmux = false;
  Text<255> consoleUsers;
  // PAGECOMMAND=: the program run when a page starts; PAGETIMEOUT= how many
  // seconds it may run.
  Text<255> pageCommand;
  int16_t pageCommandSeconds = kDefaultPageCommandSeconds;
  // RECORD=: the directory that takes a recording of each run's caller
  // screen; empty for none.
  PathText recordDirectory;
};

// ESC is followed by these, indexed by PC colour 1..15 (entry 0 unused).
extern const std::array<const char*, 16> AnsiColourTable;

// Fills the configuration and host-parameter groups of the session; a
// missing GABBY.CTL ends the program with error 3.
void ReadConfiguration();

// The colour sequences for the caller: empty unless the caller takes ANSI.
void BuildColourSequences();

// The last-user file of a BBS task, in the directory of the user files.
std::string LastUserFileName(std::string_view userDirectory, uint8_t taskNumber);

}  // namespace gabby
