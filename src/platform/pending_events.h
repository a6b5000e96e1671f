// One word of events a poll must act on, set where they happen (a signal, a wait that ended,
// a look at the line or the keyboard) and taken by the poll that acts on them.
#pragma once

#include <atomic>
#include <cstdint>

namespace tovran {

class PendingEvents {
 public:
  enum : std::uint32_t {
    kSignal = 1u << 0,     // a stop, a hangup or a resize came
    kLookAgain = 1u << 1,  // a wait ended: what it waited for may have come
  };
  static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "raised in signal handlers");

  // Safe in a signal handler.
  void Raise(std::uint32_t events) { word_.fetch_or(events, std::memory_order_relaxed); }
  // Zero while nothing has been raised since the last Take.
  std::uint32_t Peek() const { return word_.load(std::memory_order_relaxed); }
  std::uint32_t Take() { return word_.exchange(0, std::memory_order_relaxed); }

 private:
  std::atomic<std::uint32_t> word_{0};
};

}  // namespace tovran
