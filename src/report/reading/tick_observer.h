#pragma once

#include <cstdint>
#include <vector>

namespace report {

// Sees every tick of a run as the trace gives it, once the tick has been
// read and checked: for a reader that keeps the ticks themselves (the page),
// which the run's summary never does.
class TickObserver {
 public:
  TickObserver() = default;
  TickObserver(const TickObserver&) = delete;
  TickObserver& operator=(const TickObserver&) = delete;
  virtual ~TickObserver() = default;

  // Tick `tick` ran process `running` (0: the processor was idle) with
  // `queue` in its ready queue, in the trace's order, each process as its id
  // less one.
  virtual void tick(std::int64_t tick, int running, const std::vector<std::uint32_t>& queue) = 0;
};

}  // namespace report
