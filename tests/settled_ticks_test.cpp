// The tick loop once every process has arrived, where a tick is written from
// texts made once per group, against the plain loop ordering with the
// pairwise exchange: the same bytes, and the records left the same.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdio_ext.h>

#include <csignal>
#include <numeric>
#include <random>
#include <thread>

#include "capture_output.h"
#include "exchange_sort.h"
#include "process_queue.h"
#include "settled_ticks.h"
#include "stream_error.h"
#include "test_list.h"
#include "tick_loop.h"
#include "tick_loop_pipe.h"

namespace {

// A loop as the program runs it (`sort` and the settled path), and the same
// loop written the plain way with the ordering it is given.
struct Loops {
  void (*program)(int ticks);
  void (*plain)(int ticks, void (*order)());
};

const Loops kShortestTime{readyRT, runPlainTicks};
const Loops kJobFirst{readyJFWithArrivals, runPlainJobFirstTicks};

struct RunOutcome {
  std::string bytes;
  std::vector<Values> records;  // head to tail, after the run
};

// A run as the program makes it: the first ordering, then `ticks` ticks of
// `loop`.
template <class Loop>
RunOutcome runWith(void (*order)(), const std::vector<Values>& records, Loop loop) {
  TestList list(records);
  order();
  RunOutcome out;
  out.bytes = captureStdout(loop);
  out.records = TestList::contents();
  return out;
}

int burstTotal(const std::vector<Values>& records) {
  return std::accumulate(records.begin(), records.end(), 0,
                         [](int sum, const Values& v) { return sum + std::get<1>(v); });
}

// The program's loop, which takes the settled path, against the plain loop
// ordering with the exchange.
void expectSameRun(const Loops& loops, const std::vector<Values>& records, int ticks) {
  const RunOutcome fast = runWith(sort, records, [&] { loops.program(ticks); });
  const RunOutcome plain =
      runWith(exchangeSort, records, [&] { loops.plain(ticks, exchangeSort); });
  EXPECT_EQ(fast.bytes, plain.bytes) << ::testing::PrintToString(records) << ", " << ticks;
  EXPECT_EQ(fast.records, plain.records) << ::testing::PrintToString(records) << ", " << ticks;
}

// The first tick at whose start the list is settled, or -1 if the run ends
// first: the plain loop is run tick by tick to find it.
int settlingTick(const std::vector<Values>& records) {
  const int total = burstTotal(records);
  for (int tick = 0; tick < total; ++tick) {
    TestList list(records);
    exchangeSort();
    captureStdout([&] { runPlainTicks(tick, exchangeSort); });
    if (settledAt(tick)) return tick;
  }
  return -1;
}

TEST(SettledTicks, TakeOverWhereTheListSettlesAndMatchThePlainLoop) {
  struct Case {
    const char* name;
    std::vector<Values> records;  // arrival, burst, id
    int settles;
  };
  const std::vector<Case> cases = {
      {"every process there from the start", {{0, 3, 1}, {0, 1, 2}, {0, 3, 3}, {0, 2, 4}}, 0},
      {"the last arrives at tick 1", {{0, 2, 1}, {1, 2, 2}, {1, 1, 3}}, 1},
      {"the last arrives at tick 9", {{0, 5, 1}, {3, 2, 2}, {9, 4, 3}, {1, 6, 4}}, 9},
      {"a given workload, at its last arrival", {{0, 8, 1}, {1, 4, 2}, {2, 9, 3}, {3, 5, 4}}, 3},
      {"one ran before arriving and finished", {{3, 1, 1}, {1, 2, 2}, {3, 5, 3}}, 3},
      // Finished records of equal keys ahead: each ordering reverses them,
      // once here and twice in the next.
      {"a tied pair finished ahead, one tick", {{6, 1, 1}, {6, 1, 2}, {6, 3, 3}, {0, 2, 4}}, 6},
      {"a tied pair finished ahead, two ticks", {{4, 2, 1}, {6, 3, 2}, {3, 1, 3}, {3, 2, 4}}, 6},
      {"groups of one", {{0, 4, 1}, {0, 1, 2}, {0, 3, 3}, {0, 2, 4}}, 0},
      {"groups of two", {{0, 2, 1}, {0, 5, 2}, {0, 3, 3}, {0, 2, 4}, {0, 5, 5}, {0, 3, 6}}, 0},
      {"one group, losing its front at every start",
       {{0, 2, 1}, {0, 2, 2}, {0, 2, 3}, {0, 2, 4}},
       0},
      {"the run ends before every process has arrived", {{5, 2, 1}, {9, 1, 2}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(settlingTick(c.records), c.settles);
    // The settled path wrote the end of the run to the descriptor itself:
    // nothing is left waiting in standard output's buffer.
    if (c.settles >= 0) {
      TestList list(c.records);
      sort();
      std::size_t pending = 1;
      captureStdout([&] {
        readyRT(burstTotal(c.records));
        pending = __fpending(stdout);
      });
      EXPECT_EQ(pending, 0U);
    }
    const int total = burstTotal(c.records);
    for (const int ticks : {total, total / 2, c.settles + 1}) {
      expectSameRun(kShortestTime, c.records, ticks);
      expectSameRun(kJobFirst, c.records, ticks);
    }
  }
}

// The example worked out beside the code: B C D reversed, then B C; E F G
// turned through all three orders. The settled path writes it, and leaves the
// records as the plain loop does.
TEST(SettledTicks, TheWorkedExample) {
  // A has 1 tick left; B C D have 2; E F G have 3.
  const std::vector<Values> records = {{0, 1, 1}, {0, 2, 2}, {0, 2, 3}, {0, 2, 4},
                                       {0, 3, 5}, {0, 3, 6}, {0, 3, 7}};
  std::vector<Values> plainRecords;
  {
    TestList list(records);
    captureStdout([] { runPlainTicks(4, sort); });
    plainRecords = TestList::contents();
  }
  TestList list(records);
  const std::string out = captureStdout([] { runSettledTicks(0, 4, IdTexts(7)); });
  EXPECT_EQ(TestList::contents(), plainRecords);
  EXPECT_EQ(out,
            "Running Process:1\nReady Queue:  2 | 3 | 4 | 5 | 6 | 7 |\n\n"
            "Running Process:4\nReady Queue:  3 | 2 | 6 | 7 | 5 |\n\n"
            "Running Process:4\nReady Queue:  2 | 3 | 7 | 5 | 6 |\n\n"
            "Running Process:3\nReady Queue:  2 | 5 | 6 | 7 |\n\n");
}

// Random workloads of every shape the loops meet: the program's own, wide
// arrivals, few distinct bursts (large groups), and runs cut short.
TEST(SettledTicks, RandomRunsMatchThePlainLoop) {
  struct Shape {
    int maxArrival;
    int maxBurst;
  };
  std::mt19937 random(15);
  const auto draw = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (const Shape shape : {Shape{8, 15}, Shape{0, 10}, Shape{30, 4}, Shape{3, 2}, Shape{2, 1}}) {
    for (int trial = 0; trial < 40; ++trial) {
      std::vector<Values> records;
      for (int id = 1, count = draw(1, 40); id <= count; ++id) {
        records.emplace_back(draw(0, shape.maxArrival), draw(1, shape.maxBurst), id);
      }
      const int total = burstTotal(records);
      const int ticks = trial % 4 == 0 ? draw(0, total) : total;
      expectSameRun(kShortestTime, records, ticks);
      expectSameRun(kJobFirst, records, ticks);
      if (HasFailure()) return;
    }
  }
}

// A reader that takes part of a batch and then goes away: the write that
// fails throws, and what was read is the plain loop's run up to there, in
// order.
TEST(SettledTicks, AWriteFailingInTheMiddleOfABatchThrows) {
  std::vector<Values> records;
  for (int id = 1; id <= 400; ++id) records.emplace_back(0, id % 7 + 1, id);
  const int total = burstTotal(records);
  const std::string whole = runWith(sort, records, [&] { runPlainTicks(total, sort); }).bytes;
  ASSERT_GT(whole.size(), 3U * 256 * 1024);

  const std::size_t taken = 256 * 1024 + 1000;  // the second batch fails partway
  const std::string read = readPartThenGoAway(taken, [&] {
    TestList list(records);
    sort();
    readyRT(total);
  });
  EXPECT_EQ(read, whole.substr(0, taken));
}

}  // namespace
