#include "cosysop/script_questions.h"

#include <cstdint>
#include <string>

#include "chat/chat_input.h"
#include "cosysop/script_interpreter.h"
#include "hostkit/clock_stamp.h"
#include "hostkit/io_errors.h"
#include "hostkit/timing.h"
#include "line/fossil.h"
#include "line/output.h"
#include "platform/platform.h"
#include "script/script_language.h"
#include "script/script_reading.h"
#include "session/session_end.h"
#include "session/session_state.h"
#include "session/session_waits.h"

namespace gabby {

namespace {

constexpr int kErrorLabelMissing = 6;
constexpr int64_t kQuietSeconds = 3;
constexpr uint16_t kAfterAnswerMs = 1000;
constexpr std::string_view kNoAnswer = "NOANSWER";
// A script that jumps round in a circle without typing waits this long at
// each turn, so the sysop's key, ESC and a lost caller still come through.
constexpr uint32_t kCircleWaitMs = 100;

int64_t ClockSeconds() {
  ReadClock(session.flow.clockNow);
  return SecondsSince1970(session.flow.clockNow);
}

// Until the whole-second clock moves on, unless input comes first: the
// caller's, or the sysop's key that ends the answer (in test mode the key
// is not looked at, so it must not end the wait either).
void WaitForNextSecond() {
  const uint32_t hundredths = Plat().Time().hundredths;
  const uint32_t ms = hundredths >= 100 ? 10 : 1000 - hundredths * 10;
  if (session.commandLine.testMode) {
    Plat().WaitForCallerByte(ms);
  } else {
    Plat().WaitForInput(ms);
  }
}

void PauseInCircle() {
  Plat().WaitForInput(kCircleWaitMs);
  if (SessionMustEnd()) EndSession();
}

}  // namespace

void ReadCallerAnswer(ScriptRun& run) {
  run.callerReply.clear();
  FlushLocalKeyboard();
  PurgeRemoteInput();
  int64_t last = ClockSeconds();
  for (;;) {
    if (SessionMustEnd()) EndSession();
    // The caller's characters show and are logged like any chat input.
    const bool typed = PollCallerSide();
    if (typed && session.chat.remoteKey == "\r") {
      DelayMs(kAfterAnswerMs);
      last = 0;
    } else if (typed) {
      last = SecondsSince1970(session.flow.clockNow);
      run.callerReply += UpperCaseText(session.chat.remoteKey.view());
    }
    // The sysop's key ends the answer and stays waiting for the take-over.
    if (!session.commandLine.testMode && Plat().KeyAvailable()) last = 0;
    if (ClockSeconds() - last > kQuietSeconds) break;
    if (!typed) WaitForNextSecond();
  }
  if (run.callerReply.empty()) run.callerReply = kNoAnswer;
  run.callerReply += ' ';
}

void CompareReply(ScriptRun& run) {
  run.expectedReply = run.workText;
  run.expectedReply += ' ';
  if (ReplyMatches(run.expectedReply.view(), run.callerReply.view())) FollowReply(run);
}

void FollowReply(ScriptRun& run) {
  TypeParagraph(run, run.scriptLine.view());
  const ReplyContinuation next = WhereReplyGoesOn(UpperCaseText(run.scriptLine.view()));
  if (!next.fromStart) {
    SkipToMarker(run, next.marker);
    return;
  }
  JumpToLabel(run, next.marker);
}

void SkipToMarker(ScriptRun& run, std::string_view target) {
  const std::string wanted(target);
  Line line;
  const std::size_t p = SeekMarker(run.scriptFile, wanted, line).position;
  if (p == 0) FatalError(kErrorLabelMissing, wanted);
  // The character after the target is the label's "]"; what follows it on
  // the line is typed.
  const std::size_t rest = p + wanted.size();
  if (line.size() > rest) {
    TypeText(run, line.view().substr(rest));
    WriteBothLine("");
  }
}

void JumpToLabel(ScriptRun& run, std::string_view label) {
  const std::string wanted(label);
  if (!run.typedSinceJump) PauseInCircle();
  run.typedSinceJump = false;
  // A script that cannot be opened again reads as empty: the label is then
  // missing like any other.
  CloseTextFile(run.scriptFile);
  OpenTextFile(run.scriptFile, run.scriptPath);
  LastIoError();
  SkipToMarker(run, wanted);
}

}  // namespace gabby
