// A caller whose terminal speaks UTF-8: the two conversions, and the Linux
// line that applies them, in front of a plain and a telnet connection.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/linux/line_utf8.h"
#include "platform/utf8_conversion.h"
#include "session/caller_charset.h"
#include "support/text_helpers.h"

namespace gabby {
namespace {

using testing::Bytes;

// Converts text between CP437, which the program uses, and UTF-8, which the caller's terminal
// uses, first by the bare functions and then through a line that wraps another line. Output needs
// no state, since each CP437 byte becomes one whole character. Input does: a character may be
// split across reads, so the decoder keeps its beginning until the rest arrives. The wrapper takes
// ownership of the inner line and can give it back. Over telnet it sits above the telnet line, so
// that it sees only text.
std::string ToUtf8(const std::string& cp437) {
  std::string out;
  AppendCp437AsUtf8(out, reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size());
  return out;
}

// The caller's bytes through one decoder, in the pieces given (as the
// reads of the line bring them).
std::string ToCp437(const std::vector<std::string>& pieces) {
  // One decoder serves all the pieces, because it carries an unfinished character from one to the
  // next; a new one for each piece would lose it.
  Utf8Decoder decoder;
  std::string out;
  uint8_t given[Utf8Decoder::kMostOut];
  for (const std::string& piece : pieces) {
    for (char c : piece) {
      // A byte may give nothing, one byte or several. For C3h and then A, the first call gives
      // nothing and the second gives two bytes, "?A", hence a buffer of kMostOut.
      const int n = decoder.Take(static_cast<uint8_t>(c), given);
      out.append(reinterpret_cast<const char*>(given), static_cast<std::size_t>(n));
    }
  }
  return out;
}

TEST(Utf8Conversion, EveryByteRoundTripsAndTheLowerHalfPassesAsItIs) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = ToUtf8(byte);
    std::string expected;
    AppendUtf8(expected, Cp437ToUnicode(static_cast<uint8_t>(b)));
    EXPECT_EQ(utf8, expected) << b;
    // Below 80h a byte is its own UTF-8; from 80h up every character takes at least two bytes.
    EXPECT_EQ(utf8.size() == 1, b < 0x80) << b;
    EXPECT_EQ(ToCp437({utf8}), byte) << b;
  }
  // ANSI sequences and the control characters stay what they are.
  const std::string controls = "\x1b[1;33m\r\n\b\a\x0c";
  EXPECT_EQ(ToUtf8(controls), controls);
  EXPECT_EQ(ToCp437({controls}), controls);
}

// The pieces are fed one after another, as separate reads would be. The name in what becomes part
// of the test's name, so it may hold only letters, digits and underscores and must be unique.
struct Incoming {
  const char* what;
  std::vector<std::string> pieces;
  std::string cp437;
};

class Utf8Incoming : public ::testing::TestWithParam<Incoming> {};

TEST_P(Utf8Incoming, BecomesCp437) { EXPECT_EQ(ToCp437(GetParam().pieces), GetParam().cp437); }

// A well-formed character that CP437 lacks gives one question mark, however many bytes it has. A
// sequence cut short also gives one, and the byte that cut it is then read afresh: E2h 95h C3h A9h
// gives "?" and 82h. Overlong forms, surrogates and values beyond Unicode give one for each byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Incoming,
    ::testing::Values(Incoming{"e_acute", {"caf\xC3\xA9"}, "caf\x82"},
                      Incoming{"box_and_shade", {"\xE2\x95\x94\xE2\x96\x91"}, Bytes({0xC9, 0xB0})},
                      Incoming{"no_break_space", {"\xC2\xA0"}, "\xFF"},
                      Incoming{"euro_sign_cp437_lacks", {"\xE2\x82\xAC!"}, "?!"},
                      Incoming{"emoji_is_one_mark", {"\xF0\x9F\x98\x80x"}, "?x"},
                      Incoming{"split_two_bytes", {"\xC3", "\xA9"}, "\x82"},
                      Incoming{"split_three_bytes", {"\xE2", "\x95", "\x90"}, "\xCD"},
                      Incoming{"split_emoji", {"\xF0\x9F", "\x98\x80"}, "?"},
                      Incoming{"stray_continuation", {"a\x80z"}, "a?z"},
                      Incoming{"cut_short_by_ascii",
                               {"\xC3"
                                "A"},
                               "?A"},
                      Incoming{"cut_short_by_a_new_character", {"\xE2\x95\xC3\xA9"}, "?\x82"},
                      Incoming{"overlong_slash", {"\xC0\xAF"}, "??"},
                      Incoming{"overlong_three_bytes", {"\xE0\x80\xAF"}, "???"},
                      Incoming{"surrogate", {"\xED\xA0\x80"}, "???"},
                      Incoming{"beyond_unicode", {"\xF4\x90\x80\x80"}, "????"},
                      Incoming{"never_a_utf8_byte", {"\xFF\xFE"}, "??"}),
    [](const ::testing::TestParamInfo<Incoming>& info) { return info.param.what; });

TEST(Utf8Conversion, CodePointsCp437LacksBecomeAQuestionMark) {
  EXPECT_EQ(UnicodeToCp437(U'\u00E9'), 130);
  EXPECT_EQ(UnicodeToCp437(U'\u2550'), 0xCD);
  // The character ROM's pictures of the control codes are not typed as
  // control codes.
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), '?');
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), '?');
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), '?');
}

// An empty charset means the name is not recognised, which is distinct from either known charset.
struct NamedCharset {
  const char* name;
  std::optional<CallerCharset> charset;
};

class CharsetNames : public ::testing::TestWithParam<NamedCharset> {};

TEST_P(CharsetNames, AreKnownWithoutRegardToCaseAndDashes) {
  EXPECT_EQ(CharsetNamed(GetParam().name), GetParam().charset) << GetParam().name;
}

// Case, dashes, underscores and blanks around the name are ignored. ASCII counts as CP437, whose
// codes 20h to 7Eh are the same.
INSTANTIATE_TEST_SUITE_P(Names, CharsetNames,
                         ::testing::Values(NamedCharset{"utf-8", CallerCharset::kUtf8},
                                           NamedCharset{"UTF-8", CallerCharset::kUtf8},
                                           NamedCharset{"utf8", CallerCharset::kUtf8},
                                           NamedCharset{" Utf_8 ", CallerCharset::kUtf8},
                                           NamedCharset{"cp437", CallerCharset::kCp437},
                                           NamedCharset{"IBM437", CallerCharset::kCp437},
                                           NamedCharset{"CP-437", CallerCharset::kCp437},
                                           NamedCharset{"us-ascii", CallerCharset::kCp437},
                                           NamedCharset{"", std::nullopt},
                                           NamedCharset{"latin1", std::nullopt},
                                           NamedCharset{"utf-16", std::nullopt},
                                           NamedCharset{"cbm-ascii", std::nullopt}));

// ----- the Linux line -------------------------------------------------------------------

// The connection behind the converting line: what was written, whole
// writes apart, and the reads it gives, one a call.
class RecordingLine : public LineBackend {
 public:
  // One entry for each Write call, so a test can see whether a write was split or joined.
  std::vector<std::string> written;
  std::vector<std::string> reads;

  int InputFd() const override { return 7; }
  void ReadAvailable(std::deque<uint8_t>& input, std::size_t) override {
    // With no reads left the input stays as it is, like a line on which nothing has arrived.
    if (reads.empty()) return;
    input.insert(input.end(), reads.front().begin(), reads.front().end());
    // Each call uses up one entry, which keeps the boundaries between reads that the tests depend
    // on.
    reads.erase(reads.begin());
  }
  bool Carrier() override { return true; }
  void Write(const uint8_t* data, std::size_t n) override {
    written.emplace_back(reinterpret_cast<const char*>(data), n);
  }
  void Push() override {}
  void Flush(unsigned) override {}
  bool OutputEmpty() override { return true; }
  bool OutputFull() override { return false; }
  int PendingOutputFd() const override { return -1; }
  void SetDtr(bool) override {}
  void Release() override {}
};

// Makes a single ReadAvailable call, so the result shows what one read gives. It is empty if that
// read brought only the beginning of a character.
std::string Take(LineBackend& line) {
  std::deque<uint8_t> input;
  line.ReadAvailable(input, LineBackend::kReadPassLimit);
  return std::string(input.begin(), input.end());
}

TEST(Utf8Line, ConvertsEachWriteWholeAndJoinsACharacterSplitAcrossReads) {
  auto recording = std::make_unique<RecordingLine>();
  // The pointer is about to be moved into the converting line; this reference stays valid for as
  // long as some line owns the object.
  RecordingLine& inner = *recording;
  // The first two reads split an é and the last two split an emoji.
  inner.reads = {"caf\xC3", "\xA9!", "\xF0\x9F", "\x98\x80"};
  auto line = ConvertUtf8Line(std::move(recording));
  const std::string banner =
      "\x1b[0;32m\xC9\xCD\xBB Gr\x81\xE1"
      "e";
  line->Write(reinterpret_cast<const uint8_t*>(banner.data()), banner.size());
  line->Write(reinterpret_cast<const uint8_t*>("plain"), 5);
  // Two writes went in and two must come out, although the first grew in the conversion.
  ASSERT_EQ(inner.written.size(), 2u);
  EXPECT_EQ(inner.written[0],
            "\x1b[0;32m\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 Gr\xC3\xBC\xC3\x9F"
            "e");
  EXPECT_EQ(inner.written[1], "plain");
  // The C3h that ends the first read is held back and comes out as 82h with the A9h of the second.
  EXPECT_EQ(Take(*line), "caf");
  EXPECT_EQ(Take(*line), "\x82!");
  EXPECT_EQ(Take(*line), "");
  EXPECT_EQ(Take(*line), "?");
  // Asked twice, the line converts once; asked to stop, the connection is
  // handed back as it was.
  auto same = ConvertUtf8Line(std::move(line));
  same->Write(reinterpret_cast<const uint8_t*>("\x82"), 1);
  // A second conversion on top would have taken C3h and A9h for two CP437 characters and written
  // more bytes.
  EXPECT_EQ(inner.written.back(), "\xC3\xA9");
  auto plain = StopConvertingUtf8(std::move(same));
  // The same object comes back, not a copy or another wrapper.
  EXPECT_EQ(plain.get(), &inner);
}

// Reads what arrives within a second, up to count bytes.
std::string ReadPeer(int fd, std::size_t count) {
  std::string got;
  char buffer[256];
  while (got.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) break;
    // Asks for no more than is still wanted, so later bytes stay in the socket for the next call.
    const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// Telnet's commands leave the input before it is read as UTF-8, so one in
// the middle of a character does not cut it; CP437's FFh goes out as
// UTF-8, which has no byte a telnet client could take for a command.
TEST(Utf8Line, WorksAboveTelnet) {
  int sv[2];
  // The line works on sv[0], and the test plays the caller on sv[1].
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  std::string error;
  auto line = ConvertUtf8Line(OpenTelnetLine(sv[0], error));
  ASSERT_TRUE(line) << error;
  constexpr int IAC = 255, NOP = 241;
  // The telnet line sends 15 bytes of its own on opening. They are read off first, or they would
  // stand before the converted text checked below.
  const std::string offer = ReadPeer(sv[1], 15);
  ASSERT_EQ(offer.size(), 15u);
  // The command sits between the two bytes of an é. Telnet sends a bare carriage return as CR NUL,
  // so the NUL must not reach the program.
  const std::string typed = Bytes({0xC3, IAC, NOP, 0xA9, '\r', 0});
  ASSERT_EQ(write(sv[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::string got;
  // The bytes may arrive over several reads, so this tries up to 50 times with waits of 100 ms,
  // about five seconds at most.
  for (int tries = 0; tries < 50 && got.size() < 2; ++tries) {
    pollfd p{line->InputFd(), POLLIN, 0};
    poll(&p, 1, 100);
    got += Take(*line);
  }
  EXPECT_EQ(got, "\x82\r");
  const std::string sent = "\xFF\xCD";
  line->Write(reinterpret_cast<const uint8_t*>(sent.data()), sent.size());
  line->Flush(1000);
  // FFh becomes the two bytes of a no-break space and CDh the three of a double line, five in all.
  EXPECT_EQ(ReadPeer(sv[1], 5), "\xC2\xA0\xE2\x95\x90");
  // The line is destroyed while the descriptor it was opened on is still open.
  line.reset();
  close(sv[0]);
  close(sv[1]);
}

}  // namespace
}  // namespace gabby
