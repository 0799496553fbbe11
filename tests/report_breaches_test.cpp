// Every policy's trace with one tick changed is refused at that tick: random
// workloads run by the simulator's own loop under the textbook's rules, read
// back whole, then read again with one tick's running process or ready queue
// changed. Under those rules each tick has one right answer, fixed by the
// ticks before it (ties go to the running process, then the earlier arrival,
// then the lower id, and the ready queue's order is the rule's own), so every
// change is a fault the report can tell on the tick's own lines.
#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "explain.h"
#include "made_up_trace.h"
#include "trace_reader.h"
#include "write_run.h"

namespace {

// Every policy and switch a run with options takes.
struct BreachVariant {
  Policy policy;
  PolicySettings settings;
  std::string name;
};

std::vector<BreachVariant> breachVariants() {
  std::vector<BreachVariant> out = {
      {Policy::kFcfs, {}, "fcfs"},
      {Policy::kSjf, {}, "sjf"},
      {Policy::kSrtf, {}, "srtf"},
  };
  for (const int quantum : {1, 2, 4}) {
    for (const Requeue requeue : {Requeue::kAfterArrivals, Requeue::kBeforeArrivals}) {
      out.push_back(
          {Policy::kRoundRobin,
           {quantum, requeue, PriorityOrder::kLowFirst, {}},
           "rr, quantum " + std::to_string(quantum) +
               (requeue == Requeue::kAfterArrivals ? ", after arrivals" : ", before arrivals")});
    }
  }
  for (const Policy policy : {Policy::kPriority, Policy::kPriorityPreemptive}) {
    for (const PriorityOrder order : {PriorityOrder::kLowFirst, PriorityOrder::kHighFirst}) {
      out.push_back({policy,
                     {1, Requeue::kAfterArrivals, order, {}},
                     std::string(policy == Policy::kPriority ? "priority" : "priority-preemptive") +
                         (order == PriorityOrder::kLowFirst ? ", low first" : ", high first")});
    }
  }
  return out;
}

// What one tick shows: who runs (0 when idle) and who waits, in order.
struct ShownTick {
  int running = 0;
  std::vector<int> ready;
};

// A trace cut into lines, its ticks read out: tick t stands on the lines
// first + 3t (who runs), first + 3t + 1 (the ready queue, or empty) and
// first + 3t + 2 (empty), counted from 0.
struct TickedTrace {
  std::string text;
  std::vector<std::size_t> starts;  // where each line starts in `text`
  std::size_t first = 0;
  std::vector<ShownTick> ticks;

  explicit TickedTrace(std::string whole) : text(std::move(whole)) {
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      starts.push_back(at);
    }
    starts.push_back(text.size());
    const auto line = [this](std::size_t i) {
      return std::string_view(text).substr(starts[i], starts[i + 1] - starts[i] - 1);
    };
    while (first + 1 < starts.size() && line(first) != "Idle" &&
           line(first).substr(0, 16) != "Running Process:") {
      ++first;
    }
    for (std::size_t at = first; at + 3 < starts.size(); at += 3) {
      ShownTick tick;
      if (line(at) != "Idle") tick.running = std::stoi(std::string(line(at).substr(16)));
      std::istringstream ready(
          std::string(line(at + 1).substr(std::min<std::size_t>(13, line(at + 1).size()))));
      for (std::string entry; ready >> entry;) {
        if (entry != "|") tick.ready.push_back(std::stoi(entry));
      }
      ticks.push_back(tick);
    }
  }

  // The trace with tick `t` shown as `shown`: its two first lines rewritten.
  std::string with(std::size_t t, const ShownTick& shown) const {
    return text.substr(0, starts[first + 3 * t]) + tailWith(t, shown);
  }

  // The same from tick `t` on: what follows head(t).
  std::string tailWith(std::size_t t, const ShownTick& shown) const {
    const std::size_t at = first + 3 * t;
    std::string out =
        shown.running == 0 ? "Idle" : "Running Process:" + std::to_string(shown.running);
    out += '\n';
    if (!shown.ready.empty()) {
      out += "Ready Queue: ";
      for (const int id : shown.ready) out += " " + std::to_string(id) + " |";
    }
    out += text.substr(starts[at + 2] - 1);
    return out;
  }

  // The trace's lines before tick `t` (t = ticks.size(): before what ends it).
  std::string_view head(std::size_t t) const {
    return std::string_view(text).substr(0, starts[first + 3 * t]);
  }

  // The 1-based number of tick `t`'s first line.
  std::int64_t lineOf(std::size_t t) const { return static_cast<std::int64_t>(first + 3 * t + 1); }
};

// What a change of a tick may look at: the run's workload, its ticks, the
// tick changed, and each process's completion (the tick after its last).
struct TickAt {
  const Workload& jobs;
  const std::vector<ShownTick>& ticks;
  std::size_t tick;
  const std::vector<int>& done;

  // The processes for which `keep(job, id)` holds.
  template <class Keep>
  std::vector<int> processesWhere(Keep keep) const {
    std::vector<int> ids;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      if (keep(jobs[i], static_cast<int>(i) + 1)) ids.push_back(static_cast<int>(i) + 1);
    }
    return ids;
  }
  bool arrived(int id) const {
    return jobs[static_cast<std::size_t>(id - 1)].arrival <= static_cast<int>(tick);
  }
  bool finished(int id) const {
    return done[static_cast<std::size_t>(id - 1)] <= static_cast<int>(tick);
  }
};

int pick(std::mt19937& random, std::size_t size) {
  return std::uniform_int_distribution<int>(0, static_cast<int>(size) - 1)(random);
}

template <class T>
const T& anyOf(const std::vector<T>& items, std::mt19937& random) {
  return items[static_cast<std::size_t>(pick(random, items.size()))];
}

// Inserts `id` somewhere in the ready queue.
void insertSomewhere(ShownTick& shown, int id, std::mt19937& random) {
  const int at = pick(random, shown.ready.size() + 1);
  shown.ready.insert(shown.ready.begin() + at, id);
}

// Swaps the running process with `id` in the ready queue; false when `id`
// does not wait there.
bool runInstead(ShownTick& shown, int id) {
  const auto at = std::find(shown.ready.begin(), shown.ready.end(), id);
  if (shown.running == 0 || at == shown.ready.end()) return false;
  std::swap(shown.running, *at);
  return true;
}

// One way of changing a tick: `shown` changed, or false when it does not
// apply to this tick.
struct Mutation {
  const char* name;
  bool (*apply)(ShownTick& shown, const TickAt& at, std::mt19937& random);
};

const std::vector<Mutation>& mutations() {
  static const std::vector<Mutation> all = {
      {"the queue's first runs in place of the running one",
       [](ShownTick& s, const TickAt&, std::mt19937&) {
         return !s.ready.empty() && runInstead(s, s.ready.front());
       }},
      {"another waiting process runs in place of the running one",
       [](ShownTick& s, const TickAt&, std::mt19937& random) {
         return !s.ready.empty() && runInstead(s, anyOf(s.ready, random));
       }},
      // A quantum overrun, a preemption missed, a switch where none is due.
      {"the tick before's process goes on",
       [](ShownTick& s, const TickAt& at, std::mt19937&) {
         return at.tick > 0 && runInstead(s, at.ticks[at.tick - 1].running);
       }},
      {"the tick after's process runs a tick early",
       [](ShownTick& s, const TickAt& at, std::mt19937&) {
         return at.tick + 1 < at.ticks.size() && runInstead(s, at.ticks[at.tick + 1].running);
       }},
      {"two queue entries swap places",
       [](ShownTick& s, const TickAt&, std::mt19937& random) {
         if (s.ready.size() < 2) return false;
         const auto i = static_cast<std::size_t>(pick(random, s.ready.size() - 1));
         const auto j = i + 1 + static_cast<std::size_t>(pick(random, s.ready.size() - 1 - i));
         std::swap(s.ready[i], s.ready[j]);
         return true;
       }},
      {"a queue entry is dropped",
       [](ShownTick& s, const TickAt&, std::mt19937& random) {
         if (s.ready.empty()) return false;
         s.ready.erase(s.ready.begin() + pick(random, s.ready.size()));
         return true;
       }},
      // Under the program's rules as many entries as before, in the same
      // bytes when ids have as many digits.
      {"a queue entry names another process",
       [](ShownTick& s, const TickAt& at, std::mt19937& random) {
         if (s.ready.empty() || at.jobs.size() < 2) return false;
         int& entry = s.ready[static_cast<std::size_t>(pick(random, s.ready.size()))];
         const int other = 1 + pick(random, at.jobs.size() - 1);
         entry = other < entry ? other : other + 1;
         return true;
       }},
      {"a queue entry is listed twice",
       [](ShownTick& s, const TickAt&, std::mt19937& random) {
         if (s.ready.empty()) return false;
         insertSomewhere(s, anyOf(s.ready, random), random);
         return true;
       }},
      {"the running process is listed as waiting",
       [](ShownTick& s, const TickAt&, std::mt19937& random) {
         if (s.running == 0) return false;
         insertSomewhere(s, s.running, random);
         return true;
       }},
      {"a process that has not arrived waits",
       [](ShownTick& s, const TickAt& at, std::mt19937& random) {
         const std::vector<int> later =
             at.processesWhere([&at](const Job&, int id) { return !at.arrived(id); });
         if (s.running == 0 || later.empty()) return false;
         insertSomewhere(s, anyOf(later, random), random);
         return true;
       }},
      {"a finished process waits",
       [](ShownTick& s, const TickAt& at, std::mt19937& random) {
         const std::vector<int> finished =
             at.processesWhere([&at](const Job&, int id) { return at.finished(id); });
         if (s.running == 0 || finished.empty()) return false;
         insertSomewhere(s, anyOf(finished, random), random);
         return true;
       }},
      {"a process that has not arrived runs",
       [](ShownTick& s, const TickAt& at, std::mt19937& random) {
         const std::vector<int> later =
             at.processesWhere([&at](const Job&, int id) { return !at.arrived(id); });
         if (later.empty()) return false;
         s.running = anyOf(later, random);
         return true;
       }},
      {"the processor idles while a process has arrived",
       [](ShownTick& s, const TickAt&, std::mt19937&) {
         if (s.running == 0) return false;
         s = ShownTick{};
         return true;
       }},
  };
  return all;
}

TEST(PolicyBreaches, ATraceWithOneTickChangedIsRefusedAtThatTick) {
  std::mt19937 random(20270114);
  const std::vector<BreachVariant> variants = breachVariants();
  for (int round = 0; round < 50; ++round) {
    const int count = std::uniform_int_distribution<int>(1, 7)(random);
    const int spread = round % 3 == 0 ? 20 : 6;  // wide spreads leave gaps
    Workload jobs;
    for (int i = 0; i < count; ++i) {
      jobs.push_back({std::uniform_int_distribution<int>(0, spread)(random),
                      std::uniform_int_distribution<int>(1, 5)(random),
                      std::uniform_int_distribution<int>(0, 2)(random)});
    }
    for (const BreachVariant& v : variants) {
      const std::string trace = chosenRunOf(v.policy, Rules::kTextbook, jobs, v.settings);
      {
        report::TraceReader reader;
        ASSERT_NO_THROW(reader.feed(trace)) << v.name << "\n" << trace;
        ASSERT_TRUE(reader.finish().complete()) << v.name << "\n" << trace;
      }
      const TickedTrace ticked(trace);
      std::vector<int> done(jobs.size(), 0);
      for (std::size_t t = 0; t < ticked.ticks.size(); ++t) {
        const int id = ticked.ticks[t].running;
        if (id != 0) done[static_cast<std::size_t>(id - 1)] = static_cast<int>(t) + 1;
      }
      for (const Mutation& m : mutations()) {
        // A tick it applies to, drawn among all of them: the first that it
        // applies to in an order drawn at random.
        std::vector<std::size_t> order(ticked.ticks.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::shuffle(order.begin(), order.end(), random);
        std::optional<std::size_t> drawn;
        ShownTick shown;
        for (const std::size_t t : order) {
          shown = ticked.ticks[t];
          if (m.apply(shown, {jobs, ticked.ticks, t, done}, random)) {
            drawn = t;
            break;
          }
        }
        if (!drawn) continue;
        const std::size_t tick = *drawn;
        const std::string changed = ticked.with(tick, shown);
        const auto context = [&] {
          return v.name + ", " + m.name + " at tick " + std::to_string(tick) + "\n" + changed;
        };
        try {
          report::TraceReader reader;
          reader.feed(changed);
          reader.finish();
          ADD_FAILURE() << "accepted: " << context();
        } catch (const report::InputError& e) {
          EXPECT_GE(e.line(), ticked.lineOf(tick)) << e.what() << "\n" << context();
          EXPECT_LE(e.line(), ticked.lineOf(tick) + 2) << e.what() << "\n" << context();
        }
      }
    }
  }
}

// What reading a trace comes to, as text, when `reader` has read its head
// and `rest` follows: the message and line of the fault it is refused at, or
// what the run keeps of every process, segment and dispatch, and with
// `explain` every event as --explain tells it.
std::string outcomeOf(report::TraceReader reader, std::string_view rest, bool explain) {
  try {
    reader.feed(rest);
    const report::RunSummary run = reader.finish();
    std::string out = fmt::format("{} ticks, {} idle\n", run.ticks, run.idleTicks);
    for (const report::ProcessRun& p : run.processes) {
      out +=
          fmt::format("{}: {} {} {} {}\n", p.id, p.remaining, p.firstRun, p.completion, p.priority);
    }
    for (const report::Segment& s : run.segments) {
      out += fmt::format("[{} {} {}]", s.id, s.start, s.end);
    }
    for (const report::Dispatch& d : run.dispatches) {
      out += fmt::format("\n{} {}/{} {}:", d.left, d.previous.id, d.previous.left, d.waiting);
      for (const report::Claim& c : d.shown) out += fmt::format(" {}/{}", c.id, c.left);
      out += fmt::format(" {}/{} {}", d.rival.id, d.rival.left, d.rivalArrival);
    }
    if (explain) {
      report::forEachEvent(run, [&](const report::Event& e) {
        out += fmt::format("\ntick {}: {}", e.tick, report::describe(run, e));
      });
    }
    return out;
  } catch (const report::InputError& e) {
    return fmt::format("line {}: {}", e.line(), e.what());
  }
}

// A trace under the program's rules, without a heading: the listing of
// (arrival, burst) pairs, then each tick's process and ready queue's entries
// as written.
std::string writtenTrace(const std::vector<std::pair<int, int>>& listing,
                         const std::vector<std::pair<int, std::string>>& ticks) {
  std::vector<int> left;
  std::string out = madeUpListing("", listing, left);
  for (const auto& [running, ready] : ticks) {
    out += "Running Process:" + std::to_string(running) + "\n";
    if (!ready.empty()) out += "Ready Queue: " + ready;
    out += "\n\n";
  }
  return out;
}

// Only for speed, the report takes a ready queue whole where it repeats the
// tick before's, or is that queue less its first with the policy's arrivals
// behind it, or under the program's rules is the queue two ticks before with
// its end turned. Read so or entry by entry, every run comes to the same:
// every policy under both rule sets, long stretches between events and idle
// stretches, each tick changed every way there is, right after a queue
// taken whole above all, with and without explanations.
TEST(PolicyBreaches, QueuesTakenWholeReadAsEntryByEntry) {
  // The session's order, as the comment above RunReader::turnedQueue() shows
  // it: each queue from tick 2 on is the one two ticks before with its end
  // turned, one entry left out when another process starts.
  const std::string session = chosenRunOf(Policy::kSrtf, Rules::kProgram,
                                          {{0, 1, kNoPriority},
                                           {0, 2, kNoPriority},
                                           {0, 2, kNoPriority},
                                           {0, 2, kNoPriority},
                                           {0, 3, kNoPriority},
                                           {0, 3, kNoPriority},
                                           {0, 3, kNoPriority}});
  ASSERT_NE(session.find("Running Process:1\nReady Queue:  4 | 3 | 2 | 6 | 7 | 5 |\n\n"
                         "Running Process:2\nReady Queue:  3 | 4 | 7 | 5 | 6 |\n\n"
                         "Running Process:2\nReady Queue:  4 | 3 | 5 | 6 | 7 |\n\n"
                         "Running Process:3\nReady Queue:  4 | 6 | 7 | 5 |\n\n"),
            std::string::npos)
      << session;
  // Queues as the shortcut would take them were it not for what each case
  // shows, and what the entry-by-entry reading says of them.
  std::vector<std::pair<int, int>> thirteen(13, {0, 2});
  thirteen[0] = {0, 3};
  const struct {
    std::string trace;
    const char* found;
  } written[] = {
      {session, "16 ticks, 0 idle"},
      // Tick 2: as many entries as tick 0's, turned, but 2 has finished.
      {writtenTrace({{0, 3}, {0, 1}, {0, 2}}, {{1, " 2 | 3 |"}, {2, " 1 | 3 |"}, {1, " 3 | 2 |"}}),
       "which has finished"},
      // Tick 2: tick 0's less 2, but 2, which ran tick 1, has not finished.
      {writtenTrace({{0, 3}, {0, 2}, {0, 2}}, {{1, " 2 | 3 |"}, {2, " 1 | 3 |"}, {1, " 3 |"}}),
       "but 2 other processes have work left"},
      // Tick 2: tick 0's less 2, which runs, but 1, which ran before it, has
      // not finished.
      {writtenTrace({{0, 3}, {0, 2}, {0, 2}}, {{1, " 2 | 3 |"}, {1, " 2 | 3 |"}, {2, " 3 |"}}),
       "but 2 other processes have work left"},
      // Tick 2: tick 0's less an entry as long as the running one's.
      {writtenTrace({{0, 1}, {0, 2}, {0, 2}, {0, 2}},
                    {{1, " 2 | 3 | 4 |"}, {2, " 3 | 4 |"}, {3, " 3 | 4 |"}}),
       "which is running"},
      // Tick 2: tick 0's bytes, shared up to the middle of " 13 |", then
      // turned from " 5 |": no longer whole entries.
      {writtenTrace(thirteen, {{1, " 13 | 5 | 2 | 3 | 4 | 6 | 7 | 8 | 9 | 10 | 11 | 12 |"},
                               {1, " 13 | 5 | 2 | 3 | 4 | 6 | 7 | 8 | 9 | 10 | 11 | 12 |"},
                               {1, " 1 5 | 2 | 3 | 4 | 6 | 7 | 8 | 9 | 10 | 11 | 12 |3 |"}}),
       "expected \" <id> |\""},
  };
  for (const auto& w : written) {
    for (const bool explain : {false, true}) {
      report::TraceReader entryByEntry(explain);
      entryByEntry.readEveryQueue(true);
      const std::string plain = outcomeOf(entryByEntry, w.trace, explain);
      EXPECT_NE(plain.find(w.found), std::string::npos) << plain;
      EXPECT_EQ(outcomeOf(report::TraceReader(explain), w.trace, explain), plain) << w.trace;
    }
  }

  std::mt19937 random(20270301);
  std::vector<BreachVariant> variants = breachVariants();
  const std::size_t textbook = variants.size();
  variants.push_back({Policy::kSjf, {}, "sjf, the program's rules"});
  variants.push_back({Policy::kSrtf, {}, "srtf, the program's rules"});
  for (int round = 0; round < 12; ++round) {
    const int count = std::uniform_int_distribution<int>(2, 9)(random);
    const int spread = round % 3 == 0 ? 30 : 8;
    Workload jobs;
    for (int i = 0; i < count; ++i) {
      jobs.push_back({std::uniform_int_distribution<int>(0, spread)(random),
                      std::uniform_int_distribution<int>(1, 9)(random),
                      std::uniform_int_distribution<int>(0, 3)(random)});
    }
    for (std::size_t v = 0; v < variants.size(); ++v) {
      const BreachVariant& variant = variants[v];
      const Rules rules = v < textbook ? Rules::kTextbook : Rules::kProgram;
      const std::string trace = chosenRunOf(variant.policy, rules, jobs, variant.settings);
      const TickedTrace ticked(trace);
      std::vector<int> done(jobs.size(), 0);
      for (std::size_t t = 0; t < ticked.ticks.size(); ++t) {
        const int id = ticked.ticks[t].running;
        if (id != 0) done[static_cast<std::size_t>(id - 1)] = static_cast<int>(t) + 1;
      }
      // Each changed trace shares the head before its changed tick with the
      // trace itself, so the readers that read that head are copied rather
      // than made to read it again (test time only): the entry-by-entry
      // readers, then those that take queues whole, without and with
      // explanations.
      std::vector<report::TraceReader> heads;
      for (const bool plain : {true, false}) {
        for (const bool explain : {false, true}) {
          heads.emplace_back(explain);
          heads.back().readEveryQueue(plain);
          heads.back().feed(ticked.head(0));
        }
      }
      // Whether the trace whose `rest` follows the heads read reads alike
      // both ways; when not, says so with the whole trace, `text()`.
      const auto alike = [&](std::string_view rest, const auto& text) {
        for (std::size_t h = 0; h < 2; ++h) {
          const bool explain = h == 1;
          const std::string plain = outcomeOf(heads[h], rest, explain);
          const std::string taken = outcomeOf(heads[2 + h], rest, explain);
          if (taken != plain) {
            ADD_FAILURE() << variant.name << "\n"
                          << taken << "\n  instead of\n"
                          << plain << "\n"
                          << text();
            return false;
          }
        }
        return true;
      };
      for (std::size_t t = 0; t < ticked.ticks.size(); ++t) {
        for (const Mutation& m : mutations()) {
          ShownTick shown = ticked.ticks[t];
          if (m.apply(shown, {jobs, ticked.ticks, t, done}, random) &&
              !alike(ticked.tailWith(t, shown), [&] { return ticked.with(t, shown); })) {
            return;
          }
        }
        const std::string_view tick = ticked.head(t + 1).substr(ticked.head(t).size());
        for (report::TraceReader& head : heads) head.feed(tick);
      }
      const std::size_t read = ticked.head(ticked.ticks.size()).size();
      if (!alike(std::string_view(trace).substr(read),
                 [&]() -> const std::string& { return trace; })) {
        return;
      }
    }
  }
}

}  // namespace
