#include "platform/linux/telnet_session.h"

#include <libtelnet.h>

#include <cstddef>
#include <cstring>

namespace gabby {

namespace {

// What we agree to when the client asks, and what we ask for ourselves.
// We echo (the client must not), we both suppress go-ahead, and we send and
// take 8-bit bytes where the client agrees to binary.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

constexpr uint8_t kCr = '\r';
constexpr uint8_t kLf = '\n';
constexpr uint8_t kNul = 0;

}  // namespace

TelnetSession::TelnetSession() { telnet_ = telnet_init(kOptions, &TelnetSession::Handler, 0, this); }

TelnetSession::~TelnetSession() {
  if (telnet_) telnet_free(telnet_);
}

void TelnetSession::Negotiate() {
  if (!telnet_) return;
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
}

void TelnetSession::Receive(const uint8_t* data, std::size_t n) {
  if (!telnet_) return;
  for (std::size_t i = 0; i < n;) {
    // Plain data up to the next IAC is clean data as it stands. Only whole
    // commands and subnegotiations are passed to the library, so once what
    // it was given is read, it stands between commands too and would only
    // hand the data back.
    if (wire_ == Wire::kData) {
      const void* iac = std::memchr(data + i, TELNET_IAC, n - i);
      const std::size_t end =
          iac ? static_cast<std::size_t>(static_cast<const uint8_t*>(iac) - data) : n;
      PassToLibrary();
      Data(reinterpret_cast<const char*>(data) + i, end - i);
      i = end;
      if (i == n) break;
    }
    Filter(data[i++]);
  }
  PassToLibrary();
}

void TelnetSession::PassToLibrary() {
  if (passed_.empty()) return;
  telnet_recv(telnet_, passed_.data(), passed_.size());
  passed_.clear();
}

void TelnetSession::Filter(uint8_t byte) {
  switch (wire_) {
    case Wire::kData:
      // An IAC waits for its command: IAC SB never reaches the library.
      if (byte == TELNET_IAC) {
        wire_ = Wire::kCommand;
      } else {
        Pass(byte);
      }
      return;
    case Wire::kCommand:
      if (byte == TELNET_SB) {
        wire_ = Wire::kSubOption;
        return;
      }
      Pass(TELNET_IAC);
      Pass(byte);
      wire_ = (byte >= TELNET_WILL && byte <= TELNET_DONT) ? Wire::kOption : Wire::kData;
      return;
    case Wire::kOption:
      Pass(byte);
      wire_ = Wire::kData;
      return;
    case Wire::kSubOption:
      // None of the options we agree to has a subnegotiation, so every one
      // is dropped: the option byte (255 too) and all up to IAC SE.
      wire_ = Wire::kDropped;
      return;
    case Wire::kDropped:
      if (byte == TELNET_IAC) wire_ = Wire::kDroppedIac;
      return;
    case Wire::kDroppedIac:
      if (byte == TELNET_IAC) {
        wire_ = Wire::kDropped;  // a doubled IAC is part of the dropped data
      } else if (byte == TELNET_SE) {
        wire_ = Wire::kData;
      } else {
        // Any other command ends the subnegotiation and counts as itself.
        wire_ = Wire::kCommand;
        Filter(byte);
      }
      return;
  }
}

void TelnetSession::Send(const uint8_t* data, std::size_t n) {
  if (!telnet_ || n == 0) return;
  // Only an IAC needs the library's doubling; the stream is never
  // compressed (that option is refused), so other bytes go as they are.
  if (std::memchr(data, TELNET_IAC, n) == nullptr) {
    toNetwork_.append(reinterpret_cast<const char*>(data), n);
    return;
  }
  telnet_send(telnet_, reinterpret_cast<const char*>(data), n);
}

void TelnetSession::Handler(telnet_t*, telnet_event_t* event, void* self) {
  auto* session = static_cast<TelnetSession*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      session->Data(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND: session->toNetwork_.append(event->data.buffer, event->data.size); break;
    default:
      // Commands, option changes and subnegotiations mean nothing to a chat:
      // the library has answered what needs an answer, the rest is dropped.
      break;
  }
}

void TelnetSession::Data(const char* data, std::size_t n) {
  // Enter is CR NUL or CR LF from a client in NVT mode and often CR alone in
  // binary mode; the program wants one CR. The pair may be split between
  // two reads, so the CR is remembered.
  for (std::size_t i = 0; i < n;) {
    if (afterCr_) {
      afterCr_ = false;
      const auto byte = static_cast<uint8_t>(data[i]);
      if (byte == kLf || byte == kNul) {
        ++i;
        continue;
      }
    }
    // Everything up to and with the next CR goes as it is.
    const void* cr = std::memchr(data + i, kCr, n - i);
    const std::size_t end =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) + 1 : n;
    fromNetwork_.append(data + i, end - i);
    afterCr_ = cr != nullptr;
    i = end;
  }
}

}  // namespace gabby
