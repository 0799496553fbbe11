#include "run_reader.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "input_error.h"
#include "queue_text.h"
#include "run_wording.h"
#include "trace_format.h"

namespace report {

namespace {

using std::string_view;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from the input, shortened when there are very many.
std::string shownNumber(string_view digits) {
  constexpr std::size_t kShown = 20;
  return digits.size() <= kShown ? std::string(digits)
                                 : std::string(digits.substr(0, kShown)) + "...";
}

// Reads a decimal number that must fit a signed 32-bit integer: an optional
// minus sign, then digits. Advances `at` past it. `tooLarge` tells a number
// that is well formed but out of range.
bool readInt(string_view text, std::size_t& at, std::int64_t& value, bool& tooLarge) {
  std::size_t i = at;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  const std::size_t digitsStart = i;
  // Past the limit the value only has to stay known to be out of range.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - '0');
  }
  // Plain decimal only, as the simulator writes it: no leading zero, no "-0".
  if (i == digitsStart || (text[digitsStart] == '0' && (i - digitsStart > 1 || negative))) {
    return false;
  }
  value = negative ? -magnitude : magnitude;
  tooLarge = value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min();
  at = i;
  return true;
}

[[noreturn]] void fail(const std::string& message, int back = 0) { throw LineError(message, back); }

// A process's arrival and work left as one integer that compares like the
// pair (only for speed).
std::uint64_t claimOf(int arrival, int left) {
  return static_cast<std::uint64_t>(arrival) << 32 | static_cast<std::uint32_t>(left);
}

// `tick` in the high half, as claims hold an arrival. Past the largest
// arrival every process has arrived: the order holds.
std::uint64_t tickHigh(std::int64_t tick) {
  return static_cast<std::uint64_t>(std::min(tick, std::int64_t{1} << 31)) << 32;
}

// How the simulator ranks a process at a tick: by arrival, then by work left,
// where every process that has arrived counts as arriving now; the least
// runs. The larger of the claim and the same work left at `now`, so that
// ranking takes no branch (only for speed).
std::uint64_t rank(std::uint64_t claim, std::uint64_t now) {
  return std::max(claim, now | (claim & 0xffffffffu));
}

// A ready queue's entry " <id> |", made without taking memory (only for
// speed).
class EntryText {
 public:
  EntryText() = default;
  explicit EntryText(int id) {
    bytes_[0] = ' ';
    char* const end = std::to_chars(bytes_ + 1, bytes_ + sizeof bytes_ - 2, id).ptr;
    end[0] = ' ';
    end[1] = '|';
    size_ = static_cast<std::size_t>(end + 2 - bytes_);
  }
  string_view view() const { return {bytes_, size_}; }

 private:
  char bytes_[16] = {};  // an int takes at most 11 bytes
  std::size_t size_ = 0;
};

// Above every rank: an arrival takes at most 31 bits.
constexpr std::uint64_t kUnranked = std::numeric_limits<std::uint64_t>::max();

// Keeps the `kShown` claims with the least work left, least first; among
// equals the first met stays ahead.
void keepLeast(Dispatch& d, Claim claim) {
  std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(d.waiting), Dispatch::kShown);
  if (at == Dispatch::kShown) {
    if (d.shown[at - 1].left <= claim.left) return;
    --at;
  }
  for (; at > 0 && d.shown[at - 1].left > claim.left; --at) d.shown[at] = d.shown[at - 1];
  d.shown[at] = claim;
}

}  // namespace

// A line longer than any the simulator writes at this point is refused as
// soon as it is seen.
std::size_t RunReader::longestLine() const {
  constexpr std::size_t kFixed = 1 << 16;
  if (expect_ == Expect::kReadyOrEmpty) {
    // " <id> |" for every process, ids at most 10 digits.
    return kFixed + 13 * run_.processes.size();
  }
  return kFixed;
}

void RunReader::line(string_view text) {
  switch (expect_) {
    case Expect::kListingEntryOrEnd:
      if (text.empty()) {
        endOfListing();
      } else {
        listingEntry(text);
        expect_ = Expect::kListingGap;
      }
      return;
    case Expect::kListingGap:
      if (!text.empty()) {
        fail(fmt::format("expected an empty line after a listed process, found {}", quoted(text)));
      }
      expect_ = Expect::kListingEntryOrEnd;
      return;
    case Expect::kRunning:
      if (text == trace::kIdle) {
        idleLine();
      } else {
        runningLine(text);
      }
      return;
    case Expect::kReadyOrEmpty:
      if (othersLeft_ > 0) {
        readyLine(text);
      } else if (!text.empty()) {
        if (running_ == Segment::kIdle) {
          fail(fmt::format("expected an empty line after an idle tick, found {}", quoted(text)));
        }
        fail(fmt::format("expected an empty line: no {}process but {} has work left, found {}",
                         run_.rules == Rules::kTextbook ? "arrived " : "", running_, quoted(text)));
      }
      expect_ = Expect::kEmptyEndingTick;
      return;
    case Expect::kEmptyEndingTick:
      if (!text.empty()) {
        fail(fmt::format("expected the empty line that ends tick {}, found {}", run_.ticks - 1,
                         quoted(text)));
      }
      endOfTick();
      return;
    case Expect::kEnd:
      fail(
          fmt::format("expected the end of the trace after its last tick, found {}", quoted(text)));
  }
}

void RunReader::listingEntry(string_view text) {
  const bool first = run_.processes.empty();
  const auto malformed = [this, text, first] {
    fail(fmt::format("expected a listed process {}, found {}",
                     first ? "\"<arrival> <burst> <id>\" or \"<arrival> <burst> <id> <priority>\""
                     : run_.priorities ? "\"<arrival> <burst> <id> <priority>\", as the first one"
                                       : "\"<arrival> <burst> <id>\", as the first one",
                     quoted(text)));
  };
  std::int64_t values[4] = {};
  std::size_t count = 0;
  std::size_t at = 0;
  for (std::int64_t& value : values) {
    if (at == text.size() && count >= 3) break;
    if (at > 0) {
      if (at >= text.size() || text[at] != ' ') malformed();
      ++at;
    }
    bool tooLarge = false;
    if (!readInt(text, at, value, tooLarge)) malformed();
    if (tooLarge) fail(fmt::format("number out of the 32-bit range in {}", quoted(text)));
    ++count;
  }
  if (at != text.size()) malformed();
  // The first process tells whether the listing gives priorities; every one
  // after it is listed alike.
  if (first) run_.priorities = count == 4;
  if ((count == 4) != run_.priorities) malformed();
  const auto expectedId = static_cast<std::int64_t>(run_.processes.size()) + 1;
  if (values[2] != expectedId) {
    fail(fmt::format("expected process {} to be listed next, found id {}", expectedId, values[2]));
  }
  if (values[0] < 0)
    fail(fmt::format("process {} has a negative arrival {}", values[2], values[0]));
  if (values[1] < 1)
    fail(fmt::format("process {} has a burst of {}, below 1", values[2], values[1]));
  if (values[3] < 0)
    fail(fmt::format("process {} has a negative priority {}", values[2], values[3]));
  ProcessRun process;
  process.id = static_cast<int>(values[2]);
  process.arrival = static_cast<int>(values[0]);
  process.burst = static_cast<int>(values[1]);
  process.priority = static_cast<int>(values[3]);
  process.remaining = process.burst;
  run_.processes.push_back(process);
  run_.expectedTicks += process.burst;
}

void RunReader::endOfListing() {
  const std::vector<ProcessRun>& processes = run_.processes;
  unfinished_ = static_cast<std::int64_t>(processes.size());
  scanner_ = ReadyQueueScanner(processes.size());
  standing_ = LeastTree(processes.size(), [&processes](std::size_t i) {
    return claimOf(processes[i].arrival, processes[i].burst);
  });
  byArrival_.resize(processes.size());
  std::iota(byArrival_.begin(), byArrival_.end(), 0);
  std::stable_sort(byArrival_.begin(), byArrival_.end(),
                   [&processes](std::uint32_t a, std::uint32_t b) {
                     return processes[a].arrival < processes[b].arrival;
                   });
  // Under a policy a run has at most a few segments a process: one where it
  // starts, one where an arrival takes over, an idle stretch before it. A
  // trace that names none may switch on every tick: past this bound its
  // segments wait in a temporary file, so that memory does not grow with ticks.
  const std::size_t held = std::max(kHeldAtLeast, 4 * processes.size());
  run_.segments.holdAtMost(held);
  run_.dispatches.holdAtMost(held);
  if (run_.rules == Rules::kTextbook) {
    // The processor idles only while nothing has arrived, so the run's length
    // follows from the listing alone, whatever the order of the processes.
    std::int64_t end = 0;
    for (const std::uint32_t i : byArrival_) {
      end = std::max<std::int64_t>(end, processes[i].arrival) + processes[i].burst;
      // Its ready queue lists only the processes that have arrived.
      scanner_.bar(i, std::int64_t{processes[i].arrival} - 1);
    }
    run_.expectedTicks = end;
  }
  expect_ = run_.expectedTicks == 0 ? Expect::kEnd : Expect::kRunning;
}

void RunReader::arriveBy(std::int64_t tick) {
  for (; arrived_ < byArrival_.size(); ++arrived_) {
    const std::uint32_t i = byArrival_[arrived_];
    if (run_.processes[i].arrival > tick) break;
    // From now on it ranks by its work left alone (see rank()).
    if (standing_[i] != LeastTree::kNone) standing_.set(i, standing_[i] & 0xffffffffu);
  }
}

std::int64_t RunReader::arrivedLeft(std::int64_t tick) {
  arriveBy(tick);
  return static_cast<std::int64_t>(arrived_) - finished_;
}

void RunReader::idleLine() {
  const std::int64_t tick = run_.ticks;
  if (run_.rules != Rules::kTextbook) {
    fail(fmt::format("tick {} is idle, but only a run under the textbook rules has idle ticks",
                     tick));
  }
  if (arrivedLeft(tick) > 0) {
    for (const ProcessRun& p : run_.processes) {
      if (p.arrival <= tick && p.remaining > 0) {
        fail(fmt::format("tick {} is idle while process {} has arrived with {} left", tick, p.id,
                         p.remaining));
      }
    }
  }
  if (policyRules_.active()) policyRules_.tick(tick, 0, run_.processes, byArrival_);
  ++run_.ticks;
  ++run_.idleTicks;
  if (!run_.segments.empty() && run_.segments.back().id == Segment::kIdle) {
    run_.segments.back().end = tick + 1;
  } else {
    run_.segments.push_back(Segment{Segment::kIdle, tick, tick + 1});
    // Dispatches stand beside the segments, one each: an idle stretch has
    // one that decides nothing.
    if (explain_) run_.dispatches.emplace_back();
  }
  othersLeft_ = 0;
  running_ = Segment::kIdle;
  expect_ = Expect::kReadyOrEmpty;
}

void RunReader::runningLine(string_view text) {
  const string_view prefix = trace::kRunning;
  std::size_t at = prefix.size();
  std::int64_t id = 0;
  bool tooLarge = false;
  if (text.substr(0, prefix.size()) != prefix || at >= text.size() || !isDigit(text[at]) ||
      !readInt(text, at, id, tooLarge) || at != text.size()) {
    fail(
        fmt::format("expected \"{}<id>\" for tick {}, found {}", prefix, run_.ticks, quoted(text)));
  }
  if (tooLarge || id < 1 || id > static_cast<std::int64_t>(run_.processes.size())) {
    fail(fmt::format("tick {} runs process {}, which is not listed", run_.ticks,
                     shownNumber(text.substr(prefix.size()))));
  }
  ProcessRun& process = run_.processes[static_cast<std::size_t>(id - 1)];
  if (process.remaining == 0) {
    fail(fmt::format("tick {} runs process {}, which has no work left (its burst of {} is used up)",
                     run_.ticks, id, process.burst));
  }

  const std::int64_t tick = run_.ticks++;
  arriveBy(tick);
  othersLeft_ = unfinished_ - 1;
  if (run_.rules == Rules::kTextbook) {
    if (process.arrival > tick) {
      fail(fmt::format("tick {} runs process {} before its arrival at {}", tick, id,
                       process.arrival));
    }
    othersLeft_ = arrivedLeft(tick) - 1;
  }
  if (policyRules_.active()) policyRules_.tick(tick, process.id, run_.processes, byArrival_);
  dispatched_ = process.id != previous_;
  kept_ = previous_ != 0 && run_.processes[static_cast<std::size_t>(previous_ - 1)].remaining > 0
              ? previous_
              : 0;
  if (run_.policy == Policy::kSjf && dispatched_ && kept_ != 0) {
    const ProcessRun& left = run_.processes[static_cast<std::size_t>(kept_ - 1)];
    fail(fmt::format("tick {} runs {}, but {} has not finished ({} left): {}", tick,
                     label(process.id), label(left.id), left.remaining, runsToItsEnd(run_.policy)));
  }
  judged_ = run_.policy == Policy::kSrtf || (run_.policy == Policy::kSjf && dispatched_);
  const auto index = static_cast<std::uint32_t>(id - 1);
  runnerRank_ = rank(standing_[index], tickHigh(tick));
  if (explain_ && dispatched_) {
    Dispatch d;
    d.left = process.remaining;
    if (previous_ != 0) {
      d.previous = {previous_, run_.processes[static_cast<std::size_t>(previous_ - 1)].remaining};
    }
    run_.dispatches.push_back(d);
  }
  previous_ = process.id;
  if (process.firstRun < 0) process.firstRun = tick;
  if (!run_.segments.empty() && run_.segments.back().id == process.id) {
    run_.segments.back().end = tick + 1;
  } else {
    run_.segments.push_back(Segment{process.id, tick, tick + 1});
  }
  scanner_.bar(index, tick);
  if (--process.remaining == 0) {
    process.completion = tick + 1;
    --unfinished_;
    ++finished_;
    scanner_.bar(index, ReadyQueueScanner::kNever);
  }
  running_ = process.id;
  expect_ = Expect::kReadyOrEmpty;
}

// " <id> |" once for every other process with work left, in any order.
void RunReader::readyLine(string_view text) {
  const string_view prefix = trace::kReadyQueue;
  if (text.substr(0, prefix.size()) != prefix) {
    fail(fmt::format(
        "expected the ready queue \"{}...\" ({} other {}processes have work left), "
        "found {}",
        prefix, othersLeft_, run_.rules == Rules::kTextbook ? "arrived " : "", quoted(text)));
  }
  const std::int64_t tick = run_.ticks - 1;
  const string_view entries = text.substr(prefix.size());
  // A tick handed on to ticks_ has its queue's entries read (see observeTick()).
  if (!plainQueues_ && ticks_ == nullptr &&
      (repeatedQueue(entries, tick) ||
       (run_.rules == Rules::kProgram && turnedQueue(entries, tick)))) {
    return;
  }
  readQueue(text);
  keepQueue(entries, tick, scanner_.size());
}

// Only for speed. Between two events (an arrival, a completion, a process
// taking the processor, a quantum's end) the ready queue does not change, so
// most ticks repeat the queue of the tick before byte for byte; under FCFS
// and round robin an event mostly moves the queue's first to the processor
// and puts processes at its back. Such a queue is taken whole, in place of
// reading its entries, when every check would find what it found the tick
// before:
// - The tick before's queue was accepted, and the same process runs this
//   tick: it was barred from that queue, and the entries, which did not run,
//   still have work left and the same rank and order. Or the queue's first
//   runs, and the queue is the rest: fewer entries keep their order.
// - Or under FCFS, round robin and priority, whoever runs: the queue is the
//   one accepted less the entries the policy took from its front, with those
//   it added at its back written after it: the policy's own queue, whose
//   processes have arrived, have work left and are not the running one, each
//   once (the tick's process is the policy's, as checked on its line).
// - It lists as many as have work left besides the running process (an
//   arrival under the textbook's rules adds one), no other process ranks
//   ahead of the running one, and ties are judged on its first entry.
// - A dispatch to explain is taken whole under FCFS, round robin and priority
//   only, where the policy's own queue holds the entries its record needs
//   (explainTaken()).
// For example, round robin with a quantum of 1: at tick 7, 3 runs and the
// queue is " 1 | 2 |"; at tick 8 the policy moves 1 to the processor and 3 to
// the back, so " 2 | 3 |" is taken whole: " 2 |" is the tail of tick 7's text
// and " 3 |" is written from the policy's own queue. Any other queue is read
// entry by entry (readQueue()), which tells what is wrong.
bool RunReader::repeatedQueue(string_view entries, std::int64_t tick) {
  // A dispatch to explain needs the entries, which only the policy's own
  // queue holds besides the text (see explainTaken()).
  const bool explained = explain_ && dispatched_;
  KeptQueue& last = lastQueue_;
  if (last.tick != tick - 1 || running_ == Segment::kIdle ||
      (explained && !policyRules_.active())) {
    return false;
  }
  std::size_t listed = last.listed;
  string_view kept = last.text;  // what stays of the last queue, at its end
  string_view added;             // the entries put after it
  std::string addedText;
  if (!policyRules_.active()) {
    if (last.runner != running_) {
      // The queue's first takes the processor (its process before has
      // finished, or the count below tells otherwise).
      if (listed == 0 || static_cast<std::uint32_t>(running_) != last.first + 1) return false;
      kept.remove_prefix(kept.find('|') + 1);
      --listed;
    }
  } else {
    if (!policyRules_.shiftedOnly()) return false;
    const std::size_t left = policyRules_.leftFront();
    if (left > listed) return false;
    for (std::size_t i = 0; i < left; ++i) kept.remove_prefix(kept.find('|') + 1);
    listed -= left;
    for (const int id : policyRules_.joinedBack()) {
      const ProcessRun& p = run_.processes[static_cast<std::size_t>(id - 1)];
      if (id == running_ || p.remaining == 0 || p.arrival > tick) return false;
      addedText += fmt::format(" {} |", id);
      ++listed;
    }
    added = addedText;
  }
  if (static_cast<std::int64_t>(listed) != othersLeft_ ||
      entries.size() != kept.size() + added.size() || entries.substr(0, kept.size()) != kept ||
      entries.substr(kept.size()) != added) {
    return false;
  }
  // The running process still stands at its rank: another ranking ahead of
  // it is left to readQueue() to tell.
  if (judged_ && rank(standing_.least(), tickHigh(tick)) < runnerRank_) return false;
  const bool byWork = run_.rules == Rules::kTextbook &&
                      (run_.policy == Policy::kSjf || run_.policy == Policy::kSrtf);
  // Under the program's rules the queue before it is kept too (see
  // turnedQueue()), so an unchanged queue is kept anew.
  if (kept.size() != last.text.size() || !added.empty() || run_.rules == Rules::kProgram) {
    keepQueue(entries, tick, listed);
  } else {
    last.tick = tick;
    last.runner = running_;
  }
  if (byWork && judged_ && listed > 0) judgeTie(run_.processes[lastQueue_.first]);
  if (explained) explainTaken(listed);
  if (policyRules_.active()) policyRules_.seen();
  scanner_.took(listed);
  return true;
}

// Only for speed. Under the program's rules a ready queue's order is not
// checked: it lists every other process with work left, each once, in any
// order. The session's own runs list equals in an order that flips from one
// tick to the next, and turn the group with the most time left on every tick
// (see src/scheduler/settled_ticks.cpp), so that a queue is mostly the one
// two ticks before with its end turned, and it is taken whole, in place of
// reading its entries, when every check would find what it found then:
// - The queue lists every other process with work left, arrived or not, and
//   only the processes of the two ticks since can have finished. So it must
//   list what that queue listed less the one running now, and less the
//   process of the tick before when that one has finished; and when another
//   runs now than two ticks before, the process of two ticks before must
//   have finished (that queue did not list it).
// - The entries are that queue's, whole, each once, less those: a part both
//   start with, then one left out where it stood, then a part both start
//   with again, and so on, then the rest turned: from one of its entries to
//   its end, then those before it. That queue was accepted, so its entries
//   name distinct processes, and the text of one of them (from the bar
//   before it to its own) stands in it at one place at most.
// - No other process ranks ahead of the running one (as in repeatedQueue()).
// For example, under SRTF, process 1 with a burst of 1, 2 to 4 of 2 and 5 to
// 7 of 3, all arriving at 0 (a test holds it): at tick 0, 1 runs and
// finishes, the queue " 4 | 3 | 2 | 6 | 7 | 5 |"; tick 1, 2 runs, " 3 | 4 |
// 7 | 5 | 6 |"; tick 2, 2 runs and finishes, " 4 | 3 | 5 | 6 | 7 |": tick
// 0's queue with " 4 | 3 |" shared, " 2 |" left out, and " 6 | 7 | 5 |"
// turned to start at " 5 |"; tick 3, 3 runs, " 4 | 6 | 7 | 5 |": tick 1's
// with " 3 |" left out, " 4 |" shared and " 7 | 5 | 6 |" turned. Any other
// queue is read entry by entry (readQueue()), which tells what is wrong.
bool RunReader::turnedQueue(string_view entries, std::int64_t tick) {
  const KeptQueue& before = queueBefore_;
  if (before.tick != tick - 2 || (explain_ && dispatched_)) return false;
  // The entries to leave out: the running one's, and that of the process
  // of the tick before when it has finished since (only the two ticks'
  // processes may have).
  const int between = lastQueue_.runner;  // lastQueue_ is the tick before's
  EntryText leftOut[2];
  std::size_t leaving = 0;
  std::size_t leftOutSize = 0;
  const auto leave = [&](int id) {
    leftOut[leaving] = EntryText(id);
    leftOutSize += leftOut[leaving++].view().size();
  };
  if (before.runner != running_) {
    if (run_.processes[static_cast<std::size_t>(before.runner - 1)].remaining != 0) return false;
    leave(running_);
  }
  if (between != before.runner && between != running_ &&
      run_.processes[static_cast<std::size_t>(between - 1)].remaining == 0) {
    leave(between);
  }
  if (entries.size() + leftOutSize != before.text.size()) return false;
  if (judged_ && rank(standing_.least(), tickHigh(tick)) < runnerRank_) return false;
  string_view rest = entries;
  string_view old = before.text;
  // The part both start with, up to the end of an entry.
  const auto dropShared = [&rest, &old] {
    std::size_t shared = sharedLength(rest, old);
    while (shared > 0 && rest[shared - 1] != '|') --shared;
    rest.remove_prefix(shared);
    old.remove_prefix(shared);
  };
  dropShared();
  // Each entry left out where `old` goes on with it.
  for (std::size_t left = leaving; left > 0;) {
    std::size_t i = 0;
    while (i < left && old.substr(0, leftOut[i].view().size()) != leftOut[i].view()) ++i;
    if (i == left) return false;
    old.remove_prefix(leftOut[i].view().size());
    std::swap(leftOut[i], leftOut[--left]);
    dropShared();
  }
  if (!rest.empty()) {
    // The entry that starts the turned part, where it stands in `old`: near
    // where it stood last time first.
    const std::size_t bar = rest.find('|');
    if (bar == string_view::npos) return false;
    const string_view first = rest.substr(0, bar + 1);
    constexpr std::size_t kNear = 64;
    const std::size_t from = turnHint_ > kNear ? turnHint_ - kNear : 0;
    std::size_t at = findEntry(old, first, from, string_view::npos);
    if (at == string_view::npos && from > 0) at = findEntry(old, first, 0, from - 1);
    if (at == string_view::npos) return false;
    turnHint_ = at;
    const std::size_t tail = old.size() - at;
    if (std::memcmp(rest.data(), old.data() + at, tail) != 0 ||
        std::memcmp(rest.data() + tail, old.data(), at) != 0) {
      return false;
    }
  }
  const auto listed = static_cast<std::size_t>(othersLeft_);
  keepQueue(entries, tick, listed);
  scanner_.took(listed);
  return true;
}

// Only for speed: the record of a dispatch whose ready queue was taken whole
// under FCFS, round robin or priority, made from the policy's own queue,
// which that queue was found to be, as readQueue() makes it entry by entry.
// Every process in it has arrived, so each ranks by its work left alone: the
// least of them is the least standing but the running process's, and the
// rival is the first in the queue with that much left. For example, round
// robin with a quantum of 1 dispatches 4 at tick 9 with " 2 | 5 | 3 |" waiting,
// 2, 5 and 3 having 6, 1 and 1 left: 3 are waiting, the first three shown, and
// the rival is 5, the first with 1 left.
void RunReader::explainTaken(std::size_t listed) {
  Dispatch& d = run_.dispatches.back();
  const std::deque<int>& queue = policyRules_.queue();
  const auto processOf = [this](int id) -> const ProcessRun& {
    return run_.processes[static_cast<std::size_t>(id - 1)];
  };
  d.waiting = static_cast<int>(listed);
  // The queue holds just the `listed` entries (see PolicyRules::shiftedOnly());
  // never read past it all the same.
  listed = std::min(listed, queue.size());
  for (std::size_t i = 0; i < std::min(listed, Dispatch::kShown); ++i) {
    const ProcessRun& p = processOf(queue[i]);
    d.shown[i] = {p.id, p.remaining};
  }
  const std::uint64_t least = standing_.leastBesides(static_cast<std::size_t>(running_ - 1));
  for (std::size_t i = 0; i < listed; ++i) {
    const ProcessRun& p = processOf(queue[i]);
    if (static_cast<std::uint64_t>(p.remaining) == least) {
      d.rival = {p.id, p.remaining};
      d.rivalArrival = p.arrival;
      return;
    }
  }
}

// Keeps the queue of tick `tick` (`listed` entries) for repeatedQueue() and
// turnedQueue(): under the program's rules in place of the one before the
// last, else in place of the last.
void RunReader::keepQueue(string_view entries, std::int64_t tick, std::size_t listed) {
  if (run_.rules == Rules::kProgram) {
    // The last becomes the one before; its text's room is kept for the next.
    lastQueue_.text.swap(queueBefore_.text);
    std::swap(lastQueue_.tick, queueBefore_.tick);
    std::swap(lastQueue_.runner, queueBefore_.runner);
    std::swap(lastQueue_.listed, queueBefore_.listed);
    std::swap(lastQueue_.first, queueBefore_.first);
  }
  KeptQueue& last = lastQueue_;
  last.text.assign(entries.data(), entries.size());
  last.tick = tick;
  last.runner = running_;
  last.listed = listed;
  if (listed > 0) {
    const std::optional<string_view> digits = entryDigits(entries, 0);
    std::uint32_t id = 0;
    std::from_chars(digits->data(), digits->data() + digits->size(), id);
    last.first = id - 1;
  }
}

// The queue of the tick read, entry by entry.
void RunReader::readQueue(string_view text) {
  const string_view prefix = trace::kReadyQueue;
  const std::int64_t tick = run_.ticks - 1;
  const std::uint64_t now = tickHigh(tick);
  const bool ordered = run_.rules == Rules::kTextbook;
  // The queue's order by work left is SJF's and SRTF's.
  const bool byWork = ordered && (run_.policy == Policy::kSjf || run_.policy == Policy::kSrtf);
  Dispatch* const explained = explain_ && dispatched_ ? &run_.dispatches.back() : nullptr;
  // The entries themselves are needed only to check their order, to explain
  // the dispatch, or to tell a tick that breaks the policy (then read again).
  const bool detailed = ordered || explained != nullptr;
  static_assert(trace::kReadyQueueLength >= 8, "the scanner reads 8 bytes before an entry");
  const ReadyQueueScanner::Scan scan =
      scanner_.scan(text, prefix.size(), tick, detailed || ticks_ != nullptr);
  queueRead_ = true;
  // The least rank in the queue, when the tick is judged or explained.
  std::uint64_t least = kUnranked;
  if (detailed) {
    // The process listed before, for the textbook's order, and its key: the
    // work left above the arrival, then the index (only for speed).
    std::uint32_t previous = 0;
    std::uint64_t previousKey = 0;
    for (const std::uint32_t index : scanner_.processes(text, prefix.size())) {
      const ProcessRun& other = run_.processes[index];
      if (byWork) {
        const std::uint64_t key = static_cast<std::uint64_t>(other.remaining) << 32 |
                                  static_cast<std::uint32_t>(other.arrival);
        if (previous > 0 && (key < previousKey || (key == previousKey && index + 1 < previous))) {
          wrongReadyOrder(previous, index + 1);
        }
        previous = index + 1;
        previousKey = key;
      }
      least = std::min(least, rank(claimOf(other.arrival, other.remaining), now));
      if (explained != nullptr && other.arrival <= tick) {
        if (ordered) {
          // Under the textbook rules the queue lists them in the order they
          // would run (for SJF and SRTF, least work left first): its first ones.
          if (static_cast<std::size_t>(explained->waiting) < Dispatch::kShown) {
            explained->shown[explained->waiting] = {other.id, other.remaining};
          }
        } else {
          keepLeast(*explained, {other.id, other.remaining});
        }
        ++explained->waiting;
      }
    }
  } else if (judged_) {
    // Under the program's rules the queue lists every other process with work
    // left (as checked below), so their least rank is known without ranking
    // each entry (only for speed). The running process still stands at its
    // rank, which no other may beat.
    least = rank(standing_.least(), now);
  }
  if (scan.stop == ReadyQueueScanner::Stop::kBarred) wrongReadyEntry(scan.index + 1);
  if (scan.stop == ReadyQueueScanner::Stop::kMalformed) wrongEntry(text, scan.at);
  const auto listed = static_cast<std::int64_t>(scanner_.size());
  if (listed != othersLeft_) {
    fail(fmt::format("the ready queue lists {} processes, but {} other {}processes have work left",
                     listed, othersLeft_, ordered ? "arrived " : ""));
  }
  if (policyRules_.active()) {
    policyRules_.checkQueue(tick, scanner_.processes(text, prefix.size()), run_.processes);
  }
  const bool breached = judged_ && least < runnerRank_;
  // Under the textbook rules the queue is in the order the processes would
  // run (as checked above): its first entry is the one a tie is judged
  // against.
  if (byWork && judged_ && !breached && listed > 0) {
    judgeTie(run_.processes[scanner_.processes(text, prefix.size()).front()]);
  }
  if (!breached && (explained == nullptr || least == kUnranked)) return;
  // The process the queue ranks first: the first listed with the least rank.
  const ProcessRun* best = nullptr;
  for (const std::uint32_t index : scanner_.processes(text, prefix.size())) {
    best = &run_.processes[index];
    if (rank(claimOf(best->arrival, best->remaining), now) == least) break;
  }
  if (explained != nullptr) {
    explained->rival = {best->id, best->remaining};
    explained->rivalArrival = best->arrival;
  }
  // Under the program's rules equals are not judged: the queue's own order
  // settles ties.
  if (breached) breach(best->id);
}

// Under the textbook rules, a tick whose process has as little time left as
// `first`, the first in its ready queue, is held to how the rules break the
// tie: the process of the tick before keeps the processor, then the earlier
// arrival runs, then the lower id. Only a tick that is judged comes here
// (every tick under SRTF, a start under SJF), none with a process waiting
// with less.
void RunReader::judgeTie(const ProcessRun& first) const {
  const ProcessRun& runner = run_.processes[static_cast<std::size_t>(running_ - 1)];
  const int left = runner.remaining + 1;  // before this tick
  if (first.remaining != left || kept_ == runner.id) return;
  const std::int64_t tick = run_.ticks - 1;
  const std::string tied = work(run_.policy, left);  // what both have
  const char* const runs = run_.policy == Policy::kSjf ? "starts" : "runs";
  // Under SJF the process of the tick before has always finished here.
  if (kept_ != 0 && run_.processes[static_cast<std::size_t>(kept_ - 1)].remaining == left) {
    fail(fmt::format("tick {} runs {} in place of {}, which ran tick {} and has {} too: {}", tick,
                     claimed(run_.policy, {runner.id, left}), label(kept_), tick - 1, tied,
                     kTieKeeps),
         1);
  }
  const std::string found = fmt::format("tick {} {} {} ({}, arrived at {})", tick, runs,
                                        label(runner.id), tied, runner.arrival);
  if (first.arrival < runner.arrival) {
    fail(fmt::format("{} while {} has arrived earlier, at {}, with {} too: among equals the "
                     "earlier arrival {} first",
                     found, label(first.id), first.arrival, tied, runs),
         1);
  }
  if (first.arrival == runner.arrival && first.id < runner.id) {
    fail(fmt::format("{} while {}, also arrived at {}, has {} too: among equals the lower id {} "
                     "first",
                     found, label(first.id), first.arrival, tied, runs),
         1);
  }
}

// Under the textbook rules the ready queue lists the processes in the order
// they would run: least time left, then earlier arrival, then lower id.
// Process `after` is listed right after `before` but would run first.
void RunReader::wrongReadyOrder(std::uint32_t before, std::uint32_t after) const {
  const ProcessRun& a = run_.processes[before - 1];
  const ProcessRun& b = run_.processes[after - 1];
  fail(fmt::format(
      "the ready queue lists process {} ({} left, arrived at {}) before process {} ({} left, "
      "arrived at {}), which would run first",
      a.id, a.remaining, a.arrival, b.id, b.remaining, b.arrival));
}

// A tick that breaks the policy, told on its "Running Process" line.
void RunReader::breach(int rival) const {
  const std::int64_t tick = run_.ticks - 1;
  const ProcessRun& runner = run_.processes[static_cast<std::size_t>(running_ - 1)];
  const ProcessRun& other = run_.processes[static_cast<std::size_t>(rival - 1)];
  const Policy policy = run_.policy;
  const int left = runner.remaining + 1;  // before this tick
  const std::string runs =
      fmt::format("tick {} {} {}", tick, policy == Policy::kSjf ? "starts" : "runs",
                  claimed(policy, {runner.id, left}));
  if (other.arrival <= tick) {
    const std::string early =
        runner.arrival > tick ? fmt::format(" before its arrival at {}", runner.arrival) : "";
    fail(fmt::format("{}{} while {} has arrived with {}", runs, early, label(other.id),
                     work(policy, other.remaining)),
         1);
  }
  if (other.arrival < runner.arrival) {
    fail(fmt::format("{} while nothing has arrived and {} arrives first, at {} ({} at {})", runs,
                     label(other.id), other.arrival, label(runner.id), runner.arrival),
         1);
  }
  fail(fmt::format("{} while nothing has arrived and {}, also arriving at {}, has {}", runs,
                   label(other.id), other.arrival, work(policy, other.remaining)),
       1);
}

// Why the ready queue's entry at `at` is refused: it is not " <id> |", or it
// names a process that is not listed.
void RunReader::wrongEntry(string_view text, std::size_t at) const {
  const std::optional<string_view> digits = entryDigits(text, at);
  if (!digits) {
    fail(fmt::format("expected \" <id> |\" in the ready queue, found {}", quoted(text.substr(at))));
  }
  fail(fmt::format("the ready queue lists process {}, which is not listed", shownNumber(*digits)));
}

// Why process `id` may not stand in this tick's ready queue.
void RunReader::wrongReadyEntry(std::int64_t id) const {
  if (id == running_) fail(fmt::format("the ready queue lists process {}, which is running", id));
  const ProcessRun& process = run_.processes[static_cast<std::size_t>(id - 1)];
  if (process.remaining == 0) {
    fail(fmt::format("the ready queue lists process {}, which has finished", id));
  }
  if (run_.rules == Rules::kTextbook && process.arrival >= run_.ticks) {
    fail(fmt::format("the ready queue lists process {}, which arrives at {}", id, process.arrival));
  }
  fail(fmt::format("the ready queue lists process {} twice", id));
}

void RunReader::observeTick() {
  if (ticks_ == nullptr) return;
  // The scanner recorded the queue's entries as it read them.
  observedQueue_.clear();
  if (queueRead_) {
    const ReadyQueueScanner::Listed listed = scanner_.processes({}, 0);
    observedQueue_.assign(listed.begin(), listed.end());
  }
  ticks_->tick(run_.ticks - 1, running_, observedQueue_);
  queueRead_ = false;
}

void RunReader::endOfTick() {
  observeTick();
  if (running_ != Segment::kIdle) {
    // The running process's tick of work, kept out of its standing until the
    // tick's ready queue has been judged against it.
    const auto index = static_cast<std::size_t>(running_ - 1);
    standing_.set(index,
                  run_.processes[index].remaining == 0 ? LeastTree::kNone : standing_[index] - 1);
  }
  expect_ = run_.ticks == run_.expectedTicks ? Expect::kEnd : Expect::kRunning;
}

RunSummary RunReader::finish(string_view partial) {
  // A cut trace may stop in the middle of a line, but what is there must
  // still fit the line expected.
  const auto fits = [partial](string_view fixed, string_view rest) {
    const std::size_t shared = std::min(partial.size(), fixed.size());
    if (partial.substr(0, shared) != fixed.substr(0, shared)) return false;
    return partial.size() <= fixed.size() ||
           partial.find_first_not_of(rest, fixed.size()) == string_view::npos;
  };
  bool ok = true;
  switch (expect_) {
    case Expect::kListingEntryOrEnd:
      ok = fits("", "-0123456789 ");
      break;
    case Expect::kRunning:
      ok = fits(trace::kRunning, "0123456789") ||
           (run_.rules == Rules::kTextbook && fits(trace::kIdle, ""));
      break;
    case Expect::kReadyOrEmpty:
      ok = othersLeft_ > 0 ? fits(trace::kReadyQueue, " 0123456789|") : partial.empty();
      break;
    case Expect::kListingGap:
    case Expect::kEmptyEndingTick:
    case Expect::kEnd:
      ok = partial.empty();
      break;
  }
  if (!ok) {
    fail(fmt::format("the trace ends inside a line that does not fit it: {}", quoted(partial)));
  }
  // A cut trace's last tick is seen when its lines are whole but for the
  // empty line that ends it; one that stops before its ready queue is not.
  if (expect_ == Expect::kEmptyEndingTick ||
      (expect_ == Expect::kReadyOrEmpty && othersLeft_ == 0)) {
    observeTick();
  }
  if (expect_ == Expect::kListingEntryOrEnd || expect_ == Expect::kListingGap) {
    // Stopped inside the listing: the processes so far, and no tick.
    run_.listingComplete = false;
  }
  return std::move(run_);
}

}  // namespace report
