// The telnet protocol of a caller's connection, separated from the socket so
// it can be tested byte by byte.
//
// The server side: it offers WILL ECHO and WILL SGA (and binary both ways
// where the client agrees), strips IAC commands and subnegotiations from what
// the caller sends, doubles 0xFF in what goes out, and delivers Enter as a
// single CR whether the client sends CR NUL, CR LF or CR alone.
//
// Options we did not agree to are refused, and no subnegotiation ever
// reaches the library: some would change how it reads the stream (COMPRESS2
// makes it inflate what follows, a few kilobytes into a gigabyte), and the
// options we agree to have none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct telnet_t;
union telnet_event_t;

namespace gabby {

class TelnetSession {
 public:
  TelnetSession();
  ~TelnetSession();
  TelnetSession(const TelnetSession&) = delete;
  TelnetSession& operator=(const TelnetSession&) = delete;

  // The opening negotiation; its bytes are queued in ToNetwork.
  void Negotiate();
  // Bytes from the network: the clean data is appended to FromNetwork, any
  // replies the protocol needs to ToNetwork.
  void Receive(const uint8_t* data, std::size_t n);
  // Clean bytes for the caller: their telnet form is appended to ToNetwork.
  void Send(const uint8_t* data, std::size_t n);

  // What is waiting to be written to the socket, and the caller's clean
  // bytes; the user takes them and clears the strings.
  std::string& ToNetwork() { return toNetwork_; }
  std::string& FromNetwork() { return fromNetwork_; }

 private:
  // Where the byte stream stands between commands and subnegotiations.
  enum class Wire : uint8_t { kData, kCommand, kOption, kSubOption, kDropped, kDroppedIac };

  static void Handler(telnet_t* telnet, telnet_event_t* event, void* self);
  void Data(const char* data, std::size_t n);
  // Sends one byte of the wire on to the library, or drops it when it
  // belongs to a subnegotiation.
  void Filter(uint8_t byte);
  void Pass(uint8_t byte) { passed_.push_back(static_cast<char>(byte)); }
  void PassToLibrary();

  telnet_t* telnet_ = nullptr;
  std::string toNetwork_;
  std::string fromNetwork_;
  bool afterCr_ = false;  // the last data byte was CR: a following LF or NUL is dropped
  Wire wire_ = Wire::kData;
  std::string passed_;  // filtered bytes not yet given to the library
};

}  // namespace gabby
