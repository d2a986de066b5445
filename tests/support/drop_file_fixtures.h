// Drop files laid out line by line as each BBS package writes them, and
// what a reader should take from each.
#pragma once

#include <string>
#include <vector>

#include "hostkit/drop_files.h"

namespace gabby::testing {

inline std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The 52 lines of DOOR.SYS with the fields a reader takes; the rest hold
// what the writers put there. Lines 32..52 are cut off for the 31-line form.
struct DoorSysFields {
  std::string comPort = "COM1:";
  std::string node = "1";
  std::string name = "John Smith";
  std::string city = "Lewisville, Tx.";
  std::string phone = "214 221-7814";
  std::string security = "110";
  std::string minutes = "126";
  std::string graphics = "GR";
  std::string rows = "23";
  std::string sysop = "Sam Sysop";
  std::string alias = "Johnny";
  std::string date = "03/14/88";
  int lineCount = 52;
};

inline std::vector<std::string> DoorSysLines(const DoorSysFields& f) {
  std::vector<std::string> lines = {
      f.comPort, "38400", "8", f.node, "38400", "Y", "N", "Y", "Y", f.name, f.city, f.phone,
      f.phone, "NOPE", f.security, "1456", f.date, "7560", f.minutes, f.graphics, f.rows, "Y",
      "1,2,3", "7", "01/01/99", "12", "Z", "0", "0", "0", "999999",
      // the extended form
      "10/22/88", "C:\\BBS\\MAIN", "C:\\BBS\\GEN", f.sysop, f.alias, "00:05", "Y", "N", "Y", "7",
      "0", f.date, "14:30", "09:00", "32768", "0", "0", "0", "", "0", "0"};
  lines.resize(static_cast<std::size_t>(f.lineCount));
  return lines;
}

// One drop file of one package, and the record it should give.
struct PackageDropFile {
  const char* name;      // the test's name
  const char* fileName;  // as the package names it
  std::string content;
  DropFile expected;
};

inline DropFile Expected(DropFileType type, std::string realName, std::string alias,
                         std::string security, long minutes, bool ansi, int columns, int rows,
                         long node) {
  DropFile d;
  d.type = type;
  d.realName = std::move(realName);
  d.alias = std::move(alias);
  d.security = std::move(security);
  d.minutesLeft = minutes;
  d.ansi = ansi;
  d.columns = columns;
  d.rows = rows;
  d.node = node;
  return d;
}

inline std::vector<PackageDropFile> PackageDropFiles() {
  std::vector<PackageDropFile> files;
  using T = DropFileType;

  // Synchronet, socket door: the passthru socket, LF for a native door.
  {
    DropFile d = Expected(T::kDoor32Sys, "John Smith", "Johnny", "50", 45, true, 80, 24, 3);
    d.comm = DropComm::kSocket;
    d.commHandle = 5;
    d.software = "Synchronet 3.20";
    files.push_back({"SynchronetDoor32Socket", "DOOR32.SYS",
                     Joined({"2", "5", "38400", "Synchronet 3.20", "12", "John Smith", "Johnny",
                             "50", "45", "1", "3"},
                            "\n"),
                     d});
  }
  // Synchronet, stdio door, lower-case name (its "Lowercase Filename").
  {
    DropFile d = Expected(T::kDoor32Sys, "John Smith", "Johnny", "50", 45, false, 80, 24, 3);
    d.comm = DropComm::kLocal;
    d.commHandle = -1;
    d.software = "Synchronet 3.20";
    files.push_back({"SynchronetDoor32Stdio", "door32.sys",
                     Joined({"0", "-1", "38400", "Synchronet 3.20", "12", "John Smith", "Johnny",
                             "50", "45", "0", "3"},
                            "\n"),
                     d});
  }
  // Mystic on Linux: comm type 2 with handle 0, the pty MIS runs it in.
  {
    DropFile d = Expected(T::kDoor32Sys, "John Smith", "Johnny", "20", 60, true, 80, 24, 1);
    d.comm = DropComm::kSocket;
    d.commHandle = 0;
    d.software = "Mystic 1.10";
    files.push_back({"MysticDoor32", "DOOR32.SYS",
                     Joined({"2", "0", "38400", "Mystic 1.10", "1", "John Smith", "Johnny", "20",
                             "60", "1", "1"},
                            "\n"),
                     d});
  }
  // ENiGMA: always "2" / "-1", CR LF, 115200 and 546 minutes hard-coded.
  {
    DropFile d = Expected(T::kDoor32Sys, "John Smith", "jsmith", "10", 546, true, 80, 24, 2);
    d.comm = DropComm::kSocket;
    d.commHandle = -1;
    d.software = "ENiGMA-BBS 0.0.14";
    files.push_back({"EnigmaDoor32", "door32.sys",
                     Joined({"2", "-1", "115200", "ENiGMA-BBS 0.0.14", "1", "John Smith", "jsmith",
                             "10", "546", "1", "2"},
                            "\r\n"),
                     d});
  }
  // Magicka: the raw client socket, CR LF.
  {
    DropFile d = Expected(T::kDoor32Sys, "John Smith", "jsmith", "10", 60, true, 80, 24, 2);
    d.comm = DropComm::kSocket;
    d.commHandle = 7;
    d.software = "Magicka BBS";
    files.push_back({"MagickaDoor32", "door32.sys",
                     Joined({"2", "7", "38400", "Magicka BBS", "3", "John Smith", "jsmith", "10",
                             "60", "1", "2"},
                            "\r\n"),
                     d});
  }
  // Talisman: door32.sys on stdio.
  {
    DropFile d = Expected(T::kDoor32Sys, "John Smith", "Johnny", "30", 90, true, 80, 24, 4);
    d.comm = DropComm::kLocal;
    d.commHandle = 0;
    d.software = "Talisman";
    files.push_back(
        {"TalismanDoor32", "door32.sys",
         Joined({"0", "0", "38400", "Talisman", "2", "John Smith", "Johnny", "30", "90", "1", "4"},
                "\n"),
         d});
  }

  // Synchronet GAP: 31 lines and 21 blank ones, CR LF for a DOS door;
  // line 10 is the alias.
  {
    DoorSysFields f;
    f.name = "Johnny";
    f.lineCount = 31;
    std::vector<std::string> lines = DoorSysLines(f);
    lines.resize(52);
    DropFile d = Expected(T::kDoorSys, "Johnny", "", "110", 126, true, 80, 23, 1);
    d.comm = DropComm::kSerial;
    d.city = f.city;
    d.phone = f.phone;
    files.push_back({"SynchronetGap31", "DOOR.SYS", Joined(lines, "\r\n"), d});
  }
  // Synchronet DOOR.SYS: all 52 lines, LF; line 36 is the chat handle.
  {
    DoorSysFields f;
    f.alias = "JS";
    f.graphics = "7E";
    DropFile d = Expected(T::kDoorSys, "John Smith", "JS", "110", 126, false, 80, 23, 1);
    d.comm = DropComm::kSerial;
    d.city = f.city;
    d.phone = f.phone;
    d.sysopName = "Sam Sysop";
    files.push_back({"SynchronetDoorSys52", "DOOR.SYS", Joined(DoorSysLines(f), "\n"), d});
  }
  // Mystic: real name on 10, handle on 36, LF.
  {
    DoorSysFields f;
    f.rows = "25";
    DropFile d = Expected(T::kDoorSys, "John Smith", "Johnny", "110", 126, true, 80, 25, 1);
    d.comm = DropComm::kSerial;
    d.city = f.city;
    d.phone = f.phone;
    d.sysopName = "Sam Sysop";
    files.push_back({"MysticDoorSys", "DOOR.SYS", Joined(DoorSysLines(f), "\n"), d});
  }
  // ENiGMA: upper-case name, CR LF, COM0: for a local call, 256 minutes.
  {
    DoorSysFields f;
    f.comPort = "COM0:";
    f.minutes = "256";
    f.rows = "30";
    f.alias = "jsmith";
    DropFile d = Expected(T::kDoorSys, "John Smith", "jsmith", "110", 256, true, 80, 30, 1);
    d.comm = DropComm::kLocal;
    d.city = f.city;
    d.phone = f.phone;
    d.sysopName = "Sam Sysop";
    files.push_back({"EnigmaDoorSys", "DOOR.SYS", Joined(DoorSysLines(f), "\r\n"), d});
  }
  // Magicka: 25 rows fixed, dates as 01-01-1971, lower-case name.
  {
    DoorSysFields f;
    f.rows = "25";
    f.date = "01-01-1971";
    DropFile d = Expected(T::kDoorSys, "John Smith", "Johnny", "110", 126, true, 80, 25, 1);
    d.comm = DropComm::kSerial;
    d.city = f.city;
    d.phone = f.phone;
    d.sysopName = "Sam Sysop";
    files.push_back({"MagickaDoorSys", "door.sys", Joined(DoorSysLines(f), "\r\n"), d});
  }

  // CHAIN.TXT as WWIV, Synchronet and Mystic write it (sysop on line 23).
  {
    DropFile d = Expected(T::kChainTxt, "John Smith", "JOHNNY", "50", 60, true, 40, 20, 0);
    d.comm = DropComm::kSerial;
    d.sysopName = "Sam Sysop";
    files.push_back(
        {"SynchronetChainTxt", "CHAIN.TXT",
         Joined({"12",        "JOHNNY",    "John Smith",   "",           "33",        "M",     "0",
                 "12/22/26",  "40",        "20",           "50",         "0",         "0",     "1",
                 "1",         "3600",      "C:\\GFILES\\", "C:\\DATA\\", "NODE1.LOG", "38400", "1",
                 "Sam's BBS", "Sam Sysop", "52200",        "60",         "0",         "0",     "0",
                 "0",         "8N1"},
                "\n"),
         d});
  }
  // DORINFO1.DEF from Synchronet: upper case, the alias split over 7 and 8.
  {
    DropFile d = Expected(T::kDorInfo, "JOHNNY B", "", "50", 45, true, 80, 24, 0);
    d.comm = DropComm::kSerial;
    d.city = "LEWISVILLE, TX";
    d.sysopName = "SAM SYSOP";
    files.push_back({"SynchronetDorInfo", "DORINFO1.DEF",
                     Joined({"SAM'S BBS", "SAM", "SYSOP", "COM1", "38400 BAUD,N,8,1", "0", "JOHNNY",
                             "B", "LEWISVILLE, TX", "1", "50", "45", "-1"},
                            "\r\n"),
                     d});
  }
  // DORINFO1.DEF from ENiGMA: the first word twice, RBBS's 2 for ANSI.
  {
    DropFile d = Expected(T::kDorInfo, "John", "", "10", 546, true, 80, 24, 0);
    d.comm = DropComm::kSerial;
    d.sysopName = "Sam";
    files.push_back({"EnigmaDorInfo", "dorinfo1.def",
                     Joined({"Sam's BBS", "Sam", "Sam", "COM1", "115200 BAUD,N,8,1", "0", "John",
                             "John", "", "2", "10", "546", "-1"},
                            "\r\n"),
                     d});
  }
  // BBSDEV.DRP from ENiGMA: UTF-8, CR LF, the charset on line 12.
  {
    DropFile d = Expected(T::kBbsDev, "", "Jos\x82", "sysop", 0, true, 100, 30, 2);
    d.comm = DropComm::kSocket;
    d.commHandle = 4;
    d.charset = "UTF-8";
    d.software = "ENiGMA-BBS";
    d.sysopName = "Sam Sysop";
    files.push_back({"EnigmaBbsDev", "BBSDEV.DRP",
                     Joined({"1.0", "socket", "4", "Jos\xC3\xA9", "a1b2c3", "100", "30", "Y", "N",
                             "", "2026-12-22T15:30:00Z", "UTF-8", "en-GB", "ENiGMA-BBS",
                             "Sam's BBS", "Sam Sysop", "sysop", "2", "N"},
                            "\r\n"),
                     d});
  }
  return files;
}

}  // namespace gabby::testing
