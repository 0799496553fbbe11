#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spill_list.h"

namespace report {

enum class Policy {
  kUnknown,
  kSjf,
  kSrtf,
  kFcfs,
  kRoundRobin,
  kPriority,  // without preemption
  kPriorityPreemptive,
};

// Where round robin puts a process whose quantum ran out: behind the tick's
// arrivals, or ahead of them.
enum class Requeue { kAfterArrivals, kBeforeArrivals };

// Which priority number comes first.
enum class PriorityOrder { kLowFirst, kHighFirst };

// What the heading says of the policy beyond its name: round robin's quantum
// and requeue rule, the priority policies' order.
struct PolicySettings {
  int quantum = 0;  // 0 unless round robin
  Requeue requeue = Requeue::kAfterArrivals;
  PriorityOrder order = PriorityOrder::kLowFirst;
};

// The program's own rules (ties by its queue's order, no idle tick), or the
// textbook's, which the heading names: idle ticks until a process arrives,
// ties kept by the running process, then the earlier arrival, then the lower
// id, and a ready queue of the arrived processes in the order they would run.
enum class Rules { kProgram, kTextbook };

// One listed process and what the trace showed of it.
struct ProcessRun {
  int id = 0;
  int arrival = 0;               // as listed, before the run
  int burst = 0;                 // as listed
  int remaining = 0;             // ticks of work not yet seen running
  std::int64_t firstRun = -1;    // tick of its first run; -1 while it has not run
  std::int64_t completion = -1;  // its last tick + 1 once it has finished; -1 before
  int priority = 0;              // as listed, when the listing gives priorities
};

// Consecutive ticks that one process ran, or that were idle (id kIdle);
// `end` is the tick after the last.
struct Segment {
  static constexpr int kIdle = 0;
  int id = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// A process, and how much work it had left, as a dispatch saw it.
struct Claim {
  int id = 0;
  int left = 0;
};

// What decided a tick whose process differs from the tick before's (one per
// segment, at the same index), kept only when the run is to be explained.
struct Dispatch {
  int left = 0;     // the work the process had left as it started the tick
  Claim previous;   // the last tick's process and what it had left; id 0 at tick 0
  int waiting = 0;  // other processes that had arrived and had work left
  // The first waiting ones in the order they would run: under the textbook
  // rules the queue's first ones; under the program's rules, which list the
  // queue in an order of their own, the ones with the least work left, least
  // first, ties in queue order.
  static constexpr std::size_t kShown = 3;
  Claim shown[kShown];
  // Among all the others, the one the queue would rank first, by (arrival,
  // work left) with every arrived process counted as arriving now; id 0 when
  // there is none. It tells whether the choice was the only one, the least or
  // a tie.
  Claim rival;
  int rivalArrival = 0;
};

// Everything a trace says about its run. It grows with the processes and the
// run segments, never with ticks; past a bound set by the processes, the
// segments (and dispatches) wait in a temporary file (see SpillList).
struct RunSummary {
  Policy policy = Policy::kUnknown;
  Rules rules = Rules::kProgram;
  PolicySettings settings;
  bool priorities = false;            // the listing gives every process a priority
  std::vector<ProcessRun> processes;  // in id order: process i + 1 at index i
  // In time order, covering ticks 0 .. ticks.
  SpillList<Segment> segments{"the run's segments"};
  // One per segment, when asked for.
  SpillList<Dispatch> dispatches{"the run's dispatches"};
  std::int64_t ticks = 0;          // ticks seen
  std::int64_t expectedTicks = 0;  // ticks the run makes: the listed bursts added up,
                                   // and the idle ticks the textbook rules add
  std::int64_t idleTicks = 0;      // ticks seen on which no process ran
  bool listingComplete = true;     // false when the trace stops inside the listing

  bool complete() const { return listingComplete && ticks == expectedTicks; }
};

}  // namespace report
