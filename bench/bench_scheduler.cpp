// Times a whole simulated run (listing, first ordering, every tick, output to
// /dev/null) in this process, with the program's ordering and with the pairwise
// exchange, side by side, at counts small enough for the exchange. Prints the
// times and their ratio. bench_programs measures the programs against floors.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "exchange_sort.h"
#include "tick_loop.h"
#include "workload.h"

namespace {

// The tick loop of shortest remaining time first, ordering the queue by the
// pairwise exchange after every tick.
void exchangeLoop(int ticks) { runPlainTicks(ticks, exchangeSort); }

// Runs one whole run, as the program does: the workload that the interactive
// session draws for `count` processes, shortest remaining time first, then the
// listing, the first ordering and every tick. The first ordering is always
// `sort`; one exchange more or less is lost among the ticks'.
void run(int count, void (*loop)(int)) {
  std::srand(1);  // the state of a generator that was never seeded
  Draws draws = Draws::unseeded();
  writeRun(drawWorkload(Policy::kSrtf, count, draws), loop);
  std::fflush(stdout);
}

// Seconds for one whole run, the fastest of `repeats`.
double timeRun(int count, void (*loop)(int), int repeats) {
  double best = 0;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run(count, loop);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = r == 0 ? took.count() : std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main() {
  // The table goes to where standard output pointed; the runs write to /dev/null.
  std::FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  if (report == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::perror("bench_scheduler");
    return 1;
  }

  std::fprintf(report, "Whole runs of SRTF in one process, output to /dev/null (seconds)\n");
  std::fprintf(report, "%9s %10s %19s %10s\n", "processes", "program", "pairwise exchange",
               "speed-up");
  for (const int count : {250, 500, 700}) {
    const double fast = timeRun(count, readyRT, 5);
    const double slow = timeRun(count, exchangeLoop, 1);  // seconds: once is enough
    std::fprintf(report, "%9d %10.4f %19.3f %9.0fx\n", count, fast, slow, slow / fast);
    std::fflush(report);
  }
  std::fclose(report);
  return 0;
}
