// A small, strict JSON reader for the tests that check files other programs
// read line by line (a recording's header and events): a line either parses
// as one JSON value or it does not.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gabby::testing {

// Parses one JSON text by recursive descent and hands back a tree of values. ParseJson builds a
// Reader over the text, and Document asks Value for the single top-level value; Value picks a
// parser by the first character, and Array and Object call Value again for what they hold. They
// all share one cursor, which moves forward only, so a failure is not rewound but passed up as an
// empty result until the whole parse fails. Strings, escapes and numbers are copied into the tree,
// which therefore does not depend on the input once parsing is done.
struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  // Members stay in source order and duplicate keys are all kept, so the first one wins here. A
  // value that is no object has no members and gives a null pointer.
  const JsonValue* Member(std::string_view name) const {
    for (const auto& [key, value] : members) {
      if (key == name) return &value;
    }
    return nullptr;
  }
};

namespace json_detail {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    std::optional<JsonValue> value = Value();
    SkipBlanks();
    // The cursor must have reached the end, so "1 2" fails although its first value parses.
    if (!value || at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool Take(char c) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Skips no blanks first, unlike Take, so the second half of a surrogate pair must follow the
  // first directly.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<JsonValue> Value() {
    SkipBlanks();
    if (at_ >= text_.size()) return std::nullopt;
    JsonValue value;
    const char c = text_[at_];
    if (c == '{') return Object();
    if (c == '[') return Array();
    if (c == '"') {
      value.kind = JsonValue::Kind::kString;
      if (!String(value.text)) return std::nullopt;
      return value;
    }
    if (Word("true") || Word("false")) {
      value.kind = JsonValue::Kind::kBool;
      // The word is already consumed, so this looks back: "true" ends in "ue", "false" in "se".
      value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
      return value;
    }
    if (Word("null")) return value;
    // Any other character lands here too and fails for want of a digit, which is how the trailing
    // comma in "[1,]" is rejected.
    return Number();
  }

  std::optional<JsonValue> Number() {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const std::size_t digits = at_;
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
    // Needs at least one digit and allows a leading zero only on its own: "0" and "-0.5" pass, "-"
    // and "01" do not.
    if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1)) return std::nullopt;
    if (at_ < text_.size() && text_[at_] == '.') {
      const std::size_t fraction = ++at_;
      while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
      if (at_ == fraction) return std::nullopt;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      const std::size_t exponent = at_;
      while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
      if (at_ == exponent) return std::nullopt;
    }
    JsonValue value;
    value.kind = JsonValue::Kind::kNumber;
    // The view need not end in a null, which strtod needs, hence the copy of just the checked
    // characters.
    value.number = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
    return value;
  }

  // Code points below 80h take one byte, larger ones two to four: E9h becomes C3h A9h.
  static void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::optional<uint32_t> Hex4() {
    // Checked once for all four digits, so the loop can read without testing the end.
    if (at_ + 4 > text_.size()) return std::nullopt;
    uint32_t cp = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_++];
      cp <<= 4;
      if (h >= '0' && h <= '9')
        cp |= static_cast<uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f')
        cp |= static_cast<uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        cp |= static_cast<uint32_t>(h - 'A' + 10);
      else
        return std::nullopt;
    }
    return cp;
  }

  bool Escape(std::string& out) {
    if (at_ >= text_.size()) return false;
    const char e = text_[at_++];
    static constexpr std::string_view kFrom = "\"\\/bfnrt";
    static constexpr std::string_view kTo = "\"\\/\b\f\n\r\t";
    // The two tables run in parallel: the position of the letter in kFrom picks its character in
    // kTo.
    if (const std::size_t i = kFrom.find(e); i != std::string_view::npos) {
      out += kTo[i];
      return true;
    }
    if (e != 'u') return false;
    std::optional<uint32_t> cp = Hex4();
    if (!cp) return false;
    // A high surrogate counts only with a low one after it: D83Dh and DE00h combine to 1F600h.
    // Either half alone fails the string.
    if (*cp >= 0xD800 && *cp < 0xDC00) {
      if (!Word("\\u")) return false;
      const std::optional<uint32_t> low = Hex4();
      if (!low || *low < 0xDC00 || *low >= 0xE000) return false;
      *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
    } else if (*cp >= 0xDC00 && *cp < 0xE000) {
      return false;
    }
    AppendUtf8(out, *cp);
    return true;
  }

  // Expects the cursor on the opening quote, which it steps over unchecked; running out of text
  // before the closing quote is a failure.
  bool String(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // Raw control characters must be escaped. Without the cast, UTF-8 bytes from 80h up would be
      // negative where char is signed and be refused here.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
      } else if (!Escape(out)) {
        return false;
      }
    }
    return false;
  }

  std::optional<JsonValue> Array() {
    ++at_;
    JsonValue value;
    value.kind = JsonValue::Kind::kArray;
    // The empty array is settled first, since the loop demands a value on each pass.
    if (Take(']')) return value;
    do {
      std::optional<JsonValue> item = Value();
      if (!item) return std::nullopt;
      value.items.push_back(std::move(*item));
    } while (Take(','));
    if (!Take(']')) return std::nullopt;
    return value;
  }

  std::optional<JsonValue> Object() {
    ++at_;
    JsonValue value;
    value.kind = JsonValue::Kind::kObject;
    if (Take('}')) return value;
    do {
      // String does not skip blanks itself, so the cursor has to be on the key's quote before the
      // test below.
      SkipBlanks();
      std::string key;
      if (at_ >= text_.size() || text_[at_] != '"' || !String(key) || !Take(':'))
        return std::nullopt;
      std::optional<JsonValue> member = Value();
      if (!member) return std::nullopt;
      value.members.emplace_back(std::move(key), std::move(*member));
    } while (Take(','));
    if (!Take('}')) return std::nullopt;
    return value;
  }

  // Only a view, so the text must outlive the Reader.
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace json_detail

// The value the whole text holds; nothing when it is no JSON.
inline std::optional<JsonValue> ParseJson(std::string_view text) {
  return json_detail::Reader(text).Document();
}

}  // namespace gabby::testing
