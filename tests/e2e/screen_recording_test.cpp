// Recordings of the caller's screen (RECORD=): the file a run leaves, event
// by event against what the line carried and what the caller's terminal
// showed, and the ways a recording cannot be made or kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "platform/sim/caller_screen.h"
#include "platform/utf8_conversion.h"
#include "support/bbs_fixture.h"
#include "support/json_lines.h"

namespace gabby::testing {
namespace {

using keys::kScanAltX;

constexpr const char* kRecordDir = "C:\\REC";
constexpr const char* kCastName = "2026-12-22_1430_node1.cast";
// The recording starts once the line is open: the start-up takes until the
// timer's first tick edge, 55 ms in. Its times count from there.
constexpr uint64_t kRecordingStartMs = 55;

struct CastEvent {
  uint64_t ms = 0;
  std::string kind;
  std::string text;  // UTF-8
};

// A recording as a player reads it: a header line, then one event a line,
// each at its time on the virtual clock.
struct Cast {
  std::optional<JsonValue> header;
  std::vector<CastEvent> events;
  // Lines that are no JSON, or no event; and whether the file ends with a
  // whole line.
  std::vector<std::string> badLines;
  bool endsWithLineEnd = false;
};

Cast ReadCast(const std::string& content) {
  Cast cast;
  cast.endsWithLineEnd = !content.empty() && content.back() == '\n';
  std::size_t start = 0;
  for (std::size_t end = content.find('\n'); start < content.size();
       start = end + 1, end = content.find('\n', start)) {
    const std::string line = content.substr(start, end - start);
    std::optional<JsonValue> value = ParseJson(line);
    if (!cast.header) {
      if (value && value->kind == JsonValue::Kind::kObject) {
        cast.header = value;
      } else {
        cast.badLines.push_back(line);
      }
    } else if (value && value->items.size() == 3 &&
               value->items[0].kind == JsonValue::Kind::kNumber &&
               value->items[1].kind == JsonValue::Kind::kString &&
               value->items[2].kind == JsonValue::Kind::kString) {
      const auto ms = static_cast<uint64_t>(std::llround(value->items[0].number * 1000));
      cast.events.push_back({kRecordingStartMs + ms, value->items[1].text, value->items[2].text});
    } else {
      cast.badLines.push_back(line);
    }
    if (end == std::string::npos) break;
  }
  return cast;
}

std::string Utf8OfCp437(std::string_view cp437) {
  std::string utf8;
  AppendCp437AsUtf8(utf8, reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size());
  return utf8;
}

// The first cell where two screens differ, in character or colour; "" when
// none does.
std::string ScreenDifference(const sim::CallerScreen& a, const sim::CallerScreen& b) {
  if (a.Rows() != b.Rows() || a.Columns() != b.Columns()) return "sizes differ";
  for (int row = 1; row <= a.Rows(); ++row) {
    for (int column = 1; column <= a.Columns(); ++column) {
      const sim::CallerCell x = a.Cell(column, row);
      const sim::CallerCell y = b.Cell(column, row);
      if (x.ch != y.ch || x.PcColour() != y.PcColour() || x.PcBackground() != y.PcBackground()) {
        return "row " + std::to_string(row) + " column " + std::to_string(column) + ": \"" +
               a.Row(row) + "\" against \"" + b.Row(row) + "\"";
      }
    }
  }
  if (a.CursorRow() != b.CursorRow() || a.CursorColumn() != b.CursorColumn()) return "cursor";
  return "";
}

class RecordingTest : public BbsTest {
 protected:
  void SetUp() override {
    BbsTest::SetUp();
    // The caller's terminal has the size of the caller's record.
    pc.CallerTerminal(80, 24);
    std::filesystem::create_directories(pc.PathOf("REC"));
  }

  void InstallRecordingBbs(std::vector<std::string> ctl = {}) {
    ctl.insert(ctl.begin(), {"USERCOL=11", "SYSCOL=14", std::string("RECORD=") + kRecordDir});
    InstallBbs(ctl);
  }

  std::string CastPath(std::string_view name = kCastName) const {
    return std::string(kRecordDir) + "\\" + std::string(name);
  }
  Cast Recording(std::string_view name = kCastName) const {
    return ReadCast(pc.ReadFile(CastPath(name)));
  }

  std::vector<std::string> RecordingFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(pc.PathOf("REC")))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // What the caller types, byte by byte or all at once, and what the
  // recording should say it typed, by the time it came.
  void CallerTypes(uint64_t atMs, std::string_view text, uint32_t step) {
    pc.CallerTypes(atMs, text, step);
    for (std::size_t i = 0; i < text.size(); ++i) typed_[atMs + i * step] += text[i];
  }
  void CallerPastes(uint64_t atMs, std::string_view lineBytes, std::string_view utf8) {
    pc.Caller(atMs, lineBytes);
    typed_[atMs] += utf8;
  }

  // Each output event holds exactly the next bytes the line carried, all
  // sent at the event's time; after each, the recording played into a
  // terminal shows what the caller's terminal showed after those bytes.
  void ExpectOutputEventsAsTheLineCarriedThem(const Cast& cast, bool callerUtf8) {
    sim::CallerScreen replayed(80, 24);
    replayed.ReadsUtf8(true);
    sim::CallerScreen caller(80, 24);
    caller.ReadsUtf8(callerUtf8);
    const std::vector<sim::SentByte>& sent = pc.Sent();
    std::size_t next = 0;
    int outputEvents = 0;
    for (const CastEvent& event : cast.events) {
      if (event.kind != "o") continue;
      ++outputEvents;
      std::string carried;
      while (carried.size() < event.text.size() && next < sent.size()) {
        const sim::SentByte byte = sent[next++];
        ASSERT_EQ(byte.ms, event.ms) << "event " << outputEvents << ": " << event.text;
        const std::string one(1, static_cast<char>(byte.byte));
        carried += callerUtf8 ? one : Utf8OfCp437(one);
        caller.Feed(byte.byte);
      }
      ASSERT_EQ(carried, event.text) << "event " << outputEvents;
      replayed.Feed(event.text);
      ASSERT_EQ(ScreenDifference(replayed, caller), "") << "after event " << outputEvents;
    }
    EXPECT_EQ(next, sent.size()) << "bytes sent that the recording lacks";
    EXPECT_EQ(ScreenDifference(replayed, pc.CallerSees()), "");
  }

  void ExpectInputEventsAsTyped(const Cast& cast) {
    std::map<uint64_t, std::string> recorded;
    for (const CastEvent& event : cast.events) {
      if (event.kind == "i") recorded[event.ms] += event.text;
    }
    EXPECT_EQ(recorded, typed_);
  }

  std::map<uint64_t, std::string> typed_;
};

class RecordedChatTest : public RecordingTest, public ::testing::WithParamInterface<bool> {};

// A yell answered by the sysop, both sides typing (the caller a letter
// CP437 and UTF-8 spell differently, quotes and a backslash), a
// substitution, and Alt-X.
TEST_P(RecordedChatTest, ThePageAndTheChatEventByEvent) {
  const bool utf8 = GetParam();
  if (utf8) pc.CallerTerminalUtf8();
  InstallRecordingBbs({"\"BRB\" \"@be right back\""});
  pc.Key(1000, " ");  // answers the page
  CallerTypes(3000, "Hello\r", 100);
  pc.Type(4000, "hi, brb\r", 100);
  CallerPastes(6000, utf8 ? "caf\xC3\xA9 \"ok\" \\o/\r" : "caf\x82 \"ok\" \\o/\r",
               "caf\xC3\xA9 \"ok\" \\o/\r");
  pc.ExtendedKey(8000, kScanAltX);
  ASSERT_EQ(
      RunGabby(utf8 ? std::vector<std::string>{"-U", "-eutf-8"} : std::vector<std::string>{"-U"}),
      0);

  const Cast cast = Recording();
  EXPECT_TRUE(cast.badLines.empty()) << cast.badLines.front();
  EXPECT_TRUE(cast.endsWithLineEnd);
  ASSERT_TRUE(cast.header);
  EXPECT_EQ(cast.header->Member("version")->number, 2);
  EXPECT_EQ(cast.header->Member("width")->number, 80);
  EXPECT_EQ(cast.header->Member("height")->number, 24);
  const std::string title = cast.header->Member("title")->text;
  EXPECT_NE(title.find("JOHN SMITH"), std::string::npos) << title;
  EXPECT_NE(title.find("Sam Sysop"), std::string::npos) << title;
  for (std::size_t i = 1; i < cast.events.size(); ++i)
    ASSERT_LE(cast.events[i - 1].ms, cast.events[i].ms);

  ExpectOutputEventsAsTheLineCarriedThem(cast, utf8);
  ExpectInputEventsAsTyped(cast);
  // What the caller pasted comes before its echo.
  const auto pasted = std::find_if(cast.events.begin(), cast.events.end(), [](const CastEvent& e) {
    return e.text.find("caf") != std::string::npos;
  });
  ASSERT_NE(pasted, cast.events.end());
  EXPECT_EQ(pasted->kind, "i");
  // The page, the chat with its substitution and the closing banner are
  // all in it.
  const std::string whole = pc.ReadFile(CastPath());
  for (const char* seen : {"Yell!", "be right back", "caf\xC3\xA9", "Chatmode Ends"})
    EXPECT_NE(whole.find(seen), std::string::npos) << seen;

  struct stat st {};
  ASSERT_EQ(stat(pc.PathOf(CastPath()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(CallerCharsets, RecordedChatTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Utf8" : "Cp437"; });

enum class Cut { kCarrierLost, kFrozen };

class CutShortTest : public RecordingTest, public ::testing::WithParamInterface<Cut> {};

// A chat that ends without its orderly end (the caller hangs up, or the
// program stops dead as in a crash) leaves a file that plays to the end of
// what the caller saw.
TEST_P(CutShortTest, LeavesAFileWhoseEveryLineParses) {
  InstallRecordingBbs();
  CallerTypes(1000, "Hello there\r", 100);
  pc.Type(3000, "Hi", 100);
  if (GetParam() == Cut::kCarrierLost) {
    pc.Carrier(3150, false);
    ASSERT_EQ(RunGabby({"-S"}), 0);
  } else {
    pc.StopAt(3150);
    ASSERT_EQ(RunGabby({"-S"}), sim::SimulatedPc::kStopped);
  }
  const Cast cast = Recording();
  EXPECT_TRUE(cast.badLines.empty()) << cast.badLines.front();
  EXPECT_TRUE(cast.endsWithLineEnd);
  ASSERT_TRUE(cast.header);
  ExpectOutputEventsAsTheLineCarriedThem(cast, false);
  ExpectInputEventsAsTyped(cast);
}

INSTANTIATE_TEST_SUITE_P(Ways, CutShortTest, ::testing::Values(Cut::kCarrierLost, Cut::kFrozen),
                         [](const auto& info) {
                           return info.param == Cut::kCarrierLost ? "CarrierLost" : "Frozen";
                         });

TEST_F(RecordingTest, ANameTakenGetsASuffixAndTheOldFileStays) {
  pc.WriteFile(CastPath(), "an earlier chat\n");
  pc.WriteFile(CastPath("2026-12-22_1430_node1-2.cast"), "another\n");
  InstallRecordingBbs();
  CallerTypes(1000, "Hi\r", 100);
  pc.ExtendedKey(3000, kScanAltX);
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_EQ(pc.ReadFile(CastPath()), "an earlier chat\n");
  EXPECT_EQ(pc.ReadFile(CastPath("2026-12-22_1430_node1-2.cast")), "another\n");
  const Cast cast = Recording("2026-12-22_1430_node1-3.cast");
  ASSERT_TRUE(cast.header);
  EXPECT_TRUE(cast.badLines.empty());
  ExpectInputEventsAsTyped(cast);
}

TEST_F(RecordingTest, NothingIsRecordedWithoutTheKey) {
  InstallBbs({"USERCOL=11"});
  pc.ExtendedKey(2000, kScanAltX);
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_TRUE(RecordingFiles().empty());
}

int Count(const std::string& text, std::string_view part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct UnwritableCase {
  const char* name;
  const char* directory;
};

class UnwritableTest : public RecordingTest,
                       public ::testing::WithParamInterface<UnwritableCase> {};

// One line in the log and on the console, and the chat goes on.
TEST_P(UnwritableTest, TheChatGoesOnUnrecorded) {
  InstallBbs({"USERCOL=11", std::string("RECORD=") + GetParam().directory});
  CallerTypes(1000, "Hello\r", 100);
  pc.StopAt(3000);
  ASSERT_EQ(RunGabby({"-S"}), sim::SimulatedPc::kStopped);
  EXPECT_NE(CallerRowOf("Hello"), 0);
  EXPECT_NE(SysopRowOf("Not recording"), 0);
  EXPECT_NE(SysopRowOf("Hello"), 0);
  EXPECT_EQ(Count(Log(), "Not recording"), 1) << Log();
  EXPECT_TRUE(RecordingFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Directories, UnwritableTest,
                         ::testing::Values(UnwritableCase{"Missing", "C:\\NOWHERE"},
                                           UnwritableCase{"AFileInstead", "C:\\BBS\\USER.DAT"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that fills during the chat stops the recording once, keeping
// what it holds; the chat and its log go on.
TEST_F(RecordingTest, AFullDiskStopsTheRecordingOnce) {
  pc.MakeFull(CastPath(), 1500);
  InstallRecordingBbs();
  CallerTypes(1000, "Hello, how are you doing today?\r", 100);
  pc.Type(5000, "Fine, thanks\r", 100);
  pc.ExtendedKey(8000, kScanAltX);
  ASSERT_EQ(RunGabby({"-S"}), 0);
  EXPECT_EQ(Count(Log(), "Recording stopped"), 1) << Log();
  EXPECT_NE(Log().find("Fine, thanks"), std::string::npos);
  // The note stands on a line of its own: the chat's next line is not
  // joined to it.
  const std::string log = Log();
  const std::size_t note = log.find("*** Recording stopped");
  ASSERT_NE(note, std::string::npos);
  const std::size_t end = log.find("\r\n", note);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(log.substr(end - 4, 4), " ***") << log;
  const Cast cast = Recording();
  ASSERT_TRUE(cast.header);
  EXPECT_FALSE(cast.events.empty());
}

}  // namespace
}  // namespace gabby::testing
