// CountedString<N>: a text of at most N 8-bit characters, as the BBS and the door store texts.
// Storing a longer text keeps its first N characters without notice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovran {

template <std::size_t N>
class CountedString {
  static_assert(N >= 1 && N <= 255, "a counted string holds 1 to 255 characters");

 public:
  static constexpr std::size_t kCapacity = N;

  CountedString() = default;
  CountedString(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose
  CountedString(const char* text) { Assign(text ? std::string_view(text) : std::string_view()); }
  CountedString(const std::string& text) { Assign(text); }
  template <std::size_t M>
  CountedString(const CountedString<M>& other) {  // NOLINT: implicit, cuts like an assignment
    Assign(other.View());
  }

  void Assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(text.size() < N ? text.size() : N);
    // A text may be a view of this one: moved, not copied.
    std::char_traits<char>::move(chars_.data(), text.data(), length_);
  }
  CountedString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  CountedString& operator=(const char* text) {
    Assign(text ? std::string_view(text) : std::string_view());
    return *this;
  }
  CountedString& operator=(const std::string& text) {
    Assign(text);
    return *this;
  }

  // Appends as much of the text as still fits.
  void Append(std::string_view text) {
    for (char c : text) {
      if (length_ >= N) break;
      chars_[length_++] = c;
    }
  }
  CountedString& operator+=(std::string_view text) {
    Append(text);
    return *this;
  }
  CountedString& operator+=(char c) {
    Append(std::string_view(&c, 1));
    return *this;
  }

  // Removes the last character, if any.
  void DropLast() {
    if (length_ > 0) --length_;
  }
  void Clear() { length_ = 0; }

  std::string_view View() const { return std::string_view(chars_.data(), length_); }
  std::string Str() const { return std::string(View()); }
  operator std::string_view() const { return View(); }  // NOLINT: implicit on purpose

  std::size_t size() const { return length_; }
  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  char operator[](std::size_t i) const { return chars_[i]; }
  char back() const { return length_ ? chars_[length_ - 1] : '\0'; }

  friend bool operator==(const CountedString& a, const CountedString& b) {
    return a.View() == b.View();
  }
  friend bool operator==(const CountedString& a, std::string_view b) { return a.View() == b; }

 private:
  std::uint8_t length_ = 0;
  std::array<char, N> chars_{};
};

}  // namespace tovran
