#include "chat/chat_input.h"

#include <algorithm>
#include <string>

#include "chat/chat_log.h"
#include "chat/line_buffer.h"
#include "chat/user_panel.h"
#include "hostkit/clock_stamp.h"
#include "line/fossil.h"
#include "line/output.h"
#include "menus/file_menu.h"
#include "menus/menu_bar.h"
#include "menus/telephone_menu.h"
#include "platform/control_bytes.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "session/session_end.h"
#include "session/session_state.h"

namespace gabby {

namespace {

constexpr char kBlank = ' ';
constexpr char kCr = '\r';
constexpr char kBs = '\b';
constexpr const char* kCallerMark = " U> ";
constexpr const char* kSysopMark = " S> ";

void AddSpeakerMark(const char* mark) {
  if (session.config.logEnabled) MarkSideChange(mark);
}

void SwitchToCallerSide() {
  // Before anybody typed the screens show the sysop's colour (the header
  // and the menu bar leave it set): the caller's first character switches.
  if (!session.chat.sysopSideActive && session.chat.sideHasTyped) return;
  if (session.caller.callerAnsi) SendRemote(session.config.userColourSeq.view());
  Plat().console.TextColour(session.config.userColour);
  AddSpeakerMark(kCallerMark);
}

void SwitchToSysopSide() {
  if (session.chat.sysopSideActive) return;
  if (session.caller.callerAnsi) SendRemote(session.config.sysopColourSeq.view());
  Plat().console.TextColour(session.config.sysopColour);
  AddSpeakerMark(kSysopMark);
}

// The side about to type takes the turn: its colour, its mark.
void CallerTakesTurn() {
  SwitchToCallerSide();
  session.chat.sysopSideActive = false;
  session.chat.sideHasTyped = true;
}

void SysopTakesTurn() {
  SwitchToSysopSide();
  session.chat.sysopSideActive = true;
  session.chat.sideHasTyped = true;
}

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void AddToBuffers(char c) {
  if (c != kBs) session.chat.currentWord += UpperCase(c);
  session.chat.lineBuffer += c;
  if (session.config.logEnabled) session.chat.logLine += c;
}

// The word a run is typing, upper case, as much of it as the current word
// can hold: built on the stack, since every word of a paste is looked up.
class RunWord {
 public:
  static constexpr std::size_t kMax = decltype(ChatState::currentWord)::kMax;

  void Add(std::string_view piece) {
    const std::size_t n = std::min(piece.size(), kMax - size_);
    std::transform(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n), text_ + size_,
                   UpperCase);
    size_ += n;
  }
  void Clear() { size_ = 0; }
  // Whether the word with the piece added may be one the table changes.
  bool MayBeSubstitutedWith(std::string_view piece, const SubstitutionSigns& signs) const {
    const std::size_t size = std::min(size_ + piece.size(), kMax);
    return size > 1 && signs.MayHold(size - 1, size_ > 0 ? text_[0] : UpperCase(piece[0]));
  }
  std::string_view View() const { return {text_, size_}; }

 private:
  char text_[kMax];
  std::size_t size_ = 0;
};

// AddToBuffers for each character of a run, which holds no BS, but for the
// current word: the bounded texts keep what fits of it.
void AddRunToLines(std::string_view run) {
  session.chat.lineBuffer += run;
  if (session.config.logEnabled) session.chat.logLine += run;
}

// The shared handling of a typed character of either side: into the
// buffers, the word and line work, then the echo on both screens.
void TypeChar(const std::string& key) {
  const char c = key[0];
  AddToBuffers(c);
  if (c == kBlank) {
    EndWord();
  } else if (c == kCr) {
    EndLine();
  } else if (c == kBs) {
    EraseLastChar();
  }
  WriteBoth(key);
}

// How many characters may go on the line before the wrap must look at it:
// the one that passes the caller's width ends the run.
std::size_t RoomBeforeWrap() {
  const int width = session.caller.callerScreenWidth;
  if (width <= 0) return kTypeRunLimit;
  const int x = Plat().console.WhereX();
  return x > width ? 1 : static_cast<std::size_t>(width - x + 1);
}

// How many waiting characters are worth looking at for a run.
std::size_t RunLookAhead(std::size_t most) {
  return std::min({most, kTypeRunLimit, RoomBeforeWrap()});
}

// The run characters at the start of `waiting` that may be typed together:
// those that take one column each and mean nothing to the chat but
// themselves (no control byte: no CR, BS, ESC or extended key). `n` is
// within RunLookAhead.
std::size_t RunLength(const char* waiting, std::size_t n) {
  const std::size_t run = FindControlByte(waiting, n);
  // A lone character goes the ordinary way, through TypeChar.
  return run > 1 ? run : 0;
}

// Types the run as TypeChar would, one character after the other, with the
// echo sent as one block. A word that a substitution changes ends the run
// at its blank, since the substitution moves the screens' cursor. The count
// typed.
std::size_t TypeRun(std::string_view run) {
  const SubstitutionSigns signs;
  RunWord word;
  word.Add(session.chat.currentWord.view());
  for (std::size_t start = 0;;) {
    const std::size_t blank = run.find(kBlank, start);
    if (blank == std::string_view::npos) {
      word.Add(run.substr(start));
      break;
    }
    const std::string_view piece = run.substr(start, blank + 1 - start);
    if (word.MayBeSubstitutedWith(piece, signs)) {
      word.Add(piece);
      if (WordIsSubstituted(word.View())) {
        session.chat.currentWord = word.View();
        AddRunToLines(run.substr(0, blank + 1));
        WriteBoth(run.substr(0, blank));
        EndWord();
        WriteBoth(run.substr(blank, 1));
        return blank + 1;
      }
    }
    word.Clear();
    start = blank + 1;
  }
  session.chat.currentWord = word.View();
  AddRunToLines(run);
  WriteBoth(run);
  return run.size();
}

// The Alt-A question: on yes the caller is dropped and the session ends.
void AbortCaller() {
  SaveCursor();
  Plat().console.ResetWindow();
  ClearMenuLine();
  WriteLocal(14, "Abort User: Sure");
  if (AskYesNoLocal(0)) {
    HangUp();
    EndSession();
  }
  RestoreCursor();
}

void ActOnExtendedKey(int scan) {
  using namespace keys;
  if (scan == kScanAltA) {
    AbortCaller();
  } else if (scan == kScanAltC) {
    ClearBothScreens();
  } else if (scan == kScanAltU) {
    ShowCallerPanel();
  } else if (scan == kScanAltX) {
    EndSession();
  } else if (scan >= kScanF1 && scan <= kScanF10) {
    SendMacro(scan - kScanF1 + 1);
  } else if (scan >= kScanShiftF1 && scan <= kScanShiftF10) {
    SendMacro(scan - kScanShiftF1 + 11);
  }
}

void DispatchMenus() {
  // Three tests in a row, each on the state the one before left: a key that
  // opens a menu has that menu drawn at once.
  Menu& state = session.menus.menuState;
  const std::string_view key = session.chat.localKey.view();
  if (state == Menu::kMain) state = MainMenuKey(key);
  if (state == Menu::kFile) state = FileMenuKey(key);
  if (state == Menu::kTelephone) state = TelephoneMenuKey(key);
}

}  // namespace

void StartChat() {
  TextScreen& console = Plat().console;
  console.ResetWindow();
  console.TextColour(15);
  console.TextBackground(0);
  console.ClearWindow();
  console.TextColour(session.config.sysopColour);
  SendRemote(session.config.sysopColourSeq.view());
  const std::string stamp = ShowChatBanner("starts ");
  SendRemoteLine(session.config.normalColourSeq.str() +
                 " User : " + session.config.userColourSeq.str() + session.caller.callerName.str());
  SendRemoteLine(session.config.normalColourSeq.str() +
                 " SysOp: " + session.config.sysopColourSeq.str() + session.host.sysopName.str());
  WriteLocal(15, "Sysop    : ");
  WriteLocal(session.config.sysopColour, session.host.sysopName.view());
  ShowCallerPanel();
  WriteBothLine("");
  OpenChatLog();
  if (session.config.logEnabled) {
    WriteLogText(LogFrameLine("\r\n*** Chat Starts: ", stamp));
  }
  session.flow.voiceMode = false;
  session.chat.sysopSideActive = false;
  session.chat.sideHasTyped = false;
  ReadRemoteChar();
  session.chat.currentWord.clear();
  session.chat.logLine.clear();
  session.chat.lineBuffer.clear();
  session.chat.localKey.clear();
}

std::size_t TypeCallerRun(std::size_t most) {
  char waiting[kTypeRunLimit];
  const std::size_t run = RunLength(waiting, PeekRemoteRun(waiting, RunLookAhead(most)));
  if (run == 0) return 0;
  CallerTakesTurn();
  const std::size_t typed = TypeRun(std::string_view(waiting, run));
  TakeRemoteRun(typed);
  session.chat.remoteKey = std::string(1, waiting[typed - 1]);
  return typed;
}

std::size_t TypeSysopRun(std::size_t most) {
  uint8_t keys[kTypeRunLimit];
  const std::size_t waiting = Plat().PeekKeys(keys, RunLookAhead(most));
  const std::size_t run = RunLength(reinterpret_cast<const char*>(keys), waiting);
  if (run == 0) return 0;
  SysopTakesTurn();
  const std::size_t typed = TypeRun(std::string_view(reinterpret_cast<const char*>(keys), run));
  Plat().SkipKeys(typed);
  session.chat.localKey = std::string(1, static_cast<char>(keys[typed - 1]));
  return typed;
}

bool PollCaller() {
  session.chat.remoteKey = ReadRemoteChar();
  HandleCallerChar();
  return !session.chat.remoteKey.empty();
}

bool PollCallerSide() {
  if (!session.commandLine.testMode) return PollCaller();
  session.chat.remoteKey.clear();
  if (Plat().KeyAvailable()) {
    session.chat.remoteKey = std::string(1, static_cast<char>(Plat().ReadKey()));
  }
  HandleCallerChar();
  return !session.chat.remoteKey.empty();
}

void HandleCallerChar() {
  if (session.chat.remoteKey.empty()) return;
  CallerTakesTurn();
  TypeChar(session.chat.remoteKey.str());
}

bool HandleLocalKey() {
  if (!Plat().KeyAvailable()) return false;
  const char key = static_cast<char>(Plat().ReadKey());
  session.chat.localKey = std::string(1, key);
  // A menu key may lead to a question that waits for the sysop.
  if (key == keys::kExtended || key == keys::kEsc) FlushChatLog();
  SysopTakesTurn();
  if (key == keys::kExtended) {
    const char scan = static_cast<char>(Plat().ReadKey());
    session.chat.localKey = std::string(1, scan);
    ActOnExtendedKey(static_cast<unsigned char>(scan));
    DispatchMenus();
  } else if (key == keys::kEsc) {
    session.menus.menuState = Menu::kMain;
    MainMenuKey(session.chat.localKey.view());
    session.chat.localKey.clear();
  } else {
    TypeChar(session.chat.localKey.str());
  }
  return true;
}

void SendMacro(int n) {
  const Text<45>& macro = session.config.macroTexts[n];
  WriteBoth(macro.view());
  session.chat.lineBuffer += macro;
  if (session.config.logEnabled) session.chat.logLine += macro;
}

}  // namespace gabby
