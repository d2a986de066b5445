// Bounded texts: every text of the system has a maximum length, and a longer
// value silently keeps its first characters. Stating that rule once in a type
// keeps it out of every assignment site.
//
// Texts are bytes of code page 437, never UTF-8.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace gabby {

template <std::size_t N>
class Text {
 public:
  static constexpr std::size_t kMax = N;

  Text() = default;
  Text(std::string_view s) : value_(s.substr(0, N)) {}  // NOLINT: implicit on purpose
  Text(const char* s) : Text(std::string_view(s)) {}    // NOLINT
  Text(const std::string& s) : Text(std::string_view(s)) {}  // NOLINT
  template <std::size_t M>
  Text(const Text<M>& other) : Text(other.view()) {}  // NOLINT

  Text& operator=(std::string_view s) {
    value_.assign(s.substr(0, N));
    return *this;
  }
  Text& operator=(const char* s) { return *this = std::string_view(s); }
  Text& operator=(const std::string& s) { return *this = std::string_view(s); }
  template <std::size_t M>
  Text& operator=(const Text<M>& other) {
    return *this = other.view();
  }

  // Appending past the bound drops the surplus characters.
  Text& operator+=(std::string_view s) {
    if (value_.size() < N) value_.append(s.substr(0, N - value_.size()));
    return *this;
  }
  Text& operator+=(char c) {
    if (value_.size() < N) value_.push_back(c);
    return *this;
  }
  template <std::size_t M>
  Text& operator+=(const Text<M>& other) {
    return *this += other.view();
  }

  const std::string& str() const { return value_; }
  std::string_view view() const { return value_; }
  operator std::string_view() const { return value_; }  // NOLINT
  const char* c_str() const { return value_.c_str(); }
  std::size_t size() const { return value_.size(); }
  std::size_t length() const { return value_.size(); }
  bool empty() const { return value_.empty(); }
  char operator[](std::size_t i) const { return value_[i]; }
  char back() const { return value_.back(); }

  void clear() { value_.clear(); }
  void pop_back() {
    if (!value_.empty()) value_.pop_back();
  }
  // Keeps the first n characters.
  void truncate(std::size_t n) {
    if (n < value_.size()) value_.resize(n);
  }

  friend bool operator==(const Text& a, std::string_view b) {
    return a.value_.size() == b.size() && a.value_ == b;
  }
  friend std::ostream& operator<<(std::ostream& out, const Text& t) { return out << t.value_; }

 private:
  std::string value_;
};

using Line = Text<255>;

}  // namespace gabby
