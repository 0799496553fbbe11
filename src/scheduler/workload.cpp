#include "workload.h"

#include <fmt/core.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "process_queue.h"
#include "stream_error.h"
#include "trace_format.h"

Draws Draws::unseeded() { return Draws(false, 0); }

Draws Draws::seeded(std::uint64_t seed) { return Draws(true, seed); }

std::uint64_t splitMix64(std::uint64_t& state) {
  state += 0x9e3779b97f4a7c15U;
  std::uint64_t z = state;
  z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9U;
  z = (z ^ (z >> 27U)) * 0x94d049bb133111ebU;
  return z ^ (z >> 31U);
}

// The value is SplitMix64's output's remainder by `bound`; the bias this
// leaves is below one in 2^44 for the largest range a workload is drawn
// from (1000001 values).
int Draws::below(int bound) {
  if (!seeded_) {
    return std::rand() % bound;
  }
  return static_cast<int>(splitMix64(state_) % static_cast<std::uint64_t>(bound));
}

Workload drawWorkload(Policy policy, int count, Draws& draws) {
  Workload jobs;
  for (int i = 0; i < count; ++i) {
    if (policy == Policy::kSrtf) {
      const int arrival = draws.below(9);
      jobs.push_back({arrival, draws.below(15) + 1});
    } else {
      // Every process arrives at 0. The first draw is made all the same, so
      // that the bursts come from the same places in the sequence as always.
      (void)draws.below(15);
      jobs.push_back({0, draws.below(10) + 1});
    }
  }
  return jobs;
}

Workload drawTextbookWorkload(int count, bool priorities, Draws& draws, const DrawRanges& ranges) {
  Workload jobs;
  for (int i = 0; i < count; ++i) {
    const int arrival = draws.within(ranges.arrivalLow, ranges.arrivalHigh);
    jobs.push_back({arrival, draws.within(ranges.burstLow, ranges.burstHigh)});
  }
  if (priorities) {
    for (Job& job : jobs) job.priority = draws.within(ranges.priorityLow, ranges.priorityHigh);
  }
  return jobs;
}

std::uint64_t freshSeed() {
  std::random_device device;
  // Two draws of 32 bits each: a seed may be any 64-bit value.
  const std::uint64_t high = device();
  return (high << 32U) | device();
}

namespace {

// Links `records` as the list headed by `queue` while it lives, and leaves the
// list empty when it ends, even when a write fails.
class LinkedList {
 public:
  explicit LinkedList(std::vector<process>& records) {
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
      records[i].next = &records[i + 1];
    }
    queue = records.empty() ? nullptr : records.data();
  }
  ~LinkedList() { queue = nullptr; }
  LinkedList(const LinkedList&) = delete;
  LinkedList& operator=(const LinkedList&) = delete;
};

// Writes every record as display() does, with its priority after its id.
void displayWithPriorities(const Workload& jobs) {
  int id = 0;
  for (const Job& job : jobs) {
    requireWritten(std::printf(trace::kListingEntryWithPriorityFormat, job.arrival, job.burst, ++id,
                               job.priority) >= 0);
  }
}

}  // namespace

void writeRun(const Workload& jobs, const std::function<void(int ticks)>& loop) {
  std::vector<process> records;
  records.reserve(jobs.size());
  long long ticks = 0;
  for (const Job& job : jobs) {
    records.push_back({job.arrival, job.burst, static_cast<int>(records.size()) + 1, nullptr});
    ticks += job.burst;
  }
  const LinkedList list(records);

  requireWritten(std::fputs(trace::kListingHeader, stdout) != EOF);
  if (hasPriorities(jobs)) {
    displayWithPriorities(jobs);
  } else {
    display();
  }
  requireWritten(std::puts(trace::kListingEnd) != EOF);
  sort();
  // A workload's limits keep the sum within an int.
  loop(static_cast<int>(ticks));
}

void writeWorkload(const Workload& jobs, const std::uint64_t* seed) {
  if (seed != nullptr) {
    requireWritten(std::puts(fmt::format(trace::kWorkloadSeedFormat, *seed).c_str()) != EOF);
  }
  const bool priorities = hasPriorities(jobs);
  requireWritten(std::puts(priorities ? "arrival burst priority" : "arrival burst") != EOF);
  for (const Job& job : jobs) {
    if (priorities) {
      requireWritten(std::printf("%d %d %d\n", job.arrival, job.burst, job.priority) >= 0);
    } else {
      requireWritten(std::printf("%d %d\n", job.arrival, job.burst) >= 0);
    }
  }
}
