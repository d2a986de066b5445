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

}  // namespace

void ShowCallerPanel() {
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
