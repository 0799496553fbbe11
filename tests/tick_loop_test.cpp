#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <map>
#include <random>

#include <limits>

#include "capture_output.h"
#include "parse_run.h"
#include "process_queue.h"
#include "ready_text.h"
#include "stream_error.h"
#include "test_list.h"
#include "tick_loop.h"

namespace {

// The bytes of one tick: the running process, the ids behind it, two breaks.
std::string tickText(int running, const std::vector<int>& ready) {
  std::string out = "Running Process:" + std::to_string(running) + "\n";
  if (!ready.empty()) {
    out += "Ready Queue: ";
    for (int id : ready) out += " " + std::to_string(id) + " |";
  }
  return out + "\n\n";
}

struct TickRun {
  std::vector<Values> records;  // in creation order
  int ticks;
  std::vector<int> running;             // id that runs, tick by tick
  std::vector<std::vector<int>> ready;  // ids behind it, tick by tick
};

std::string expectedText(const TickRun& run) {
  std::string out;
  for (std::size_t t = 0; t < run.running.size(); ++t)
    out += tickText(run.running[t], run.ready[t]);
  return out;
}

// Orders once, as the program does before the first tick, then runs the loop.
std::string simulate(const TickRun& run, void (*loop)(int)) {
  TestList list(run.records);
  sort();
  return captureStdout([&] { loop(run.ticks); });
}

const std::vector<TickRun>& workedRuns() {
  static const std::vector<TickRun> runs = {
      {{{2, 3, 1}, {0, 4, 2}, {1, 1, 3}},
       8,
       {2, 3, 1, 1, 1, 2, 2, 2},
       {{3, 1}, {2, 1}, {2}, {2}, {2}, {}, {}, {}}},
      {{{0, 3, 1}, {0, 1, 2}, {0, 2, 3}}, 6, {2, 3, 3, 1, 1, 1}, {{3, 1}, {1}, {1}, {}, {}, {}}},
      {{{0, 2, 1}, {0, 2, 2}, {0, 2, 3}},
       6,
       {3, 3, 1, 1, 2, 2},
       {{1, 2}, {2, 1}, {2}, {2}, {}, {}}},
      {{{0, 2, 1}, {0, 2, 2}}, 4, {1, 1, 2, 2}, {{2}, {2}, {}, {}}},
      {{{3, 1, 1}, {3, 1, 2}}, 2, {1, 2}, {{2}, {}}},
      // Runs although it has not arrived yet: there are no idle ticks.
      {{{5, 2, 1}}, 2, {1, 1}, {{}, {}}},
      {{{2, 3, 1}, {0, 4, 2}}, 0, {}, {}},
  };
  return runs;
}

// readyJF runs the same loop: the tests below and the console's SJF runs,
// written out byte for byte, hold it to that.
TEST(TickLoop, WorkedRunsPrintTheExpectedTicks) {
  for (const auto& run : workedRuns()) {
    EXPECT_EQ(simulate(run, readyRT), expectedText(run)) << "ticks " << run.ticks;
  }
}

TEST(TickLoop, OneTickIsExactBytes) {
  TestList list({{2, 3, 1}, {0, 4, 2}, {1, 1, 3}});
  sort();
  EXPECT_EQ(captureStdout([] { readyRT(1); }), "Running Process:2\nReady Queue:  3 | 1 |\n\n");
}

TEST(TickLoop, IdsOfEveryWidthAreWrittenInFull) {
  // Ids far from 1..n, negative or the widest ints, as well as ordinary ones.
  TestList list({{0, 1, std::numeric_limits<int>::min()},
                 {0, 2, std::numeric_limits<int>::max()},
                 {0, 3, 0},
                 {0, 4, -7},
                 {0, 5, 123456789},
                 {0, 6, 3}});
  sort();
  std::vector<int> order;
  for (const auto& record : TestList::contents()) order.push_back(std::get<2>(record));
  const std::string text = captureStdout([] { readyRT(1); });
  EXPECT_EQ(text, tickText(order[0], std::vector<int>(order.begin() + 1, order.end())));
}

TEST(TickLoop, EveryProcessFinishesAfterItsWholeBurst) {
  TestList list({{2, 3, 1}, {0, 4, 2}, {1, 1, 3}});
  sort();
  captureStdout([] { readyRT(8); });
  for (const auto& [arrival, burst, id] : TestList::contents()) {
    EXPECT_EQ(burst, 0) << "process " << id;
  }
}

TEST(TickLoop, NoTicksLeaveTheQueueUnchanged) {
  TestList list({{2, 3, 1}, {0, 4, 2}});
  const auto before = TestList::contents();
  EXPECT_EQ(captureStdout([] { readyRT(0); }), "");
  EXPECT_EQ(captureStdout([] { readyJF(-3); }), "");
  EXPECT_EQ(TestList::contents(), before);
}

TEST(TickLoop, StopsOnceEveryProcessHasFinished) {
  // Five ticks asked for, three units of work: the last two write nothing.
  const TickRun run{{{0, 2, 1}, {0, 1, 2}}, 5, {2, 1, 1}, {{1}, {}, {}}};
  EXPECT_EQ(simulate(run, readyJF), expectedText(run));

  TestList empty({});
  EXPECT_EQ(captureStdout([] { readyRT(4); }), "");
}

// Shortest remaining time first, on random workloads: at every tick where some
// unfinished process has arrived, the one that runs is among them and has the
// least time left of them all.
TEST(TickLoop, RunningProcessHasTheLeastRemainingTimeOfThoseArrived) {
  std::mt19937 random(31);
  const auto draw = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int trial = 0; trial < 150; ++trial) {
    const int count = draw(1, 25);
    std::vector<Values> records;
    std::map<int, int> arrival;
    std::map<int, int> left;
    int ticks = 0;
    for (int id = 1; id <= count; ++id) {
      records.emplace_back(draw(0, 8), draw(1, 15), id);
      arrival[id] = std::get<0>(records.back());
      left[id] = std::get<1>(records.back());
      ticks += left[id];
    }
    TestList list(records);
    sort();
    const ParsedRun run = parseRun(captureStdout([ticks] { readyRT(ticks); }));
    ASSERT_EQ(run.running.size(), static_cast<std::size_t>(ticks)) << "trial " << trial;
    for (int tick = 0; tick < ticks; ++tick) {
      int least = INT_MAX;
      for (const auto& [id, time] : left) {
        if (time > 0 && arrival[id] <= tick) least = std::min(least, time);
      }
      const int id = run.running[static_cast<std::size_t>(tick)];
      if (least != INT_MAX) {
        EXPECT_LE(arrival[id], tick) << "trial " << trial << ", tick " << tick;
        EXPECT_EQ(left[id], least) << "trial " << trial << ", tick " << tick;
      }
      --left[id];
    }
  }
}

// `count` ticks that all print the same.
std::string ticksOf(int count, int running, const std::vector<int>& ready) {
  std::string out;
  for (int i = 0; i < count; ++i) out += tickText(running, ready);
  return out;
}

// Random workloads of processes of every size.
std::vector<Values> randomRecords(std::mt19937& random, int maxArrival) {
  const auto draw = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::vector<Values> records;
  for (int id = 1, count = draw(1, 30); id <= count; ++id) {
    records.emplace_back(draw(0, maxArrival), draw(1, 10), id);
  }
  return records;
}

int totalBurst(const std::vector<Values>& records) {
  int ticks = 0;
  for (const auto& record : records) ticks += std::get<1>(record);
  return ticks;
}

// Shortest job first with arrivals, checked by hand: once a process runs it
// runs to its end; the ready queue lists the others with work left, in queue
// order, which ageing and ties reorder while they wait.
TEST(TickLoop, JobFirstWithArrivalsRunsEachJobToItsEnd) {
  const std::vector<std::pair<std::vector<Values>, std::string>> cases = {
      // The textbook exercise: P2, P3, P4 arrive while P1 runs; then the
      // shortest of them, P2, then P4, then P3.
      {{{0, 8, 1}, {1, 4, 2}, {2, 9, 3}, {3, 5, 4}},
       ticksOf(3, 1, {2, 3, 4}) + ticksOf(5, 1, {2, 4, 3}) + ticksOf(4, 2, {4, 3}) +
           ticksOf(5, 4, {3}) + ticksOf(9, 3, {})},
      // Shorter jobs arrive behind a long one and wait for it.
      {{{0, 6, 1}, {1, 2, 2}, {2, 1, 3}},
       ticksOf(2, 1, {2, 3}) + ticksOf(4, 1, {3, 2}) + ticksOf(1, 3, {2}) + ticksOf(2, 2, {})},
      // Nothing has arrived at tick 0: the first to arrive runs. At tick 4,
      // P2 has arrived with as little left as P3, which keeps running.
      {{{2, 3, 1}, {4, 1, 2}, {3, 2, 3}},
       ticksOf(3, 1, {3, 2}) + ticksOf(2, 3, {2}) + ticksOf(1, 2, {})},
  };
  for (const auto& [records, expected] : cases) {
    EXPECT_EQ(simulate({records, totalBurst(records), {}, {}}, readyJFWithArrivals), expected)
        << ::testing::PrintToString(records);
  }
}

TEST(TickLoop, JobFirstWithArrivalsAllAtZeroIsTheSessionsJobFirst) {
  std::mt19937 random(12);
  for (int trial = 0; trial < 300; ++trial) {
    const std::vector<Values> records = randomRecords(random, 0);
    const TickRun run{records, totalBurst(records), {}, {}};
    ASSERT_EQ(simulate(run, readyJFWithArrivals), simulate(run, readyJF)) << "trial " << trial;
  }
}

// Against the rule itself: each process runs in one stretch; a process that
// starts is, of those with work left, the one with the least burst among the
// arrived, or the first to arrive when none has; the ready queue holds every
// other process with work left.
TEST(TickLoop, JobFirstWithArrivalsFollowsItsRule) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const std::vector<Values> records = randomRecords(random, 20);
    const int ticks = totalBurst(records);
    const ParsedRun run = parseRun(simulate({records, ticks, {}, {}}, readyJFWithArrivals));
    ASSERT_EQ(run.running.size(), static_cast<std::size_t>(ticks));
    std::map<int, std::pair<int, int>> left;  // id: (arrival, burst left)
    for (const auto& [arrival, burst, id] : records) left[id] = {arrival, burst};
    int current = 0;
    for (int tick = 0; tick < ticks; ++tick) {
      const int id = run.running[static_cast<std::size_t>(tick)];
      if (id != current) {
        ASSERT_TRUE(current == 0 || left[current].second == 0) << "tick " << tick;
        // The best (not arrived, burst) pair: arrival counts only if not yet.
        std::pair<int, int> best{INT_MAX, INT_MAX};
        for (const auto& [other, state] : left) {
          if (state.second > 0) {
            best = std::min(best, {std::max(state.first - tick, 0), state.second});
          }
        }
        EXPECT_EQ(std::make_pair(std::max(left[id].first - tick, 0), left[id].second), best)
            << "tick " << tick;
        current = id;
      }
      std::vector<int> others;
      for (const auto& [other, state] : left) {
        if (other != id && state.second > 0) others.push_back(other);
      }
      std::vector<int> ready = run.ready[static_cast<std::size_t>(tick)];
      std::sort(ready.begin(), ready.end());
      EXPECT_EQ(ready, others) << "tick " << tick;
      --left[id].second;
    }
  }
}

// The textbook's ties, checked by hand under both of its loops: equal time
// left goes to the earlier arrival, then to the lower id, and the ready queue
// lists the tied in that order; under SRTF a process that arrives with the
// running one's time left does not take over.
TEST(TickLoop, TextbookTiesGoToTheEarlierArrivalThenTheLowerId) {
  struct Case {
    const char* name;
    std::vector<Values> records;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // P1 leaves P2 (arrived at 1) and P3 (at 0) tied at 3: P3 runs first.
      {"earlier arrival",
       {{0, 2, 1}, {1, 3, 2}, {0, 3, 3}},
       ticksOf(1, 1, {3}) + ticksOf(1, 1, {3, 2}) + ticksOf(3, 3, {2}) + ticksOf(3, 2, {})},
      // P2 and P3 arrive together, tied at 2: P2 runs first.
      {"lower id",
       {{0, 1, 1}, {1, 2, 3}, {1, 2, 2}},
       ticksOf(1, 1, {}) + ticksOf(2, 2, {3}) + ticksOf(2, 3, {})},
      // P2 arrives at 1 with the 2 ticks P1 has left: P1 keeps the processor.
      {"running keeps",
       {{0, 3, 1}, {1, 2, 2}},
       ticksOf(1, 1, {}) + ticksOf(2, 1, {2}) + ticksOf(2, 2, {})},
  };
  for (const Case& c : cases) {
    for (void (*loop)(int) : {readyRTTextbook, readyJFTextbook}) {
      EXPECT_EQ(simulate({c.records, totalBurst(c.records), {}, {}}, loop), c.expected)
          << c.name << (loop == readyRTTextbook ? " (SRTF)" : " (SJF)");
    }
  }
}

// With standard output on a full device, the write that fails throws and
// names the reason. Enough is written to fill any stdio buffer first.
TEST(TickLoop, WritesToAFullDeviceThrow) {
  std::vector<Values> records;
  for (int id = 1; id <= 3000; ++id) records.emplace_back(id % 9, id % 15 + 1, id);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0) << std::strerror(errno);
  const std::vector<std::pair<const char*, void (*)()>> bodies = {{"listing", display},
                                                                  {"ticks", [] { readyRT(50); }}};
  for (const auto& [name, body] : bodies) {
    TestList list(records);
    const StdoutRedirect redirect(full);
    try {
      body();
      ADD_FAILURE() << name << ": no error";
    } catch (const WriteError& error) {
      EXPECT_EQ(error.code(), ENOSPC) << name;
    }
  }
  close(full);
}

// Caps the size of any file this process writes while it lives; a write past
// it fails (EFBIG) rather than stopping the process.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    checkSystem(getrlimit(RLIMIT_FSIZE, &saved_) == 0, "getrlimit");
    rlimit capped = saved_;
    capped.rlim_cur = bytes;
    checkSystem(setrlimit(RLIMIT_FSIZE, &capped) == 0, "setrlimit");
    savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeCap() {
    std::signal(SIGXFSZ, savedSignal_);
    setrlimit(RLIMIT_FSIZE, &saved_);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  rlimit saved_{};
  void (*savedSignal_)(int) = SIG_DFL;
};

// The textbook's idle ticks come on top of bursts that may add up to INT_MAX,
// so its clock counts past INT_MAX. Started just below it: P2 arrives at
// INT_MAX and preempts P1, which ends two ticks past it. A clock that wrapped
// would leave every arrival ahead of it and idle without end, until the cap
// on the captured file's size fails a write.
TEST(TickLoop, TheTextbooksClockCountsPastTheLargestInt) {
  TestList list({{0, 3, 1}, {INT_MAX, 1, 2}});
  const FileSizeCap cap(1 << 20);
  EXPECT_EQ(captureStdout([] { runTextbookTicks(std::int64_t{INT_MAX} - 1, 4, true); }),
            tickText(1, {}) + tickText(2, {1}) + tickText(1, {}) + tickText(1, {}));
}

// The ready queue's text, kept as processes enter and leave, against the
// text written out afresh: random entries and departures at both ends and in
// between, which move the text aside on either side and to the front of its
// buffer, with ids of every width.
TEST(ReadyText, KeepsTheTextOfTheQueueAsItChanges) {
  const std::vector<int> everyId = {1, 7, 23, 99, 100, 4567, 12, 3, 88888, 5, 2147483647};
  std::vector<Values> records;
  for (const int id : everyId) records.emplace_back(0, 1, id);
  TestList list(records);
  const IdTexts ids(records.size());
  const auto width = [](int id) { return std::to_string(id).size() + 3; };  // " <id> |"
  std::size_t widest = 0;
  for (const int id : everyId) widest += width(id);
  ReadyText text(widest, ids);

  std::mt19937 random(77);
  const auto below = [&random](std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
  };
  std::vector<int> waiting;
  std::vector<int> away = everyId;
  for (int step = 0; step < 5000; ++step) {
    const std::size_t move = below(10);
    if (move < 3 && !waiting.empty()) {
      text.popFront(waiting.front());
      away.push_back(waiting.front());
      waiting.erase(waiting.begin());
    } else if (move < 9 && !away.empty()) {
      const std::size_t pick = below(away.size());
      const int id = away[pick];
      away.erase(away.begin() + static_cast<std::ptrdiff_t>(pick));
      if (move < 5) {
        text.pushBack(id);
        waiting.push_back(id);
      } else {
        const std::size_t at = below(waiting.size() + 1);
        std::size_t offset = 0;
        for (std::size_t i = 0; i < at; ++i) offset += width(waiting[i]);
        text.insert(offset, id);
        waiting.insert(waiting.begin() + static_cast<std::ptrdiff_t>(at), id);
      }
    } else if (move == 9 && below(20) == 0) {
      text.clear();
      away.insert(away.end(), waiting.begin(), waiting.end());
      waiting.clear();
    }
    const int running = everyId[below(everyId.size())];
    ASSERT_EQ(text.tick(running), tickText(running, waiting)) << "step " << step;
  }
}

}  // namespace
