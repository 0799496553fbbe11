#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "ready_queue_scanner.h"
#include "run_summary.h"

namespace report {

// FCFS, round robin and priority under the textbook's rules, held to a trace
// tick by tick: which process the policy runs and the ready queue it keeps,
// in order. A run has one answer for both, so the reader keeps the policy's
// own queue and compares.
class PolicyRules {
 public:
  PolicyRules() = default;
  PolicyRules(Policy policy, const PolicySettings& settings);

  // Whether the policy is one of these.
  bool active() const { return active_; }

  // At tick `tick`, whose line runs process `id` (0 when idle): takes in the
  // processes arrived by then (`byArrival`, from `*next`) and throws LineError
  // when `id` is not the one the policy runs. `processes` hold the work left
  // before this tick.
  void tick(std::int64_t tick, int id, const std::vector<ProcessRun>& processes,
            const std::vector<std::uint32_t>& byArrival);

  // The ready queue the policy keeps behind the running process, in order.
  const std::deque<int>& queue() const { return queue_; }

  // Throws LineError when `listed`, the ready queue's processes in order (as
  // many as queue()), differ from queue(). Then the queue counts as seen.
  void checkQueue(std::int64_t tick, ReadyQueueScanner::Listed listed,
                  const std::vector<ProcessRun>& processes);

  // How the queue changed since it was last seen, when it changed only by
  // processes leaving its front and joining its back: so many left, these
  // joined (only for speed: see RunReader::repeatedQueue()).
  bool shiftedOnly() const { return !reordered_; }
  std::size_t leftFront() const { return left_; }
  const std::vector<int>& joinedBack() const { return joined_; }
  // The queue as it is now counts as seen.
  void seen() {
    seenSize_ = queue_.size();
    left_ = 0;
    joined_.clear();
    reordered_ = false;
  }

 private:
  bool before(const ProcessRun& a, const ProcessRun& b) const;
  void enter(int id, const std::vector<ProcessRun>& processes);
  int popFront();
  std::string_view orderRule() const;

  bool active_ = false;
  Policy policy_ = Policy::kUnknown;
  PolicySettings settings_;
  std::deque<int> queue_;
  std::size_t next_ = 0;  // processes of byArrival that have not yet entered
  int running_ = 0;       // the process of the tick before; 0 when none
  int used_ = 0;          // its ticks on end under round robin
  // Since the queue was last seen (see shiftedOnly()): its size then, how many
  // of those have left its front, who joined its back, and whether any other
  // change was made.
  std::size_t seenSize_ = 0;
  std::size_t left_ = 0;
  std::vector<int> joined_;
  bool reordered_ = false;
};

}  // namespace report
