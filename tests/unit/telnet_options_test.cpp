// Telnet options we never agreed to: offers are refused, and their
// subnegotiations change nothing, above all not a switch to compressed input
// (which would turn a few kilobytes on the wire into a gigabyte).
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/telnet_session.h"
#include "support/deflate_bomb.h"
#include "support/text_helpers.h"

namespace gabby {
namespace {

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr int ECHO = 1, SGA = 3, NAWS = 31, COMPRESS2 = 86, EXOPL = 255;

using testing::Bytes;
using testing::DeflateBomb;

// Feeds the wire to a fresh session in two reads split at cut, and returns the data left once
// commands are stripped. cut may be 0 or wire.size(), which makes one read empty, but not more, as
// the second length would wrap around.
std::string Received(const std::string& wire, std::size_t cut) {
  TelnetSession session;
  session.Negotiate();
  session.Receive(reinterpret_cast<const uint8_t*>(wire.data()), cut);
  session.Receive(reinterpret_cast<const uint8_t*>(wire.data()) + cut, wire.size() - cut);
  return session.FromNetwork();
}

TEST(TelnetOptions, SubnegotiationsOfOptionsNeverAgreedChangeNothing) {
  // An empty subnegotiation is the start signal: a receiver that obeyed it would treat each byte
  // after SE as compressed, so the plain "hello" below would not survive.
  const std::string startCompressing = Bytes({IAC, SB, COMPRESS2, IAC, SE});
  const struct {
    const char* what;
    std::string wire, clean;
  } cases[] = {
      {"compression started", startCompressing + "hello", "hello"},
      {"compression offered first", Bytes({IAC, WILL, COMPRESS2}) + startCompressing + "hello",
       "hello"},
      {"an option we do agree to", Bytes({IAC, DO, ECHO, IAC, SB, ECHO, 1, IAC, SE}) + "hi", "hi"},
      {"a command inside one we agree to",
       Bytes({IAC, DO, ECHO, IAC, SB, ECHO, 7, IAC, WILL, SGA}) + "hi" + Bytes({IAC, DO, SGA}) +
           "ok",
       "hiok"},
      {"IAC IAC inside does not end it", Bytes({IAC, SB, NAWS, IAC, IAC, SE, 'x', IAC, SE}) + "ok",
       "ok"},
      {"a command inside ends it", Bytes({IAC, SB, NAWS, 0, IAC, WILL, SGA}) + "ok", "ok"},
      {"the option byte 255", Bytes({IAC, WILL, EXOPL, IAC, SB, EXOPL, 'x', IAC, SE}) + "ok", "ok"},
  };
  // Splitting at every offset also lands between IAC and its command and inside subnegotiations,
  // so parser state has to carry over from one read to the next.
  for (const auto& c : cases) {
    for (std::size_t cut = 0; cut <= c.wire.size(); ++cut) {
      EXPECT_EQ(Received(c.wire, cut), c.clean) << c.what << ", cut after byte " << cut;
    }
  }
}

TEST(TelnetOptions, ACompressedStreamIsNeverInflated) {
  const std::string bomb = DeflateBomb('A', 4000);  // a megabyte of A's
  // A 0xFF in the bomb would be parsed as IAC and upset the checks below.
  ASSERT_EQ(bomb.find('\xFF'), std::string::npos);  // no telnet commands in it
  const std::string wire = Bytes({IAC, SB, COMPRESS2, IAC, SE}) + bomb + "\rafter\r";
  TelnetSession session;
  session.Negotiate();
  // Drops our opening offers, so the last check sees only replies to this wire.
  session.ToNetwork().clear();
  session.Receive(reinterpret_cast<const uint8_t*>(wire.data()), wire.size());
  const std::string& clean = session.FromNetwork();
  // The 7 is the length of "\rafter\r". This is a bound, not an equality, because a NUL or LF
  // following a CR in the bomb is dropped.
  EXPECT_LE(clean.size(), bomb.size() + 7);
  EXPECT_EQ(clean.find("AAAA"), std::string::npos);
  EXPECT_EQ(clean.substr(clean.size() - 7), "\rafter\r");
  EXPECT_EQ(session.ToNetwork(), "");
}

TEST(TelnetOptions, OffersOfCompressionAreRefused) {
  TelnetSession session;
  session.Negotiate();
  session.ToNetwork().clear();
  const std::string wire = Bytes({IAC, WILL, COMPRESS2, IAC, DO, COMPRESS2});
  session.Receive(reinterpret_cast<const uint8_t*>(wire.data()), wire.size());
  // WILL is answered with DONT and DO with WONT, in order of arrival.
  EXPECT_EQ(session.ToNetwork(), Bytes({IAC, DONT, COMPRESS2, IAC, WONT, COMPRESS2}));
}

}  // namespace
}  // namespace gabby
