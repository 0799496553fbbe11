#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The policies a run can follow. Only SJF and SRTF have the interactive
// session's rules; the others follow the textbook's.
enum class Policy { kSjf, kSrtf, kFcfs, kRoundRobin, kPriority, kPriorityPreemptive };

// Whether a policy chooses by the processes' priorities.
inline bool usesPriorities(Policy policy) {
  return policy == Policy::kPriority || policy == Policy::kPriorityPreemptive;
}

// Round robin: where a process whose quantum ran out at the end of the last
// tick goes back into the queue, behind the processes that arrive on this tick
// or ahead of them.
enum class Requeue { kAfterArrivals, kBeforeArrivals };

// Which end of the priorities comes first: a lower number, or a higher one.
enum class PriorityOrder { kLowFirst, kHighFirst };

// What a policy is given beside the workload, under the textbook's rules.
struct PolicySettings {
  int quantum = 1;  // round robin's ticks on end, at least 1
  Requeue requeue = Requeue::kAfterArrivals;
  PriorityOrder order = PriorityOrder::kLowFirst;
  std::vector<int> priorities;  // by id - 1; empty when the workload has none
};

// A process's priority when its workload gives none.
inline constexpr int kNoPriority = -1;

// One process of a workload before it runs. Processes take their ids from
// their place in the workload: 1 for the first. Every process of a workload
// has a priority, or none has.
struct Job {
  int arrival;
  int burst;
  int priority = kNoPriority;
};

inline bool operator==(const Job& a, const Job& b) {
  return a.arrival == b.arrival && a.burst == b.burst && a.priority == b.priority;
}

using Workload = std::vector<Job>;

// Whether the workload's processes have priorities.
inline bool hasPriorities(const Workload& jobs) {
  return !jobs.empty() && jobs.front().priority != kNoPriority;
}

// The random values a workload is drawn from.
class Draws {
 public:
  // The C library's rand(), never seeded: the workload of a given count is the
  // same on every run, but may differ from one C library to another.
  static Draws unseeded();
  // The project's own generator, SplitMix64 started at `seed`: the same values
  // on every machine and compiler.
  static Draws seeded(std::uint64_t seed);

  // The next value, from 0 to `bound` - 1 (`bound` at least 1).
  int below(int bound);
  // The next value, from `low` to `high` (at least `low`): `low` + below(the
  // range's size), so that the ranges of drawTextbookWorkload's defaults draw
  // as below() always has.
  int within(int low, int high) { return low + below(high - low + 1); }

 private:
  Draws(bool seeded, std::uint64_t state) : seeded_(seeded), state_(state) {}

  bool seeded_;
  std::uint64_t state_;
};

// Draws `count` processes (none when `count` is below 1) the way the policy's
// interactive session always has: for SRTF an arrival from 0 to 8, then a
// burst from 1 to 15; for SJF a first value that is not used (1 to 15), then a
// burst from 1 to 10, with arrival 0.
Workload drawWorkload(Policy policy, int count, Draws& draws);

// One step of SplitMix64, the project's own generator: advances `state` by a
// fixed odd constant and returns the new state, mixed. The same values on
// every machine and compiler.
std::uint64_t splitMix64(std::uint64_t& state);

// The ranges a textbook draw takes its values from, both ends included. The
// defaults are the interactive SRTF session's arrivals and bursts, and
// priorities from 1 to 5.
struct DrawRanges {
  int arrivalLow = 0;
  int arrivalHigh = 8;
  int burstLow = 1;
  int burstHigh = 15;
  int priorityLow = 1;
  int priorityHigh = 5;
};

// Draws `count` processes the same way under every policy, as SRTF's session
// does (an arrival, then a burst, process by process, from `ranges`), so that
// one seed gives one workload whatever the policy; then, when `priorities` is
// set, a priority for each, in order.
Workload drawTextbookWorkload(int count, bool priorities, Draws& draws,
                              const DrawRanges& ranges = {});

// A seed nobody chose: a fresh one on every call.
std::uint64_t freshSeed();

// Writes a run over `jobs` to standard output: the listing of the processes,
// the first ordering of the queue, then `loop` (a loop of tick_loop.h, which
// run_choice.h picks) over as many ticks as the bursts add up to. `queue`
// holds the processes while it runs and is empty again afterwards. Throws
// WriteError when standard output cannot be written.
// When the workload has priorities, the listing gives each process's priority
// after its id.
void writeRun(const Workload& jobs, const std::function<void(int ticks)>& loop);

// Writes `jobs` to standard output as a workload file: a "# seed N" comment
// when `seed` is given, a line naming the columns, then one "arrival burst"
// line per process, or "arrival burst priority" when it has priorities.
// Throws WriteError.
void writeWorkload(const Workload& jobs, const std::uint64_t* seed = nullptr);
