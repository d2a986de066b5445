// The caller and the line from a BBS's drop file, named by -D, by the
// DROPFILE= key of GABBY.CTL or by BBSDEV_DRP in the environment (in that
// order). With one the BBS's last-user file is not read, and its parameter
// file only when PRMPATH= names one.
#pragma once

#include <string>

namespace gabby {

// The drop file named for this run; empty when none is.
std::string NamedDropFile();

// Reads the named drop file into the session (the caller, the sysop's name,
// the line for the platform); false when none is named. A drop file that
// cannot be read or is no drop file ends the program with error 2 and a
// line that names the file and the line of it at fault.
bool TakeDropFileCaller();

// With a drop file in use, the sysop's name into the session: the drop
// file's, else SYSOPNAME= of GABBY.CTL, else "Sysop". Each read of GABBY.CTL
// ends with it, so the name a parameter file lacks is not lost when the
// co-sysop hands back.
void TakeDropFileSysop();

}  // namespace gabby
