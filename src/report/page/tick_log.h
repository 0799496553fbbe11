#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tick_observer.h"

namespace report {

// Every tick's ready queue, in the trace's order, as the page holds it: as
// JSON, each queue written as the change from the one before, so that a run
// of hundreds of processes, whose queues change by a few entries a tick,
// stays small. Kept up to a number of bytes, the page's own limit; the ticks
// past it are not kept.
//
// A tick's queue is a JSON array of items, each either an id (a process not
// in the queue before) or a pair [start, length]: the entries of the queue
// before from `start` on, `length` of them, or, with a negative length, the
// same number read backwards from `start` (the program's own queue turns
// runs of equal processes around from one tick to the next). The first
// tick's queue, after none, is its ids.
class TickLog : public TickObserver {
 public:
  // Keeps the ticks while their text and where each ends take at most
  // `budget` bytes.
  explicit TickLog(std::size_t budget) : budget_(budget) {}

  void tick(std::int64_t tick, int running, const std::vector<std::uint32_t>& queue) override;

  // Ticks kept, from tick 0 on.
  std::int64_t kept() const { return static_cast<std::int64_t>(ends_.size()); }
  // Whether a tick was left out for want of room.
  bool full() const { return full_; }
  // The bytes the queues of the ticks before `tick` take, `tick` at most kept().
  std::size_t bytesBefore(std::int64_t tick) const {
    return tick <= 0 ? 0 : ends_[static_cast<std::size_t>(tick - 1)];
  }
  // The queues of the ticks before `tick`, separated by commas.
  std::string_view queuesBefore(std::int64_t tick) const {
    const std::size_t end = bytesBefore(tick);
    return std::string_view(text_).substr(0, end == 0 ? 0 : end - 1);
  }

 private:
  std::size_t budget_;
  bool full_ = false;
  std::string text_;                   // every tick's queue and a comma after it
  std::vector<std::uint32_t> ends_;    // per tick, where its text ends (past the comma)
  std::vector<std::uint32_t> before_;  // the queue of the tick before
  // Per process (id less one), its place in the queue before, or kAbsent.
  std::vector<std::uint32_t> placeOf_;
  static constexpr std::uint32_t kAbsent = 0xffffffffu;
  std::string entry_;  // the tick being written
};

}  // namespace report
