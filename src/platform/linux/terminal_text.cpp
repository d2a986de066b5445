#include "platform/linux/terminal_text.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/cp437.h"

namespace gabby {

namespace {

// The well-formed UTF-8 sequences by their first byte: how long they are
// and the range their second byte must lie in (the rest lie in 80h-BFh).
struct Utf8Lead {
  uint8_t first, last;
  std::size_t length;
  uint8_t low, high;
};
constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xC2, 2, 0xA0, 0xBF},                               // below A0h: the C1 controls
    {0xC3, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},  // below A0h: an overlong form
    {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},  // above 9Fh: a surrogate
    {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},  // below 90h: an overlong form
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},  // above 8Fh: beyond U+10FFFF
};

bool Within(uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; }

// How many bytes the printable character text starts with takes; 0 when
// it starts with a control character or a byte that begins none.
std::size_t PrintableLength(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  if (at(0) < 0x80) return at(0) < 0x20 || at(0) == 0x7F ? 0 : 1;
  for (const Utf8Lead& lead : kUtf8Leads) {
    if (!Within(at(0), lead.first, lead.last)) continue;
    if (text.size() < lead.length || !Within(at(1), lead.low, lead.high)) return 0;
    for (std::size_t i = 2; i < lead.length; ++i) {
      if (!Within(at(i), 0x80, 0xBF)) return 0;
    }
    return lead.length;
  }
  return 0;
}

}  // namespace

std::string PlainText(std::string_view utf8) {
  std::string plain;
  plain.reserve(utf8.size());
  while (!utf8.empty()) {
    const std::size_t length = PrintableLength(utf8);
    if (length == 0) {
      plain += '?';
      utf8.remove_prefix(1);
    } else {
      plain.append(utf8.substr(0, length));
      utf8.remove_prefix(length);
    }
  }
  return plain;
}

void AppendGlyphLine(std::string& out, std::string_view cp437) {
  for (char c : cp437) AppendUtf8(out, Cp437Glyph(static_cast<uint8_t>(c)));
  out += '\n';
}

void WriteAll(int fd, std::string_view text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace gabby
