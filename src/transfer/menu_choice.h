// The wait that the archiver and protocol menus share.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "run/context.h"
#include "terminal/keys.h"
#include "util/ascii.h"

namespace tovran {

// Hot keys until one is the key of entry 1 to count (the first such entry wins, also over Q),
// or Q, Esc or Enter comes. The entry's number, 0 when the wait ended on Q, Esc or Enter;
// LastKey tells which. The key timer runs on: the menu restarts it before its list is shown.
template <typename Entry, std::size_t N>
int ReadMenuChoice(Door& door, const std::array<Entry, N>& entries, int count) {
  const char& key = door.state.LastKey;
  for (;;) {
    ReadHotKey(door);
    const std::string_view typed(&key, 1);
    for (int j = 1; j <= count && j < static_cast<int>(N); ++j) {
      if (entries[j].Key.View() == typed) return j;
    }
    if (key == 'Q' || key == kEsc || key == kEnter) return 0;
  }
}

}  // namespace tovran
