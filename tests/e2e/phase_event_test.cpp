// Every phase of a session against every way the world can end it: the
// caller's carrier lost, SIGTERM, SIGHUP and the sysop's console gone. Each
// ends the session the orderly way within a second (the shell first runs to
// its end): the exit code the BBS expects, GABBY.LOG closed with every
// finished line, and the line handed back to the BBS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session_end.h"
#include "support/bbs_fixture.h"

namespace gabby::testing {
namespace {

using keys::ScanAlt;

enum class Event { kCarrierLost, kSigterm, kSighup, kConsoleLost };

constexpr const char* kScriptPath = "C:\\GABBY\\COSYS101.GAB";
constexpr const char* kStoryPath = "C:\\GABBY\\STORY.TXT";
// The caller's line every sysop's chat starts with, finished before the phase.
constexpr const char* kFinishedLine = "Hello there";
// F1 is taken at the end of the page's first round; the co-sysop starts then.
constexpr uint64_t kCoSysopStartMs = 55 + 1590;
constexpr uint32_t kShellMs = 10000;
// A session that missed the event would still end here, far too late.
constexpr uint64_t kLateEndMs = 600000;

std::string LongText(const char* word, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += word;
  return text;
}

struct Phase {
  const char* name;
  // Lays out the phase on the machine; returns when the event is to come.
  uint64_t (*setUp)(sim::SimulatedPc& pc);
  std::vector<std::string> arguments = {"-S"};
  int exitCode = kExitNormal;
  // The log holds this finished line and its closing frame; nullptr: the
  // phase has no log to close.
  const char* loggedLine = kFinishedLine;
  // How long the phase may go on after the event.
  uint64_t graceMs = 1000;
  // A lost carrier is no event where the carrier is already gone.
  bool carrierMatters = true;
  // What the caller never gets: the phase stopped short of it.
  const char* neverSent = nullptr;
};

uint64_t ChatStart(sim::SimulatedPc&) { return 0; }

uint64_t MidLine(sim::SimulatedPc& pc) {
  pc.CallerTypes(1000, "half a li", 50);
  return 2000;
}

uint64_t AbortQuestion(sim::SimulatedPc& pc) {
  pc.ExtendedKey(1000, keys::kScanAltA);
  return 2000;
}

uint64_t LogErrorWait(sim::SimulatedPc& pc) {
  pc.MakeUncreatable("C:\\GABBY\\GABBY.LOG");
  return 2000;
}

uint64_t FileNamePrompt(sim::SimulatedPc& pc) {
  pc.ExtendedKey(1000, keys::kScanAltF);
  pc.ExtendedKey(1100, keys::kScanAltD);
  pc.Type(1200, "NOT", 50);  // and no Enter
  return 2000;
}

uint64_t CannotFindWait(sim::SimulatedPc& pc) {
  pc.ExtendedKey(1000, keys::kScanAltF);
  pc.ExtendedKey(1100, keys::kScanAltD);
  pc.Type(1200, "NOFILE.TXT\r", 10);
  return 2000;
}

uint64_t CallerPanel(sim::SimulatedPc& pc) {
  pc.ExtendedKey(1000, ScanAlt('U'));
  return 2000;
}

uint64_t Page(sim::SimulatedPc&) { return 55 + 700; }

uint64_t CoSysopTyping(sim::SimulatedPc& pc) {
  pc.RandomNumbers({100});
  pc.WriteFile(kScriptPath, DosText({"[COSYSOPNAME]Robin Hood", "Hello John, how are you?",
                                     LongText("and so on ", 40)}));
  pc.ExtendedKey(100, keys::ScanF(1));
  return kCoSysopStartMs + 8000;
}

uint64_t CoSysopAnswerWait(sim::SimulatedPc& pc) {
  pc.RandomNumbers({100});
  pc.WriteFile(kScriptPath,
               DosText({"[COSYSOPNAME]Robin Hood", "Hello John, how are you?", "[QUESTION]Pizza?",
                        "[REPLY][YES]Me too!", "[ENDQUESTION]", "Bye."}));
  pc.ExtendedKey(100, keys::ScanF(1));
  // Slow typing keeps the question waiting for the rest of the answer.
  pc.CallerTypes(kCoSysopStartMs + 6000, "yyyyyyyyyy", 2000);
  return kCoSysopStartMs + 11000;
}

uint64_t StoryBox(sim::SimulatedPc& pc) {
  pc.RandomNumbers({50});
  pc.WriteFile(kStoryPath, DosText({"[COSYSOP]" + LongText("Once upon a time. ", 50)}));
  pc.ExtendedKey(1000, keys::kScanAltS);
  return 3000;
}

// The caller's key halts the story and asks the caller; the sysop's key
// meanwhile is no answer and must not wake that wait.
uint64_t StoryBoxHaltQuestion(sim::SimulatedPc& pc) {
  StoryBox(pc);
  pc.Caller(1500, "x");
  pc.Key(1700, "z");
  return 2500;
}

uint64_t Shell(sim::SimulatedPc& pc) {
  pc.ExtendedKey(1000, keys::kScanAltF);
  pc.ExtendedKey(1100, keys::kScanAltS);
  pc.ShellResult(0, kShellMs);
  return 2000;
}

uint64_t FileSend(sim::SimulatedPc& pc) {
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "line " + std::to_string(i) + "\r\n";
  pc.WriteFile("C:\\FILES\\BIG.TXT", lines);
  pc.ExtendedKey(1000, keys::kScanAltF);
  pc.ExtendedKey(1100, keys::kScanAltD);
  // The event comes with the Enter: the send starts, and stops after a line.
  return pc.Type(1200, "C:\\FILES\\BIG.TXT\r", 10) - 10;
}

uint64_t VoiceWait(sim::SimulatedPc& pc) {
  pc.ExtendedKey(1000, keys::kScanAltT);
  pc.ExtendedKey(2000, ScanAlt('V'));
  pc.ExtendedKey(20000, keys::kScanAltR);
  return 25000;
}

const Phase kPhases[] = {
    {"ChatStart", ChatStart, {"-S"}, kExitNormal, nullptr},
    {"MidLine", MidLine},
    {"AbortQuestion", AbortQuestion},
    {"LogErrorWait", LogErrorWait, {"-S"}, kExitNormal, nullptr},
    {"FileNamePrompt", FileNamePrompt},
    {"CannotFindWait", CannotFindWait},
    {"CallerPanel", CallerPanel},
    {"Page", Page, {"-U"}, kExitPageUnanswered, nullptr},
    {"CoSysopTyping", CoSysopTyping, {"-U"}, kExitPageUnanswered, " C> Hello John, how are you?"},
    {"CoSysopAnswerWait",
     CoSysopAnswerWait,
     {"-U"},
     kExitPageUnanswered,
     " C> Hello John, how are you?"},
    {"StoryBox", StoryBox},
    {"StoryBoxHaltQuestion", StoryBoxHaltQuestion},
    {"Shell", Shell, {"-S"}, kExitNormal, kFinishedLine, kShellMs + 1000},
    {"FileSend", FileSend, {"-S"}, kExitNormal, kFinishedLine, 1000, true, "line 19999"},
    {"VoiceWait", VoiceWait, {"-S"}, kExitNormal, kFinishedLine, 1000, false},
};

struct Case {
  const Phase* phase;
  Event event;
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Phase& phase : kPhases) {
    for (Event event :
         {Event::kCarrierLost, Event::kSigterm, Event::kSighup, Event::kConsoleLost}) {
      if (event == Event::kCarrierLost && !phase.carrierMatters) continue;
      cases.push_back({&phase, event});
    }
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  static constexpr const char* kEvents[] = {"CarrierLost", "Sigterm", "Sighup", "ConsoleLost"};
  return std::string(info.param.phase->name) + "_" + kEvents[static_cast<int>(info.param.event)];
}

class PhaseEventTest : public BbsTest, public ::testing::WithParamInterface<Case> {
 protected:
  void Schedule(Event event, uint64_t atMs) {
    switch (event) {
      case Event::kCarrierLost: pc.Carrier(atMs, false); break;
      case Event::kSigterm: pc.RequestEnd(atMs); break;
      case Event::kSighup: pc.HangUpSignal(atMs); break;
      case Event::kConsoleLost: pc.LoseConsole(atMs); break;
    }
  }
};

TEST_P(PhaseEventTest, EndsTheSessionOrderly) {
  const Phase& phase = *GetParam().phase;
  InstallBbs({"USERCOL=11", "SYSCOL=14", std::string("STORYBOX=") + kStoryPath});
  if (phase.arguments[0] == "-S") pc.CallerTypes(200, std::string(kFinishedLine) + "\r", 20);
  const uint64_t eventMs = phase.setUp(pc);
  pc.ExtendedKey(kLateEndMs, ScanAlt('X'));
  pc.TimeLimitMs(kLateEndMs + 60000);
  Schedule(GetParam().event, eventMs);

  EXPECT_EQ(RunGabby(phase.arguments), phase.exitCode);
  EXPECT_GE(pc.Now(), eventMs);
  EXPECT_LE(pc.Now(), eventMs + phase.graceMs);
  if (phase.loggedLine != nullptr) {
    const std::string log = Log();
    EXPECT_NE(log.find(std::string(phase.loggedLine) + "\r\n"), std::string::npos) << log;
    const std::string closing = " *** with: JOHN SMITH\r\n";
    const std::size_t closed = log.rfind("\r\n*** Log closed: ");
    ASSERT_NE(closed, std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - closing.size()), closing) << log;
    EXPECT_EQ(log.find("\r\n", closed + 2), log.size() - 2) << "the closing line is the last";
  }
  if (phase.neverSent != nullptr) {
    EXPECT_EQ(pc.SentText().find(phase.neverSent), std::string::npos);
  }
  // The line goes back to the BBS: the driver's last call is its deinit.
  ASSERT_FALSE(pc.FossilCalls().empty());
  EXPECT_EQ(pc.FossilCalls().back().function, 0x05);
}

INSTANTIATE_TEST_SUITE_P(Table, PhaseEventTest, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace gabby::testing
