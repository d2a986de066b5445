// The telnet protocol of a caller's connection, byte by byte: what we offer,
// what the client's commands leave behind, and how Enter arrives.
#include "platform/linux/telnet_session.h"

#include <gtest/gtest.h>

#include <string>

#include "support/text_helpers.h"

namespace gabby {
namespace {

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr int NOP = 241, AYT = 246;
constexpr int BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

using testing::Bytes;

void Feed(TelnetSession& session, const std::string& bytes) {
  session.Receive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// What the caller typed, with the stream cut into two reads at every place,
// and delivered a byte at a time: the result must never depend on the cuts.
void ExpectCleanAtEveryCut(const std::string& wire, const std::string& clean) {
  for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
    TelnetSession session;
    Feed(session, wire.substr(0, cut));
    Feed(session, wire.substr(cut));
    EXPECT_EQ(session.FromNetwork(), clean) << "cut after byte " << cut;
  }
  TelnetSession session;
  for (char c : wire) Feed(session, std::string(1, c));
  EXPECT_EQ(session.FromNetwork(), clean) << "byte by byte";
}

TEST(TelnetSession, OffersEchoSuppressGoAheadAndBinary) {
  TelnetSession session;
  session.Negotiate();
  EXPECT_EQ(session.ToNetwork(), Bytes({IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, SGA, IAC, WILL, BINARY,
                                        IAC, DO, BINARY}));
  EXPECT_EQ(session.FromNetwork(), "");
}

TEST(TelnetSession, AnswersTheClientsNegotiation) {
  TelnetSession session;
  session.Negotiate();
  session.ToNetwork().clear();
  // Agreement to what we offered needs no answer.
  Feed(session, Bytes({IAC, DO, ECHO, IAC, DO, SGA, IAC, WILL, SGA, IAC, DO, BINARY, IAC, WILL, BINARY}));
  EXPECT_EQ(session.ToNetwork(), "");
  // Options we do not support are refused, whichever side offers them.
  Feed(session, Bytes({IAC, WILL, NAWS, IAC, DO, TTYPE}));
  EXPECT_EQ(session.ToNetwork(), Bytes({IAC, DONT, NAWS, IAC, WONT, TTYPE}));
  // A client that refuses binary gets no argument about it.
  TelnetSession refusing;
  refusing.Negotiate();
  refusing.ToNetwork().clear();
  Feed(refusing, Bytes({IAC, DONT, BINARY, IAC, WONT, BINARY}));
  EXPECT_EQ(refusing.ToNetwork(), "");
  EXPECT_EQ(session.FromNetwork(), "");
  EXPECT_EQ(refusing.FromNetwork(), "");
}

TEST(TelnetSession, AClientThatAsksFirstIsAnswered) {
  TelnetSession session;
  Feed(session, Bytes({IAC, DO, ECHO, IAC, WILL, ECHO}));
  // We echo, so the client must not.
  EXPECT_EQ(session.ToNetwork(), Bytes({IAC, WILL, ECHO, IAC, DONT, ECHO}));
}

TEST(TelnetSession, CommandsAndSubnegotiationsAreStrippedEvenWhenSplit) {
  const std::string wire = "a" + Bytes({IAC, NOP}) + "b" +
                           Bytes({IAC, SB, NAWS, 0, 80, 0, IAC, IAC, IAC, SE}) + "c" + Bytes({IAC, AYT}) +
                           "d" + Bytes({IAC, WILL, NAWS}) + "e";
  ExpectCleanAtEveryCut(wire, "abcde");
}

TEST(TelnetSession, DoubledIacIsOneDataByte) {
  ExpectCleanAtEveryCut(Bytes({'x', IAC, IAC, 'y', IAC, IAC}), Bytes({'x', 0xFF, 'y', 0xFF}));
}

TEST(TelnetSession, SendDoublesIac) {
  TelnetSession session;
  const std::string text = Bytes({'a', 0xFF, 'b', 0xFF, 0xFF, '\r', '\n', 0});
  session.Send(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_EQ(session.ToNetwork(), Bytes({'a', IAC, IAC, 'b', IAC, IAC, IAC, IAC, '\r', '\n', 0}));
}

TEST(TelnetSession, EnterArrivesAsOneCr) {
  const struct {
    std::string wire, clean;
  } cases[] = {
      {Bytes({'x', '\r', 0, 'y'}), "x\ry"},
      {"x\r\ny", "x\ry"},
      {"x\ry", "x\ry"},                         // binary mode: CR alone
      {"x\r", "x\r"},                           // nothing after it yet
      {"\r\r\n", "\r\r"},                       // only the LF after a CR goes
      {"\r\n\n", "\r\n"},                       // a second LF is the caller's
      {Bytes({'\r', 0, 0}), Bytes({'\r', 0})},  // ... and so is a second NUL
      {"a\nb", "a\nb"},                         // LF without CR stays
      {"\r" + Bytes({IAC, NOP}) + "\n", "\r"},  // a command between them changes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.wire));
    ExpectCleanAtEveryCut(c.wire, c.clean);
  }
}

}  // namespace
}  // namespace gabby
