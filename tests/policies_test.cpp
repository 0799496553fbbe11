// Every policy under the textbook's rules: the published tables through the
// whole program, and a small second implementation of each rule, held to the
// program tick by tick on random workloads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "capture_output.h"
#include "parse_run.h"
#include "program_support.h"
#include "run_choice.h"
#include "stream_error.h"
#include "test_list.h"
#include "tick_loop.h"
#include "tick_loop_pipe.h"
#include "workload.h"

namespace {

// The trace of the program run with the shell words `args`, read back.
ParsedRun runOf(const std::string& args) {
  const Result result = runShell("", "{prog} " + args + " > {out} 2> {err}");
  EXPECT_EQ(result.status, 0) << args << ": " << result.err;
  return parseRun(result.out);
}

// Each process's completion, the tick after its last, in id order.
std::vector<int> completions(const ParsedRun& run) {
  std::vector<int> done(run.listed.size(), 0);
  for (std::size_t tick = 0; tick < run.running.size(); ++tick) {
    if (run.running[tick] != 0)
      done[static_cast<std::size_t>(run.running[tick] - 1)] = static_cast<int>(tick) + 1;
  }
  return done;
}

// Each process's waiting time: completion less arrival and burst.
std::vector<int> waits(const ParsedRun& run) {
  std::vector<int> out = completions(run);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] -= std::get<0>(run.listed[i]) + std::get<1>(run.listed[i]);
  }
  return out;
}

// The running process of every tick as letters, A for P1, "." for idle.
std::string letters(const ParsedRun& run) {
  std::string out;
  for (const int id : run.running) {
    if (!out.empty()) out += ' ';
    out += id == 0 ? '.' : static_cast<char>('A' + id - 1);
  }
  return out;
}

// The textbook's five processes, arriving at 0, 2, 4, 6, 8 with bursts 3, 6,
// 4, 5, 2, and the published completions under each policy.
TEST(PublishedTables, FiveProcessesFinishAsTheTextbookSays) {
  const std::string five = " -l 0:3,2:6,4:4,6:5,8:2";
  const std::vector<std::pair<std::string, std::vector<int>>> cases = {
      {"-p fcfs", {3, 9, 13, 18, 20}},     {"-p rr", {4, 18, 17, 20, 15}},
      {"-p rr -q 4", {3, 17, 11, 20, 19}}, {"-p sjf", {3, 9, 15, 20, 11}},
      {"-p srtf", {3, 15, 8, 20, 10}},
  };
  for (const auto& [args, expected] : cases) {
    EXPECT_EQ(completions(runOf(args + five)), expected) << args;
  }
  // Quantum 1: the textbook queues a tick's arrival ahead of the process
  // whose quantum ran out; other tools queue it behind.
  EXPECT_EQ(letters(runOf("-p rr --requeue after-arrivals" + five)),
            "A A B A B C B D C B E D C B E D C B D D");
  EXPECT_EQ(letters(runOf("-p rr --requeue before-arrivals" + five)),
            "A A A B B C B C D B C E D B C E D B D D");
}

TEST(PublishedTables, WaitsOfThreeAndOfFivePrioritisedProcesses) {
  EXPECT_EQ(waits(runOf("-p fcfs -l 24,3,3")), (std::vector<int>{0, 24, 27}));
  EXPECT_EQ(waits(runOf("-p rr -q 4 -l 24,3,3")), (std::vector<int>{6, 4, 7}));
  // Without preemption, a lower number first: 41 ticks of waiting, 8.2 each.
  const ParsedRun priority = runOf("-p priority -l 0:10:3,0:1:1,0:2:4,0:1:5,0:5:2");
  const std::vector<int> waited = waits(priority);
  EXPECT_EQ(waited, (std::vector<int>{6, 0, 16, 18, 1}));
  EXPECT_EQ(std::accumulate(waited.begin(), waited.end(), 0), 41);
  EXPECT_EQ(priority.priorities, (std::vector<int>{3, 1, 4, 5, 2}));
}

// What the rules say each tick shows: who runs, and who waits in order.
struct Tick {
  int running;  // 0 when idle
  std::vector<int> ready;
  bool operator==(const Tick& other) const {
    return running == other.running && ready == other.ready;
  }
};

struct Proc {
  int id;
  int arrival;
  int left;
  int priority;
  long ticket = 0;  // FCFS and round robin: the place taken on entering the queue
};

// A second implementation, from the rules as a course states them and not
// from the program's loop: FCFS and round robin give each process a ticket as
// it enters the queue (arrivals of a tick by id; a process whose quantum ran
// out before or after them) and run the lowest; the other policies compare
// (key, arrival, id) among everything that has arrived every tick.
std::vector<Tick> referenceRun(Policy policy, const Workload& jobs, const PolicySettings& s) {
  std::vector<Proc> procs;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    procs.push_back({static_cast<int>(i) + 1, jobs[i].arrival, jobs[i].burst, jobs[i].priority});
  }
  const bool fifo = policy == Policy::kFcfs || policy == Policy::kRoundRobin;
  const auto key = [&](const Proc& p) -> long {
    if (policy == Policy::kSjf || policy == Policy::kSrtf) return p.left;
    return s.order == PriorityOrder::kLowFirst ? p.priority : -p.priority;
  };
  const auto before = [&](const Proc* a, const Proc* b) {
    if (fifo) return a->ticket < b->ticket;
    return std::make_tuple(key(*a), a->arrival, a->id) <
           std::make_tuple(key(*b), b->arrival, b->id);
  };
  const bool preemptive = policy == Policy::kSrtf || policy == Policy::kPriorityPreemptive;

  std::vector<Tick> ticks;
  long nextTicket = 0;
  Proc* running = nullptr;
  int ran = 0;
  for (int t = 0;; ++t) {
    const bool unfinished =
        std::any_of(procs.begin(), procs.end(), [](const Proc& p) { return p.left > 0; });
    if (!unfinished) break;
    const bool quantumOver =
        policy == Policy::kRoundRobin && running != nullptr && ran == s.quantum;
    if (quantumOver && s.requeue == Requeue::kBeforeArrivals) {
      running->ticket = nextTicket++;
      running = nullptr;
    }
    for (Proc& p : procs) {
      if (p.arrival == t) p.ticket = nextTicket++;
    }
    if (quantumOver && s.requeue == Requeue::kAfterArrivals) {
      running->ticket = nextTicket++;
      running = nullptr;
    }
    std::vector<Proc*> arrived;
    for (Proc& p : procs) {
      if (p.left > 0 && p.arrival <= t && &p != running) arrived.push_back(&p);
    }
    std::sort(arrived.begin(), arrived.end(), before);
    if (running != nullptr && preemptive && !arrived.empty() &&
        key(*arrived.front()) < key(*running)) {
      arrived.push_back(running);
      running = nullptr;
      std::sort(arrived.begin(), arrived.end(), before);
    }
    if (running == nullptr && !arrived.empty()) {
      running = arrived.front();
      arrived.erase(arrived.begin());
      ran = 0;
    }
    Tick tick{running == nullptr ? 0 : running->id, {}};
    if (running != nullptr) {
      for (const Proc* p : arrived) tick.ready.push_back(p->id);
      ++ran;
      if (--running->left == 0) running = nullptr;
    }
    ticks.push_back(tick);
  }
  return ticks;
}

// Every policy and switch, as the program's loop runs them.
struct Variant {
  Policy policy;
  PolicySettings settings;
  const char* name;
};

std::vector<Variant> everyVariant() {
  std::vector<Variant> out = {
      {Policy::kFcfs, {}, "fcfs"},
      {Policy::kSjf, {}, "sjf"},
      {Policy::kSrtf, {}, "srtf"},
  };
  for (const int quantum : {1, 2, 3, 4, 5, 1000}) {
    for (const Requeue requeue : {Requeue::kAfterArrivals, Requeue::kBeforeArrivals}) {
      out.push_back({Policy::kRoundRobin, {quantum, requeue, PriorityOrder::kLowFirst, {}}, "rr"});
    }
  }
  for (const Policy policy : {Policy::kPriority, Policy::kPriorityPreemptive}) {
    for (const PriorityOrder order : {PriorityOrder::kLowFirst, PriorityOrder::kHighFirst}) {
      out.push_back({policy, {1, Requeue::kAfterArrivals, order, {}}, "priority"});
    }
  }
  return out;
}

// A random workload of 1 to `most` processes with gaps (idle stretches) in
// one round of three, ties of arrival, burst and priority.
Workload randomWorkload(std::mt19937& random, int round, int most = 8) {
  const int count = std::uniform_int_distribution<int>(1, most)(random);
  const int spread = round % 3 == 0 ? 30 : 8;  // wide spreads leave gaps
  Workload jobs;
  for (int i = 0; i < count; ++i) {
    jobs.push_back({std::uniform_int_distribution<int>(0, spread)(random),
                    std::uniform_int_distribution<int>(1, 6)(random),
                    std::uniform_int_distribution<int>(0, 3)(random)});
  }
  return jobs;
}

// Random workloads held to the second implementation tick by tick.
TEST(PolicyLoop, AgreesWithASecondImplementationTickByTick) {
  std::mt19937 random(20261213);
  const std::vector<Variant> variants = everyVariant();
  for (int round = 0; round < 300; ++round) {
    const Workload jobs = randomWorkload(random, round);
    for (const Variant& v : variants) {
      const std::string out = captureStdout([&] {
        writeChosenRun(chooseRun(v.policy, Rules::kTextbook, Origin::kOptions), jobs, v.settings);
      });
      const ParsedRun run = parseRun(out);
      std::vector<Tick> got;
      for (std::size_t t = 0; t < run.running.size(); ++t) {
        got.push_back({run.running[t], run.ready[t]});
      }
      const std::vector<Tick> expected = referenceRun(v.policy, jobs, v.settings);
      ASSERT_EQ(got.size(), expected.size()) << v.name << " round " << round << "\n" << out;
      for (std::size_t t = 0; t < got.size(); ++t) {
        ASSERT_TRUE(got[t] == expected[t])
            << v.name << " quantum " << v.settings.quantum << " round " << round << " tick " << t
            << ": ran " << got[t].running << ", expected " << expected[t].running << "\n"
            << out;
      }
    }
  }
}

// The program's loop, which decides a tick only where something changes and
// writes the ticks between as copies, against the plain loop, which decides and
// writes every tick: the same bytes, and the records left the same.
struct LoopOutcome {
  std::string bytes;
  std::vector<Values> records;
};

using PolicyLoopFunction = void (*)(std::int64_t firstTick, int ticks, Policy policy,
                                    const PolicySettings& settings);

// The records of `jobs` (ids 1, 2, ...) and `v`'s settings with their
// priorities.
struct PolicyInput {
  std::vector<Values> records;
  PolicySettings settings;
};

PolicyInput policyInput(const Workload& jobs, const Variant& v) {
  PolicyInput in{{}, v.settings};
  for (const Job& job : jobs) {
    in.records.emplace_back(job.arrival, job.burst, static_cast<int>(in.records.size()) + 1);
    in.settings.priorities.push_back(job.priority);
  }
  return in;
}

LoopOutcome runPolicyLoop(PolicyLoopFunction loop, const Workload& jobs, const Variant& v,
                          int ticks, std::int64_t firstTick = 0) {
  const PolicyInput in = policyInput(jobs, v);
  TestList list(in.records);
  LoopOutcome out;
  out.bytes = captureStdout([&] { loop(firstTick, ticks, v.policy, in.settings); });
  out.records = TestList::contents();
  return out;
}

int totalBurst(const Workload& jobs) {
  return std::accumulate(jobs.begin(), jobs.end(), 0,
                         [](int sum, const Job& job) { return sum + job.burst; });
}

// Whether the program's loop matched the plain one; says where it did not.
bool expectSameAsPlain(const Workload& jobs, const Variant& v, int ticks,
                       std::int64_t firstTick = 0) {
  const LoopOutcome fast = runPolicyLoop(runPolicyTicks, jobs, v, ticks, firstTick);
  const LoopOutcome plain = runPolicyLoop(runPlainPolicyTicks, jobs, v, ticks, firstTick);
  std::string where = std::string(v.name) + " quantum " + std::to_string(v.settings.quantum) +
                      " requeue " + std::to_string(static_cast<int>(v.settings.requeue)) +
                      " order " + std::to_string(static_cast<int>(v.settings.order)) + ", " +
                      std::to_string(ticks) + " ticks from " + std::to_string(firstTick) + ":";
  for (const Job& job : jobs) {
    where += " " + std::to_string(job.arrival) + ":" + std::to_string(job.burst) + ":" +
             std::to_string(job.priority);
  }
  EXPECT_EQ(fast.bytes, plain.bytes) << where;
  EXPECT_EQ(fast.records, plain.records) << where;
  return fast.bytes == plain.bytes && fast.records == plain.records;
}

// Workloads where the copies take over and where they must stop, each under
// every policy and switch, cut short after every tick too.
TEST(PolicyLoopCopies, MatchThePlainLoopWhereEventsMeet) {
  struct Case {
    const char* name;
    Workload jobs;  // arrival, burst, priority
  };
  Workload manyAtOnce;  // more arrive on a tick than enter one by one
  for (int i = 0; i < 9; ++i) manyAtOnce.push_back({i < 6 ? 0 : 3, 1 + (i * 5) % 7, i % 3});
  const std::vector<Case> cases = {
      {"one process", {{0, 5, 1}}},
      {"idle at the start and between", {{3, 2, 1}, {9, 1, 2}, {9, 2, 1}}},
      {"ties of arrival, time left and priority", {{0, 2, 1}, {0, 2, 1}, {1, 2, 1}, {1, 2, 1}}},
      {"an arrival that takes the processor", {{0, 5, 3}, {2, 1, 1}, {2, 3, 2}}},
      {"an arrival as a quantum ends", {{0, 2, 2}, {1, 2, 1}, {2, 2, 3}, {4, 1, 1}}},
      // Alone past the ends of several quanta when company arrives.
      {"a long burst alone, then company", {{0, 20, 2}, {7, 3, 1}, {30, 1, 3}}},
      {"many arrive at once", manyAtOnce},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Variant& v : everyVariant()) {
      const int total = totalBurst(c.jobs);
      for (int ticks = 0; ticks <= total; ++ticks) {
        if (!expectSameAsPlain(c.jobs, v, ticks)) return;
      }
      // A clock that starts late: everything has arrived by then.
      if (!expectSameAsPlain(c.jobs, v, total, 1000)) return;
    }
  }
}

// Random workloads, small and large, in full and cut short.
TEST(PolicyLoopCopies, MatchThePlainLoopOnRandomWorkloads) {
  std::mt19937 random(5150);
  const std::vector<Variant> variants = everyVariant();
  for (int round = 0; round < 120; ++round) {
    const Workload jobs = randomWorkload(random, round, round % 2 == 0 ? 8 : 60);
    const int total = totalBurst(jobs);
    for (const Variant& v : variants) {
      if (!expectSameAsPlain(jobs, v, total)) return;
      const int someTicks = std::uniform_int_distribution<int>(0, total)(random);
      if (!expectSameAsPlain(jobs, v, someTicks)) return;
    }
  }
}

// A reader that takes part of a batch and then goes away: the write that
// fails throws, and what was read is the plain loop's run up to there.
TEST(PolicyLoopCopies, AWriteFailingInTheMiddleOfABatchThrows) {
  Workload jobs;
  for (int i = 0; i < 400; ++i) jobs.push_back({i % 9, i % 7 + 1, i % 5});
  const int total = totalBurst(jobs);
  const std::size_t taken = 256 * 1024 + 1000;  // the second batch fails partway
  const Variant srtf{Policy::kSrtf, {}, "srtf"};
  const Variant roundRobin{Policy::kRoundRobin, {}, "rr"};
  for (const Variant& v : {srtf, roundRobin}) {
    SCOPED_TRACE(v.name);
    const std::string whole = runPolicyLoop(runPlainPolicyTicks, jobs, v, total).bytes;
    ASSERT_GT(whole.size(), 3 * taken);

    const PolicyInput in = policyInput(jobs, v);
    const std::string read = readPartThenGoAway(taken, [&] {
      TestList list(in.records);
      runPolicyTicks(0, total, v.policy, in.settings);
    });
    EXPECT_EQ(read, whole.substr(0, taken));
  }
}

}  // namespace
