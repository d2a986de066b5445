// A zlib stream that inflates to many times its size: one literal and then
// back-references of 258 bytes at distance 1, in a fixed-Huffman block. Built
// by hand so the tests need no compression library.
#pragma once

#include <cstdint>
#include <string>

namespace gabby::testing {

class BitWriter {
 public:
  // Huffman codes go out with their first bit first.
  void Code(uint32_t code, int bits) {
    for (int i = bits - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  // Other fields go out with their lowest bit first.
  void Value(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) Bit((value >> i) & 1);
  }
  std::string Finish() {
    if (used_ > 0) out_.push_back(static_cast<char>(current_));
    current_ = 0;
    used_ = 0;
    return out_;
  }

 private:
  void Bit(uint32_t bit) {
    current_ |= static_cast<uint8_t>(bit << used_);
    if (++used_ == 8) {
      out_.push_back(static_cast<char>(current_));
      current_ = 0;
      used_ = 0;
    }
  }
  std::string out_;
  uint8_t current_ = 0;
  int used_ = 0;
};

// The zlib form of 1 + 258 * repeats copies of fill.
inline std::string DeflateBomb(char fill, uint32_t repeats) {
  BitWriter bits;
  bits.Value(1, 1);                                 // the last block
  bits.Value(1, 2);                                 // fixed Huffman codes
  bits.Code(0x30 + static_cast<uint8_t>(fill), 8);  // the literal (0..143)
  for (uint32_t i = 0; i < repeats; ++i) {
    bits.Code(0xC0 + 5, 8);  // length 258 (code 285)
    bits.Code(0, 5);         // distance 1
  }
  bits.Code(0, 7);  // end of block
  const uint64_t size = 1 + 258ull * repeats;
  uint32_t a = 1, b = 0;
  for (uint64_t i = 0; i < size; ++i) {
    a = (a + static_cast<uint8_t>(fill)) % 65521;
    b = (b + a) % 65521;
  }
  const uint32_t adler = (b << 16) | a;
  std::string stream = "\x78\x9C" + bits.Finish();
  for (int shift = 24; shift >= 0; shift -= 8)
    stream.push_back(static_cast<char>((adler >> shift) & 0xFF));
  return stream;
}

}  // namespace gabby::testing
