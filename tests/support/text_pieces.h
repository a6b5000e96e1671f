// Small pieces tests build expected texts from and look at received ones with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovran::testing {

inline std::string Blanks(std::size_t n) {
  return std::string(n, ' ');
}

inline bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace tovran::testing
