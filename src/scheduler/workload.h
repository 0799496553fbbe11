#pragma once

#include <cstdint>
#include <vector>

// The two policies a run can follow.
enum class Policy { kSjf, kSrtf };

// One process of a workload before it runs. Processes take their ids from
// their place in the workload: 1 for the first.
struct Job {
  int arrival;
  int burst;
};

inline bool operator==(const Job& a, const Job& b) {
  return a.arrival == b.arrival && a.burst == b.burst;
}

using Workload = std::vector<Job>;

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

// Writes a run over `jobs` to standard output: the listing of the processes,
// the first ordering of the queue, then `loop` (a loop of tick_loop.h, which
// run_choice.h picks) over as many ticks as the bursts add up to. `queue`
// holds the processes while it runs and is empty again afterwards. Throws
// WriteError when standard output cannot be written.
void writeRun(const Workload& jobs, void (*loop)(int ticks));

// Writes `jobs` to standard output as a workload file: a line naming the
// columns, then one "arrival burst" line per process. Throws WriteError.
void writeWorkload(const Workload& jobs);
