#include "tick_loop.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batched_output.h"
#include "id_texts.h"
#include "process_queue.h"
#include "ready_text.h"
#include "settled_ticks.h"
#include "stream_error.h"
#include "trace_format.h"

namespace {

char* putText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Moves the record's arrival to the next tick if it has arrived by `tick`, so
// that the following ordering ranks the arrived ones by remaining burst alone.
void age(process& p, int tick) {
  if (p.arrival <= tick) {
    ++p.arrival;
  }
}

// Records in the list, and those of them with work left.
struct ListCount {
  std::size_t records = 0;
  std::size_t unfinished = 0;
};

ListCount countList() {
  ListCount count;
  for (const process* p = queue; p != nullptr; p = p->next) {
    ++count.records;
    count.unfinished += p->burst != 0 ? 1 : 0;
  }
  return count;
}

// Room for the widest tick of a list of `count` records, plus the fixed-size
// copy of the last id's text.
std::size_t tickRoom(std::size_t count) {
  return trace::kRunningLength + kWidestNumber + 1 + trace::kReadyQueueLength +
         count * kWidestEntry + trace::kTickEndLength + IdText::kSize;
}

// Starts a tick's text at `out` with its running process; returns its end.
char* putRunning(char* out, const IdTexts& ids, int id) {
  out = putText(out, trace::kRunning);
  out = ids.putNumber(out, id);
  *out++ = '\n';
  return out;
}

// Writes a tick on which no process runs.
void writeIdleTick() {
  const std::string_view idle = trace::kIdle;
  const std::string_view end = trace::kTickEnd;
  requireWritten(std::fwrite(idle.data(), 1, idle.size(), stdout) == idle.size());
  requireWritten(std::fputc('\n', stdout) != EOF);
  requireWritten(std::fwrite(end.data(), 1, end.size(), stdout) == end.size());
}

// Ends the tick's text at `end` and writes all of it, from `text` on.
void writeTick(const char* text, char* end) {
  end = putText(end, trace::kTickEnd);
  const auto size = static_cast<std::size_t>(end - text);
  requireWritten(std::fwrite(text, 1, size, stdout) == size);
}

// The first record with work left; there must be one.
process* firstUnfinished() {
  process* p = queue;
  while (p->burst == 0) {
    p = p->next;
  }
  return p;
}

// How a loop reorders the queue between ticks: with `sort`, taking the
// settled path once the list allows it (the program's runs), or the plain way
// with any ordering (the reference runs and the measures).
struct Reordering {
  void (*order)();
  bool settles;
};

constexpr Reordering kProgramReordering{sort, true};

void shortestTimeLoop(int ticks, Reordering reordering) {
  // One tick's text is built here and written in one call: a tick lists every
  // waiting process, and a formatted write per id would cost more than the
  // simulation itself.
  const ListCount count = countList();
  std::size_t unfinished = count.unfinished;  // ordering never changes it
  const IdTexts ids(count.records);
  std::vector<char> text(tickRoom(count.records));

  for (int tick = 0; tick < ticks && unfinished > 0; ++tick) {
    // Once every process has arrived, the rest of the run is written from
    // texts made once per group of equal time left: only for speed.
    if (reordering.settles && settledAt(tick)) {
      runSettledTicks(tick, ticks, ids);
      return;
    }
    process* running = firstUnfinished();
    char* out = putRunning(text.data(), ids, running->id);
    // Ageing touches the running record and every record behind it, the ones
    // the ready queue lists; it is done while listing them, to walk them once
    // (only for speed). The finished records ahead of the running one keep
    // their arrival.
    age(*running, tick);
    if (running->next != nullptr) {
      out = putText(out, trace::kReadyQueue);
      for (process* p = running->next; p != nullptr; p = p->next) {
        out = ids.putEntry(out, p->id);
        age(*p, tick);
      }
    }
    writeTick(text.data(), out);

    if (--running->burst == 0) {
      --unfinished;
    }
    reordering.order();
  }
}

void jobFirstLoop(int ticks, Reordering reordering) {
  const ListCount count = countList();
  std::size_t unfinished = count.unfinished;
  const IdTexts ids(count.records);
  std::vector<char> text(tickRoom(count.records));

  int runningId = 0;
  bool keepsRunning = false;  // the last tick's process has work left
  for (int tick = 0; tick < ticks && unfinished > 0; ++tick) {
    // Finished records stand ahead of the others, as in `shortestTimeLoop`.
    process* const first = firstUnfinished();
    // As in `shortestTimeLoop`, once the process that keeps running is also the first
    // in the queue: only for speed.
    if (reordering.settles && (!keepsRunning || first->id == runningId) && settledAt(tick)) {
      runSettledTicks(tick, ticks, ids);
      return;
    }
    process* running = first;
    if (keepsRunning) {
      // The ordering moves values between records: the id tells which one.
      while (running->burst == 0 || running->id != runningId) {
        running = running->next;
      }
    }
    runningId = running->id;

    char* out = putRunning(text.data(), ids, runningId);
    bool listed = false;
    for (process* p = first; p != nullptr; p = p->next) {
      if (p->burst == 0) {
        continue;
      }
      age(*p, tick);
      if (p == running) {
        continue;
      }
      if (!listed) {
        out = putText(out, trace::kReadyQueue);
        listed = true;
      }
      out = ids.putEntry(out, p->id);
    }
    writeTick(text.data(), out);

    keepsRunning = --running->burst != 0;
    if (!keepsRunning) {
      --unfinished;
    }
    reordering.order();
  }
}

}  // namespace

void readyRT(int ticks) { shortestTimeLoop(ticks, kProgramReordering); }

void readyJF(int ticks) { shortestTimeLoop(ticks, kProgramReordering); }

void runPlainTicks(int ticks, void (*order)()) { shortestTimeLoop(ticks, {order, false}); }

void readyJFWithArrivals(int ticks) { jobFirstLoop(ticks, kProgramReordering); }

void runPlainJobFirstTicks(int ticks, void (*order)()) { jobFirstLoop(ticks, {order, false}); }

namespace {

// Each policy's rule under the textbook's rules, as the shared loop asks it.

// The key a policy orders the waiting processes by, lower first.
using Key = std::int64_t (*)(const process& p, const PolicySettings& settings);

std::int64_t timeLeft(const process& p, const PolicySettings& /*settings*/) { return p.burst; }

std::int64_t priorityRank(const process& p, const PolicySettings& settings) {
  const std::int64_t priority = settings.priorities[static_cast<std::size_t>(p.id - 1)];
  return settings.order == PriorityOrder::kLowFirst ? priority : -priority;
}

// Whether the running process, having run `ran` ticks on end, gives up the
// processor; `first` is the first of the waiting processes, null when none
// waits.
using Yields = bool (*)(const process& running, int ran, const process* first,
                        const PolicySettings& settings);

// FCFS, SJF and priority without preemption: a process runs to its end.
bool keepsToItsEnd(const process& /*running*/, int /*ran*/, const process* /*first*/,
                   const PolicySettings& /*settings*/) {
  return false;
}

bool yieldsToLessTimeLeft(const process& running, int /*ran*/, const process* first,
                          const PolicySettings& settings) {
  return first != nullptr && timeLeft(*first, settings) < timeLeft(running, settings);
}

bool yieldsToHigherPriority(const process& running, int /*ran*/, const process* first,
                            const PolicySettings& settings) {
  return first != nullptr && priorityRank(*first, settings) < priorityRank(running, settings);
}

// Round robin: at the end of its quantum. With nobody waiting it goes back
// into an empty queue and comes out again on a fresh quantum.
bool yieldsAtQuantumEnd(const process& /*running*/, int ran, const process* /*first*/,
                        const PolicySettings& settings) {
  return ran >= settings.quantum;
}

// Where a process that gave up the processor goes back, when the queue is
// kept in the order of entering it: whether ahead of the tick's arrivals.
bool requeuesAheadOfArrivals(const PolicySettings& settings) {
  return settings.requeue == Requeue::kBeforeArrivals;
}

struct PolicyRule {
  Key key;  // null: the queue keeps the order of entering it
  Yields yields;
};

PolicyRule ruleOf(Policy policy) {
  switch (policy) {
    case Policy::kFcfs:
      return {nullptr, keepsToItsEnd};
    case Policy::kRoundRobin:
      return {nullptr, yieldsAtQuantumEnd};
    case Policy::kSjf:
      return {timeLeft, keepsToItsEnd};
    case Policy::kSrtf:
      return {timeLeft, yieldsToLessTimeLeft};
    case Policy::kPriority:
      return {priorityRank, keepsToItsEnd};
    case Policy::kPriorityPreemptive:
      return {priorityRank, yieldsToHigherPriority};
  }
  return {nullptr, keepsToItsEnd};
}

// The processes with work, in the order they enter the queue: by arrival, then
// id.
std::vector<process*> enteringOrder(std::size_t unfinished) {
  std::vector<process*> coming;
  coming.reserve(unfinished);
  for (process* p = queue; p != nullptr; p = p->next) {
    if (p->burst != 0) coming.push_back(p);
  }
  std::sort(coming.begin(), coming.end(), [](const process* a, const process* b) {
    return a->arrival != b->arrival ? a->arrival < b->arrival : a->id < b->id;
  });
  return coming;
}

// The order of a policy that orders the waiting processes by its key: the key,
// then earlier arrival, then lower id.
struct RunsBefore {
  Key key;
  const PolicySettings& settings;

  bool operator()(const process* a, const process* b) const {
    const std::int64_t keyA = key(*a, settings);
    const std::int64_t keyB = key(*b, settings);
    if (keyA != keyB) return keyA < keyB;
    if (a->arrival != b->arrival) return a->arrival < b->arrival;
    return a->id < b->id;
  }
};

}  // namespace

void runPlainPolicyTicks(std::int64_t firstTick, int ticks, Policy policy,
                         const PolicySettings& settings) {
  const PolicyRule rule = ruleOf(policy);
  const ListCount count = countList();
  std::size_t unfinished = count.unfinished;
  const IdTexts ids(count.records);
  std::vector<char> text(tickRoom(count.records));

  const std::vector<process*> coming = enteringOrder(count.unfinished);
  std::size_t next = 0;

  // Arrived, with work left, not running; in the order they would run.
  std::deque<process*> waiting;
  const RunsBefore runsBefore{rule.key, settings};
  const auto requeue = [&](process* p) {
    if (rule.key == nullptr) {
      waiting.push_back(p);
    } else {
      waiting.insert(std::upper_bound(waiting.begin(), waiting.end(), p, runsBefore), p);
    }
  };

  process* running = nullptr;  // the last tick's process while it has work left
  int ran = 0;                 // its ticks on end
  int ranTicks = 0;
  for (std::int64_t tick = firstTick; ranTicks < ticks && unfinished > 0; ++tick) {
    if (running != nullptr && rule.key == nullptr && requeuesAheadOfArrivals(settings) &&
        rule.yields(*running, ran, nullptr, settings)) {
      waiting.push_back(std::exchange(running, nullptr));
    }
    const auto arrivalsFrom = static_cast<std::ptrdiff_t>(waiting.size());
    while (next < coming.size() && coming[next]->arrival <= tick) {
      waiting.push_back(coming[next++]);
    }
    // A waiting process's key never changes, so the queue stays in order and
    // only the tick's arrivals are merged into it: only for speed, a sort of
    // the whole queue every tick would give the same order.
    if (rule.key != nullptr && arrivalsFrom < static_cast<std::ptrdiff_t>(waiting.size())) {
      std::sort(waiting.begin() + arrivalsFrom, waiting.end(), runsBefore);
      std::inplace_merge(waiting.begin(), waiting.begin() + arrivalsFrom, waiting.end(),
                         runsBefore);
    }
    if (running != nullptr &&
        rule.yields(*running, ran, waiting.empty() ? nullptr : waiting.front(), settings)) {
      requeue(std::exchange(running, nullptr));
    }
    if (running == nullptr) {
      if (waiting.empty()) {
        writeIdleTick();
        continue;
      }
      running = waiting.front();
      waiting.pop_front();
      ran = 0;
    }

    char* out = putRunning(text.data(), ids, running->id);
    if (!waiting.empty()) {
      out = putText(out, trace::kReadyQueue);
      for (const process* p : waiting) out = ids.putEntry(out, p->id);
    }
    writeTick(text.data(), out);

    ++ran;
    ++ranTicks;
    if (--running->burst == 0) {
      --unfinished;
      running = nullptr;
    }
  }
}

namespace {

// The waiting processes of the fast loop below, in the order they would run,
// and their ready queue's text, changed together: only for speed.
class WaitingQueue {
 public:
  WaitingQueue(const PolicyRule& rule, const PolicySettings& settings, std::size_t widest,
               const IdTexts& ids)
      : rule_(rule), runsBefore_{rule.key, settings}, ids_(ids), text_(widest, ids) {}

  bool empty() const { return order_.empty(); }
  const process* front() const { return order_.empty() ? nullptr : order_.front(); }

  process* popFront() {
    process* const p = order_.front();
    order_.pop_front();
    text_.popFront(p->id);
    return p;
  }

  // `p` enters the queue, or goes back into it: at the back, or where its key
  // puts it.
  void enter(process* p) {
    if (rule_.key == nullptr) {
      order_.push_back(p);
      text_.pushBack(p->id);
      return;
    }
    const auto at = std::upper_bound(order_.begin(), order_.end(), p, runsBefore_);
    text_.insert(offsetOf(at), p->id);
    order_.insert(at, p);
  }

  // The processes `from` to `to` (in the order they enter) enter at once.
  // Many of them are merged into the queue and its text made anew, which
  // costs less than moving the text aside for each.
  void enterAll(process* const* from, process* const* to) {
    if (rule_.key == nullptr || to - from <= kFewEntering) {
      for (; from != to; ++from) enter(*from);
      return;
    }
    const auto before = static_cast<std::ptrdiff_t>(order_.size());
    order_.insert(order_.end(), from, to);
    std::sort(order_.begin() + before, order_.end(), runsBefore_);
    std::inplace_merge(order_.begin(), order_.begin() + before, order_.end(), runsBefore_);
    text_.clear();
    for (const process* p : order_) text_.pushBack(p->id);
  }

  std::string_view tick(int running) { return text_.tick(running); }

 private:
  // Up to this many processes entering at once enter one by one.
  static constexpr std::ptrdiff_t kFewEntering = 4;

  // Where the entry of the process at `at` starts in the text: the widths of
  // the entries ahead of it, or the text's size less those behind it,
  // whichever are fewer.
  std::size_t offsetOf(const std::deque<process*>::const_iterator& at) const {
    std::size_t width = 0;
    if (at - order_.begin() <= order_.end() - at) {
      for (auto p = order_.begin(); p != at; ++p) width += ids_.entrySize((*p)->id);
      return width;
    }
    for (auto p = at; p != order_.end(); ++p) width += ids_.entrySize((*p)->id);
    return text_.size() - width;
  }

  const PolicyRule& rule_;
  const RunsBefore runsBefore_;
  const IdTexts& ids_;
  std::deque<process*> order_;
  ReadyText text_;
};

}  // namespace

// The same rules as runPlainPolicyTicks, decided only where something changes.
//
// Between two events (an arrival, a process finishing, a quantum ending, a
// process taking the processor from another) the queue does not change, nor
// does the running process: each tick writes the same bytes as the one before.
// A preemptive policy needs no check in between, as the running process's key
// only falls (SRTF) or stays (priority) while the waiting ones' stay. So each
// event's tick is decided as in the plain loop, and the ticks up to the next
// event, the stretch, are copies of its text (`ReadyText`), in batches. Say
// P1 (3 ticks left) runs under SRTF with P2 (5 left) waiting and P3 arriving
// at tick 7, and it is tick 5: the stretch is 2 ticks, bounded by the arrival.
// Under round robin the stretch ends with the quantum when another process
// waits; when none does, a quantum's end changes nothing and only the count of
// ticks on end is kept up. Only for speed.
void runPolicyTicks(std::int64_t firstTick, int ticks, Policy policy,
                    const PolicySettings& settings) {
  const PolicyRule rule = ruleOf(policy);
  const ListCount count = countList();
  std::size_t unfinished = count.unfinished;
  const IdTexts ids(count.records);

  const std::vector<process*> coming = enteringOrder(count.unfinished);
  std::size_t next = 0;
  std::size_t widest = 0;
  for (const process* p : coming) widest += ids.entrySize(p->id);
  WaitingQueue waiting(rule, settings, widest, ids);
  const std::string idle = std::string(trace::kIdle) + '\n' + trace::kTickEnd;
  BatchedOutput out;

  const bool quantum = policy == Policy::kRoundRobin;
  // A quantum below 1 gives the plain loop a quantum of 1: a process then
  // runs one tick at a time.
  const int quantumTicks = std::max(settings.quantum, 1);
  process* running = nullptr;  // the last tick's process while it has work left
  int ran = 0;                 // its ticks on end
  int ranTicks = 0;
  std::int64_t tick = firstTick;
  while (ranTicks < ticks && unfinished > 0) {
    // The event's tick, decided as the plain loop decides every tick.
    if (running != nullptr && rule.key == nullptr && requeuesAheadOfArrivals(settings) &&
        rule.yields(*running, ran, nullptr, settings)) {
      waiting.enter(std::exchange(running, nullptr));
    }
    const std::size_t arrivalsFrom = next;
    while (next < coming.size() && coming[next]->arrival <= tick) ++next;
    waiting.enterAll(coming.data() + arrivalsFrom, coming.data() + next);
    if (running != nullptr && rule.yields(*running, ran, waiting.front(), settings)) {
      waiting.enter(std::exchange(running, nullptr));
    }
    // Ticks up to the next arrival, the stretch's bound.
    const std::int64_t untilArrival =
        next < coming.size() ? coming[next]->arrival - tick : INT64_MAX;
    if (running == nullptr) {
      if (waiting.empty()) {
        // Idle until the next arrival: a process with work left is still to come.
        out.putTicks(idle, untilArrival);
        tick += untilArrival;
        continue;
      }
      running = waiting.popFront();
      ran = 0;
    }

    std::int64_t stretch = std::min<std::int64_t>(ticks - ranTicks, untilArrival);
    if (running->burst > 0) stretch = std::min<std::int64_t>(stretch, running->burst);
    if (quantum && !waiting.empty()) {
      stretch = std::min(stretch, std::int64_t{quantumTicks - ran});
    }
    out.putTicks(waiting.tick(running->id), stretch);

    const int ticksRun = static_cast<int>(stretch);
    tick += stretch;
    ranTicks += ticksRun;
    // Alone under round robin, the process starts a fresh quantum at each
    // end of one.
    ran = quantum && waiting.empty() ? (ran + ticksRun - 1) % quantumTicks + 1 : ran + ticksRun;
    running->burst -= ticksRun;
    if (running->burst == 0) {
      --unfinished;
      running = nullptr;
    }
  }
  out.flush();
}

void runTextbookTicks(std::int64_t firstTick, int ticks, bool preemptive) {
  runPolicyTicks(firstTick, ticks, preemptive ? Policy::kSrtf : Policy::kSjf, {});
}

void readyRTTextbook(int ticks) { runTextbookTicks(0, ticks, true); }

void readyJFTextbook(int ticks) { runTextbookTicks(0, ticks, false); }
