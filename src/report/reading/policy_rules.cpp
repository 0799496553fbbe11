/*
 * Replays the ready queue of FCFS, round robin and the two priority policies, one call to tick()
 * per tick, and checks a trace against it. Each failure throws a LineError that names the rule the
 * trace broke. The processes are indexed by id less one, and byArrival lists their indices in
 * order of arrival. Each tick admits arrivals, requeues a process whose quantum expired or
 * preempts the runner, then compares the trace's runner with the process the queue makes due.
 * checkQueue() compares a listed queue with the replayed one.
 */
#include "policy_rules.h"

#include <fmt/core.h>

#include <string>
#include <tuple>

#include "input_error.h"
#include "run_wording.h"

namespace report {

namespace {

bool priorityPolicy(Policy policy) {
  return policy == Policy::kPriority || policy == Policy::kPriorityPreemptive;
}

// Turns n into its English ordinal. Endings 11 to 13 always take "th": 22 gives "22nd", 112 gives
// "112th".
std::string ordinal(int n) {
  const char* suffix = "th";
  if (n % 100 < 11 || n % 100 > 13) {
    suffix = n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
  }
  return fmt::format("{}{}", n, suffix);
}

}  // namespace

// active_ is true only for the policies replayed here; SJF, SRTF and an unknown policy leave it
// false.
PolicyRules::PolicyRules(Policy policy, const PolicySettings& settings)
    : active_(policy == Policy::kFcfs || policy == Policy::kRoundRobin || priorityPolicy(policy)),
      policy_(policy),
      settings_(settings) {}

// Whether `a` stands ahead of `b` in a priority queue: the higher priority,
// then the earlier arrival, then the lower id.
bool PolicyRules::before(const ProcessRun& a, const ProcessRun& b) const {
  const bool low = settings_.order == PriorityOrder::kLowFirst;
  // Under higher-first the priority is widened, then negated, so one ascending tuple comparison
  // serves both orders.
  const std::int64_t pa = low ? a.priority : -std::int64_t{a.priority};
  const std::int64_t pb = low ? b.priority : -std::int64_t{b.priority};
  return std::tuple(pa, a.arrival, a.id) < std::tuple(pb, b.arrival, b.id);
}

// A process enters the ready queue: at its tail, or under priority at its
// place by priority.
void PolicyRules::enter(int id, const std::vector<ProcessRun>& processes) {
  if (!priorityPolicy(policy_)) {
    queue_.push_back(id);
    return;
  }
  const ProcessRun& p = processes[static_cast<std::size_t>(id - 1)];
  auto at = queue_.begin();
  while (at != queue_.end() && !before(p, processes[static_cast<std::size_t>(*at - 1)])) ++at;
  queue_.insert(at, id);
}

std::string_view PolicyRules::orderRule() const {
  if (priorityPolicy(policy_)) {
    return "the queue is in order of priority, then earlier arrival, then lower id";
  }
  if (policy_ == Policy::kRoundRobin) {
    return settings_.requeue == Requeue::kAfterArrivals
               ? "the queue is in the order of entering it, and a process whose quantum ran "
                 "out enters behind the tick's arrivals"
               : "the queue is in the order of entering it, and a process whose quantum ran "
                 "out enters ahead of the tick's arrivals";
  }
  return "the queue is in the order of entering it";
}

void PolicyRules::tick(std::int64_t tick, int id, const std::vector<ProcessRun>& processes,
                       const std::vector<std::uint32_t>& byArrival) {
  const auto process = [&processes](int i) -> const ProcessRun& {
    return processes[static_cast<std::size_t>(i - 1)];
  };
  // A runner with no work left has finished, and the tick starts as if the processor were free.
  if (running_ != 0 && process(running_).remaining == 0) running_ = 0;
  std::vector<int> arrivals;
  // next_ only moves forward, so each process enters once. The loop stops at the first later
  // arrival, so byArrival must be sorted by arrival.
  for (; next_ < byArrival.size() && processes[byArrival[next_]].arrival <= tick; ++next_) {
    arrivals.push_back(processes[byArrival[next_]].id);
  }
  const int held = running_;  // the process of the tick before, with work left
  // The quantum is spent once used_ reaches it: with quantum 2, a process that ran ticks 5 and 6
  // has used_ 2 at tick 7.
  const bool expired = policy_ == Policy::kRoundRobin && held != 0 && used_ >= settings_.quantum;
  bool requeued = false;
  // A process whose quantum ran out goes to the queue when another waits
  // there, ahead of the tick's arrivals or behind them; alone, it goes on, on
  // a fresh quantum. Ahead of the arrivals, the queue is looked at before
  // they enter.
  const bool ahead = settings_.requeue == Requeue::kBeforeArrivals;
  if (expired && ahead && !queue_.empty()) {
    enter(held, processes);
    requeued = true;
  }
  for (const int a : arrivals) enter(a, processes);
  // Behind the arrivals, a process arriving this very tick is enough to send the expired one to
  // the queue.
  if (expired && !ahead && !queue_.empty()) {
    enter(held, processes);
    requeued = true;
  }
  // Expired with nobody waiting: it keeps the processor, and its count restarts, reaching 1 after
  // this tick.
  if (expired && !requeued) used_ = 0;
  bool preempts = false;
  // Only a strictly better priority at the queue's front preempts; an equal one leaves the runner
  // be.
  if (policy_ == Policy::kPriorityPreemptive && held != 0 && !queue_.empty()) {
    const ProcessRun& first = process(queue_.front());
    const ProcessRun& runner = process(held);
    preempts = settings_.order == PriorityOrder::kLowFirst ? first.priority < runner.priority
                                                           : first.priority > runner.priority;
  }
  int expected = held;
  // The queue's front is due when the runner gives way or nothing ran. A preempted runner
  // re-enters only after the pop, so it cannot be chosen as its own successor.
  if (requeued || preempts || held == 0) {
    expected = 0;
    if (!queue_.empty()) {
      expected = queue_.front();
      queue_.pop_front();
    }
    if (preempts) enter(held, processes);
  }
  // When nothing is due, no process is checked against the queue here.
  if (id != expected && expected != 0) {
    const std::string runs = id == 0 ? fmt::format("tick {} is idle", tick)
                                     : fmt::format("tick {} runs {}", tick, label(id));
    const ProcessRun& want = process(expected);
    // The message names the rule broken. The runner was due to go on, or the trace kept it past a
    // requeue or a preemption, or it ran someone other than the queue's front.
    std::string message;
    if (expected == held && policy_ == Policy::kRoundRobin) {
      message = fmt::format(
          "{}, but {} has run {} of its quantum of {} and has {} left: round robin takes the "
          "processor away only when the quantum runs out",
          runs, label(held), counted(used_, "tick", "ticks"), settings_.quantum, want.remaining);
    } else if (expected == held && policy_ == Policy::kPriorityPreemptive) {
      message = fmt::format(
          "{}, but {} (priority {}) has not finished ({} left) and nobody waiting has a higher "
          "priority: only a higher priority takes the processor",
          runs, label(held), want.priority, want.remaining);
    } else if (expected == held) {
      message = fmt::format("{}, but {} has not finished ({} left): {}", runs, label(held),
                            want.remaining, runsToItsEnd(policy_));
    } else if (id == held && requeued) {
      message = fmt::format(
          "{} for a {} tick on end, past its quantum of {}, while {} waits: when the quantum runs "
          "out the process goes to the ready queue and {} starts",
          runs, ordinal(used_ + 1), settings_.quantum, label(expected), label(expected));
    } else if (id == held && preempts) {
      message = fmt::format(
          "{} (priority {}) while {} (priority {}) waits: a higher priority takes the processor",
          runs, process(held).priority, label(expected), want.priority);
    } else if (priorityPolicy(policy_)) {
      message = fmt::format(
          "{}, but {} (priority {}, arrived at {}) is first in the ready queue: "
          "the highest priority starts, then the earlier arrival, then the "
          "lower id",
          runs, label(expected), want.priority, want.arrival);
    } else {
      message = fmt::format("{}, but {} is first in the ready queue: {}; its first starts", runs,
                            label(expected), orderRule());
    }
    throw LineError(message);
  }
  // used_ counts consecutive ticks of one runner: a change of runner restarts it, and an idle tick
  // adds nothing.
  if (id != held) used_ = 0;
  running_ = id;
  if (id != 0) ++used_;
}

void PolicyRules::checkQueue(std::int64_t tick, const std::vector<int>& listed,
                             const std::vector<ProcessRun>& processes) const {
  // Only the length the two queues share is compared; extra entries on either side pass here.
  for (std::size_t i = 0; i < listed.size() && i < queue_.size(); ++i) {
    if (listed[i] == queue_[i]) continue;
    const ProcessRun& want = processes[static_cast<std::size_t>(queue_[i] - 1)];
    throw LineError(
        fmt::format("the ready queue of tick {} lists {} where {} stands{}: {}", tick,
                    label(listed[i]), label(want.id),
                    priorityPolicy(policy_)
                        ? fmt::format(" (priority {}, arrived at {})", want.priority, want.arrival)
                        : std::string(),
                    orderRule()));
  }
}

}  // namespace report
