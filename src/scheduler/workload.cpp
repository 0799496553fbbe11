#include "workload.h"

#include <cstdio>
#include <cstdlib>

#include "process_queue.h"
#include "stream_error.h"
#include "trace_format.h"

Draws Draws::unseeded() { return Draws(false, 0); }

Draws Draws::seeded(std::uint64_t seed) { return Draws(true, seed); }

// SplitMix64: the state advances by a fixed odd constant and each output is
// that state, mixed. The value is the output's remainder by `bound`; the bias
// this leaves is below one in 2^59 for the bounds a workload uses.
int Draws::below(int bound) {
  if (!seeded_) {
    return std::rand() % bound;
  }
  state_ += 0x9e3779b97f4a7c15U;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9U;
  z = (z ^ (z >> 27U)) * 0x94d049bb133111ebU;
  z ^= z >> 31U;
  return static_cast<int>(z % static_cast<std::uint64_t>(bound));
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

}  // namespace

void writeRun(const Workload& jobs, void (*loop)(int ticks)) {
  std::vector<process> records;
  records.reserve(jobs.size());
  long long ticks = 0;
  for (const Job& job : jobs) {
    records.push_back({job.arrival, job.burst, static_cast<int>(records.size()) + 1, nullptr});
    ticks += job.burst;
  }
  const LinkedList list(records);

  requireWritten(std::fputs(trace::kListingHeader, stdout) != EOF);
  display();
  requireWritten(std::puts(trace::kListingEnd) != EOF);
  sort();
  // A workload's limits keep the sum within an int.
  loop(static_cast<int>(ticks));
}

void writeWorkload(const Workload& jobs) {
  requireWritten(std::puts("arrival burst") != EOF);
  for (const Job& job : jobs) {
    requireWritten(std::printf("%d %d\n", job.arrival, job.burst) >= 0);
  }
}
