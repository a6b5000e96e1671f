#include "support/emulated_bus_doubles.h"

namespace tovran::testing {

std::size_t MemoryLine::Receive(std::uint8_t* buffer, std::size_t max) {
  std::size_t n = 0;
  while (n < max && !toDoor.empty()) {
    buffer[n++] = toDoor.front();
    toDoor.pop_front();
  }
  return n;
}

}  // namespace tovran::testing
