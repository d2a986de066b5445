#include "chat/user_panel.h"

#include <string>

#include "hostkit/io_errors.h"
#include "hostkit/user_records.h"
#include "line/output.h"
#include "platform/platform.h"
#include "screen/text_module.h"
#include "session/session_state.h"

namespace gabby {

namespace {

constexpr int kLabelColour = 15;
constexpr int kRightColumn = 40;

void Entry(std::string_view label, std::string_view value) {
  WriteLocal(kLabelColour, label);
  WriteLocal(session.config.userColour, value.substr(0, 27));
}

void ToRightColumn() { Plat().console.GotoXY(kRightColumn, Plat().console.WhereY()); }

void NewLine() { Plat().console.Write("\r\n"); }

// What the BBS's drop file said of the caller; its security level is the
// BBS's own number, which the old family's privilege names do not fit.
void ShowDropFilePanel(const DropFile& drop) {
  Plat().console.TextBackground(0);
  NewLine();

  Entry("User     : ", DropCallerName(drop));
  if (!drop.alias.empty() && drop.alias != DropCallerName(drop)) {
    ToRightColumn();
    Entry("AKA      : ", drop.alias);
  }
  NewLine();

  Entry("City     : ", drop.city);
  if (!drop.phone.empty()) {
    ToRightColumn();
    Entry("Modem n\xA7 : ", drop.phone);
  }
  NewLine();

  Entry("Level    : ", drop.security);
  ToRightColumn();
  Entry("Min. left: ", NumberToText(static_cast<int32_t>(drop.minutesLeft)));
  NewLine();

  Entry("Node     : ", NumberToText(static_cast<int32_t>(drop.node)));
  ToRightColumn();
  Entry("Screen   : ",
        NumberToText(drop.columns) + " x " + NumberToText(drop.rows) + (drop.ansi ? " ANSI" : ""));
  NewLine();
}

}  // namespace

void ShowCallerPanel() {
  if (!session.host.dropFilePath.empty()) {
    ShowDropFilePanel(session.host.dropFile);
    return;
  }
  // When the file cannot be read now, the panel still shows who is on line:
  // the record starts with the caller's name and otherwise stays empty.
  UserRecord record;
  record.name = session.caller.callerName;
  ReadLastUser(session.host.lastUserFile.view(), record);
  // Its error is the panel's alone: left waiting, a later check of another
  // file would take it for its own.
  TakeIoError();
  Plat().console.TextBackground(0);
  NewLine();

  Entry("User     : ", record.name.view());
  if (!record.alias.empty()) {
    ToRightColumn();
    Entry("AKA      : ", record.alias.view());
  }
  NewLine();

  Entry("City     : ", record.city.view());
  if (!record.phone.empty()) {
    ToRightColumn();
    Entry("Modem n\xA7 : ", record.phone.view());
  }
  NewLine();

  Entry("Privilege: ", PrivilegeName(record.privilege));
  ToRightColumn();
  Entry("Min. left: ", NumberToText(record.minutesLeft));
  NewLine();

  Entry("Upload   : ", NumberToText(record.uploadKb) + " Kb");
  ToRightColumn();
  Entry("Download : ", NumberToText(record.downloadKb) + " Kb");
  NewLine();
}

}  // namespace gabby
