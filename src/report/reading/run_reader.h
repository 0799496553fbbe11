#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "least_tree.h"
#include "policy_rules.h"
#include "ready_queue_scanner.h"
#include "run_summary.h"
#include "tick_observer.h"

namespace report {

// Reads what follows a trace's opening, line by line: the listing of
// processes, then one block per tick, checking each against the listing and
// the ticks before it. Keeps only what the report needs.
class RunReader {
 public:
  // With `explain`, keeps what decided each dispatch (RunSummary::dispatches).
  // With `ticks`, hands it every tick as it is read.
  explicit RunReader(Policy policy, Rules rules = Rules::kProgram, bool explain = false,
                     const PolicySettings& settings = {}, TickObserver* ticks = nullptr)
      : explain_(explain),
        ticks_(ticks),
        policyRules_(rules == Rules::kTextbook ? policy : Policy::kUnknown, settings) {
    run_.policy = policy;
    run_.rules = rules;
    run_.settings = settings;
  }

  // The run segments (and dispatches) memory holds at least, before those of
  // a long run go to a temporary file (see endOfListing()).
  static constexpr std::size_t kHeldAtLeast = std::size_t{1} << 16;

  // Reads one whole line. Throws LineError at a line that breaks the form,
  // SpillError when the run's segments cannot be kept.
  void line(std::string_view text);

  // The longest line the simulator could write next: a longer one is refused
  // before it is whole.
  std::size_t longestLine() const;

  // With `plain`, reads every ready queue entry by entry, as the reference
  // that the copies found by repeatedQueue() are tested against.
  void readEveryQueue(bool plain) { plainQueues_ = plain; }

  // Ends the input, `partial` being the last line when no line break ends it:
  // a trace cut there is read as far as it goes (see RunSummary::complete).
  // Throws LineError when `partial` cannot start the line expected.
  RunSummary finish(std::string_view partial);

 private:
  enum class Expect {
    kListingEntryOrEnd,  // "<arrival> <burst> <id>" (and "<priority>"), or the empty line that ends
                         // the listing
    kListingGap,         // the empty line between two entries
    kRunning,            // "Running Process:<id>", or under the textbook rules "Idle"
    kReadyOrEmpty,       // the ready queue, or the first of two empty lines
    kEmptyEndingTick,    // the empty line that ends a tick
    kEnd,                // nothing: the run is over
  };

  void listingEntry(std::string_view text);
  void runningLine(std::string_view text);
  void idleLine();
  // Counts the processes arrived by `tick`.
  void arriveBy(std::int64_t tick);
  // Under the textbook rules: processes arrived by `tick` and not finished.
  std::int64_t arrivedLeft(std::int64_t tick);
  [[noreturn]] void wrongReadyOrder(std::uint32_t before, std::uint32_t after) const;
  void readyLine(std::string_view text);
  void readQueue(std::string_view text);
  bool repeatedQueue(std::string_view entries, std::int64_t tick);
  bool turnedQueue(std::string_view entries, std::int64_t tick);
  void keepQueue(std::string_view entries, std::int64_t tick, std::size_t listed);
  void explainTaken(std::size_t listed);
  void endOfListing();
  void endOfTick();
  // Hands the tick read to ticks_, when there is one.
  void observeTick();
  [[noreturn]] void wrongEntry(std::string_view text, std::size_t at) const;
  [[noreturn]] void wrongReadyEntry(std::int64_t id) const;
  [[noreturn]] void breach(int rival) const;
  void judgeTie(const ProcessRun& first) const;

  RunSummary run_;
  bool explain_;
  TickObserver* ticks_;
  bool queueRead_ = false;  // the tick read has a ready queue, which ticks_ is to see
  std::vector<std::uint32_t> observedQueue_;  // what ticks_ is handed of the tick's queue
  // FCFS, round robin and priority: the policy's own choices, tick by tick.
  PolicyRules policyRules_;
  Expect expect_ = Expect::kListingEntryOrEnd;

  // The tick being read.
  int running_ = 0;              // id of the process that runs it
  std::int64_t othersLeft_ = 0;  // unfinished processes besides it
  std::int64_t unfinished_ = 0;  // processes with work left, after the ticks read
  int previous_ = 0;             // id of the process of the tick before; 0 before tick 0
  int kept_ = 0;  // the process of the tick before while it still has work left, else 0
  // The running process's rank (see rank()), and whether the ready queue is
  // to be ranked against it: every tick under SRTF, when a process starts
  // under SJF, never when the policy is unknown.
  std::uint64_t runnerRank_ = 0;
  bool judged_ = false;
  bool dispatched_ = false;  // the tick's process differs from the tick before's
  // The ready queues' entries, and which processes each may name.
  ReadyQueueScanner scanner_;
  // Per process, its standing: how rank() ranks it at any tick from then on,
  // without the running process's tick of work until the tick ends; kNone
  // once it has finished. Its arrival and its work left as one integer,
  // arrival in the high half, until it arrives; its work left alone after.
  // Their least is the least rank in a ready queue of every other process,
  // so that a judged tick costs no ranking of each entry (only for speed).
  LeastTree standing_;
  // The processes in the order they arrive, how many have arrived by the
  // tick read, and how many have finished.
  std::vector<std::uint32_t> byArrival_;
  std::size_t arrived_ = 0;
  std::int64_t finished_ = 0;

  // A ready queue read whole (only for speed; see repeatedQueue()): its
  // entries' text, its tick, that tick's process, how many entries it lists
  // and the first one's process less one.
  struct KeptQueue {
    std::string text;
    std::int64_t tick = std::numeric_limits<std::int64_t>::min();
    int runner = 0;
    std::size_t listed = 0;
    std::uint32_t first = 0;
  };
  // The last queue read whole, and under the program's rules the one before
  // it (see turnedQueue()).
  KeptQueue lastQueue_;
  KeptQueue queueBefore_;
  // Where turnedQueue() last found the entry that starts the turned part
  // (only for speed: it looks there first).
  std::size_t turnHint_ = 0;
  bool plainQueues_ = false;
};

}  // namespace report
