// Times whole simulated runs (listing, first ordering, every tick, output to
// /dev/null) in this process, each loop of the program beside the plain way of
// doing the same, which it is tested against byte for byte:
// - every policy under both rule sets, the program's loop against the plain
//   loop that decides and writes every tick one id at a time;
// - the program's ordering against the pairwise exchange, at counts small
//   enough for the exchange.
// Prints the times and their ratios. bench_programs measures the programs
// against floors.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "exchange_sort.h"
#include "process_queue.h"
#include "tick_loop.h"
#include "workload.h"

namespace {

using Loop = std::function<void(int ticks)>;

// Seconds for `run`, the fastest of `repeats`.
double fastest(const std::function<void()>& run, int repeats) {
  double best = 0;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run();
    std::fflush(stdout);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = r == 0 ? took.count() : std::min(best, took.count());
  }
  return best;
}

// The tick loop of shortest remaining time first, ordering the queue by the
// pairwise exchange after every tick.
void exchangeLoop(int ticks) { runPlainTicks(ticks, exchangeSort); }

// The workload that the interactive session draws for `count` processes under
// `policy`, from the state of a generator that was never seeded.
Workload sessionWorkload(Policy policy, int count) {
  std::srand(1);
  Draws draws = Draws::unseeded();
  return drawWorkload(policy, count, draws);
}

// One run of the comparison: a workload, and the program's loop beside the
// plain one.
struct Comparison {
  std::string name;
  const char* rules;
  Workload jobs;
  Loop program;
  Loop plain;
};

// Every policy under the textbook's rules, over the workload that `--count
// count --seed 1` draws; round robin with quanta 1 and 4.
std::vector<Comparison> textbookRuns(int count) {
  struct Run {
    const char* name;
    Policy policy;
    int quantum;
  };
  const Run runs[] = {
      {"fcfs", Policy::kFcfs, 1},
      {"sjf", Policy::kSjf, 1},
      {"srtf", Policy::kSrtf, 1},
      {"priority", Policy::kPriority, 1},
      {"priority-preemptive", Policy::kPriorityPreemptive, 1},
      {"rr --quantum 1", Policy::kRoundRobin, 1},
      {"rr --quantum 4", Policy::kRoundRobin, 4},
  };
  std::vector<Comparison> out;
  for (const Run& run : runs) {
    Draws draws = Draws::seeded(1);
    Workload jobs = drawTextbookWorkload(count, usesPriorities(run.policy), draws);
    PolicySettings settings;
    settings.quantum = run.quantum;
    for (const Job& job : jobs) settings.priorities.push_back(job.priority);
    const Policy policy = run.policy;
    out.push_back(
        {run.name, "textbook", std::move(jobs),
         [policy, settings](int ticks) { runPolicyTicks(0, ticks, policy, settings); },
         [policy, settings](int ticks) { runPlainPolicyTicks(0, ticks, policy, settings); }});
  }
  return out;
}

// The program's own rules: the interactive session's SRTF and SJF, and SJF
// with arrivals (the options' `--rules program` over the session's SRTF
// workload, whose processes arrive at different times).
std::vector<Comparison> programRuns(int count) {
  const auto plainTicks = [](int ticks) { runPlainTicks(ticks, sort); };
  return {
      {"srtf (session)", "program", sessionWorkload(Policy::kSrtf, count), readyRT, plainTicks},
      {"sjf (session)", "program", sessionWorkload(Policy::kSjf, count), readyJF, plainTicks},
      {"sjf with arrivals", "program", sessionWorkload(Policy::kSrtf, count), readyJFWithArrivals,
       [](int ticks) { runPlainJobFirstTicks(ticks, sort); }},
  };
}

void compareLoops(std::FILE* report, int count) {
  std::fprintf(report,
               "Every policy, %d processes: the program's loop against the plain loop that\n"
               "decides and writes every tick (seconds, best of 5, output to /dev/null)\n",
               count);
  std::fprintf(report, "%-20s %-9s %9s %9s %9s\n", "policy", "rules", "program", "plain",
               "speed-up");
  std::vector<Comparison> runs = textbookRuns(count);
  std::vector<Comparison> program = programRuns(count);
  runs.insert(runs.end(), program.begin(), program.end());
  for (const Comparison& c : runs) {
    const double fast = fastest([&] { writeRun(c.jobs, c.program); }, 5);
    const double plain = fastest([&] { writeRun(c.jobs, c.plain); }, 5);
    std::fprintf(report, "%-20s %-9s %9.4f %9.4f %8.1fx\n", c.name.c_str(), c.rules, fast, plain,
                 plain / fast);
    std::fflush(report);
  }
  std::fprintf(report, "\n");
}

void compareOrderings(std::FILE* report) {
  std::fprintf(report,
               "Whole runs of the session's SRTF: the program's ordering against the pairwise\n"
               "exchange (seconds; best of 5 for the program, one run of the exchange)\n");
  std::fprintf(report, "%9s %10s %19s %10s\n", "processes", "program", "pairwise exchange",
               "speed-up");
  for (const int count : {250, 500, 700}) {
    const Workload jobs = sessionWorkload(Policy::kSrtf, count);
    const double fast = fastest([&] { writeRun(jobs, readyRT); }, 5);
    const double slow = fastest([&] { writeRun(jobs, exchangeLoop); }, 1);  // once is enough
    std::fprintf(report, "%9d %10.4f %19.3f %9.0fx\n", count, fast, slow, slow / fast);
    std::fflush(report);
  }
}

}  // namespace

int main() {
  // The tables go to where standard output pointed; the runs write to /dev/null.
  std::FILE* report = fdopen(dup(STDOUT_FILENO), "w");
  if (report == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::perror("bench_scheduler");
    return 1;
  }
  compareLoops(report, 2000);
  compareOrderings(report);
  std::fclose(report);
  return 0;
}
