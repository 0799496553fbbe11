#include "explain.h"

#include <fmt/core.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "run_wording.h"

namespace report {

namespace {

// Whether --explain tells who keeps the processor when others arrive: under
// every policy the trace names, by the policy's own rule.
bool toldKeeping(Policy policy) { return policy != Policy::kUnknown; }

}  // namespace

void forEachEvent(const RunSummary& run, const std::function<void(const Event&)>& onEvent) {
  const auto processOf = [&run](int id) -> const ProcessRun& {
    return run.processes[static_cast<std::size_t>(id - 1)];
  };
  // Arrivals by tick, then id.
  std::vector<std::size_t> arrivals(run.processes.size());
  std::iota(arrivals.begin(), arrivals.end(), std::size_t{0});
  std::stable_sort(arrivals.begin(), arrivals.end(), [&run](std::size_t a, std::size_t b) {
    return run.processes[a].arrival < run.processes[b].arrival;
  });
  // The ticks each process ran before the segment being told.
  std::vector<int> ran(run.processes.size(), 0);
  const auto leftOf = [&](const ProcessRun& p) {
    return p.burst - ran[static_cast<std::size_t>(p.id - 1)];
  };
  const int quantum = run.policy == Policy::kRoundRobin ? run.settings.quantum : 0;
  // Round robin's ready queue as its rule keeps it, to tell where a process
  // goes: the processes that wait, in order.
  std::deque<int> queue;
  const auto queueBack = [&queue] { return queue.empty() ? 0 : queue.back(); };
  // The arrivals of the tick told last that have work left, `running` aside.
  std::vector<Claim> arrived;
  std::size_t nextArrival = 0;
  const auto arrivalsUpTo = [&](std::int64_t tick, int running) {
    arrived.clear();
    for (; nextArrival < arrivals.size(); ++nextArrival) {
      const ProcessRun& p = run.processes[arrivals[nextArrival]];
      if (p.arrival > tick) break;
      onEvent({Event::Kind::kArrival, p.arrival, &p, nullptr});
      if (p.arrival == tick && p.id != running && leftOf(p) > 0) {
        arrived.push_back({p.id, leftOf(p)});
        if (quantum > 0) queue.push_back(p.id);
      }
    }
  };
  const auto nextArrivalTick = [&] {
    return nextArrival < arrivals.size()
               ? std::int64_t{run.processes[arrivals[nextArrival]].arrival}
               : std::numeric_limits<std::int64_t>::max();
  };
  const auto completion = [&](const Segment& s) {
    if (s.id == Segment::kIdle) return;
    const ProcessRun& p = processOf(s.id);
    if (p.completion == s.end) onEvent({Event::Kind::kCompletion, s.end, &p, nullptr});
  };
  std::int64_t quantumStart = 0;  // the tick the running process's quantum began
  // The ticks inside a segment, after its first: arrivals, and who keeps the
  // processor as they come or as a quantum runs out.
  const auto inside = [&](const Segment& s) {
    const ProcessRun& p = processOf(s.id);
    const int leftAtStart = leftOf(p);
    for (;;) {
      const std::int64_t quantumEnd =
          quantum > 0 ? quantumStart + quantum : std::numeric_limits<std::int64_t>::max();
      const std::int64_t tick = std::min(nextArrivalTick(), quantumEnd);
      if (tick >= s.end) break;
      const int behind = queueBack();
      arrivalsUpTo(tick, p.id);
      Decision d;
      d.left = leftAtStart - static_cast<int>(tick - s.start);
      d.arrivals = &arrived;
      d.behind = behind;
      if (tick == quantumEnd) {
        // Nobody waited: the process goes on. Ahead of the tick's arrivals it
        // was first in the queue, and left it again as it went on.
        d.fresh = true;
        quantumStart = tick;
        onEvent({Event::Kind::kQuantumEnd, tick, &p, nullptr, 0, &d});
      } else if (!arrived.empty() && toldKeeping(run.policy)) {
        d.used = static_cast<int>(tick - quantumStart);
        onEvent({Event::Kind::kKeeps, tick, &p, nullptr, 0, &d});
      }
    }
  };
  // The segments and their dispatches side by side, read in one pass.
  SpillList<Segment>::Reader segments(run.segments);
  SpillList<Dispatch>::Reader dispatches(run.dispatches);
  std::optional<Segment> before;  // the segment before the one read
  for (;;) {
    const Segment* const segment = segments.next();
    const Dispatch* const dispatch = dispatches.next();
    if (segment == nullptr || dispatch == nullptr) break;
    const Segment s = *segment;
    arrivalsUpTo(s.start - 1, 0);
    const int behind = queueBack();
    // A process whose quantum ran out as another takes over goes to the
    // queue, ahead of the tick's arrivals or behind them.
    const ProcessRun* requeued = nullptr;
    if (before) {
      completion(*before);
      if (quantum > 0 && before->id != Segment::kIdle && s.start - quantumStart == quantum &&
          leftOf(processOf(before->id)) > 0) {
        requeued = &processOf(before->id);
      }
    }
    const bool ahead = run.settings.requeue == Requeue::kBeforeArrivals;
    if (requeued != nullptr && ahead) queue.push_back(requeued->id);
    before = s;
    arrivalsUpTo(s.start, 0);
    if (requeued != nullptr) {
      if (!ahead) queue.push_back(requeued->id);
      Decision d;
      d.left = leftOf(*requeued);
      d.arrivals = &arrived;
      d.behind = behind;
      onEvent({Event::Kind::kQuantumEnd, s.start, requeued, nullptr, 0, &d});
    }
    if (s.id == Segment::kIdle) {
      onEvent({Event::Kind::kIdle, s.start, nullptr, nullptr, s.end});
      continue;
    }
    const ProcessRun& p = processOf(s.id);
    if (quantum > 0) {
      const auto at = std::find(queue.begin(), queue.end(), p.id);
      if (at != queue.end()) queue.erase(at);
    }
    onEvent({Event::Kind::kDispatch, s.start, &p, dispatch});
    quantumStart = s.start;
    inside(s);
    ran[static_cast<std::size_t>(p.id - 1)] += static_cast<int>(s.end - s.start);
  }
  arrivalsUpTo(run.ticks - 1, 0);
  if (!run.segments.empty()) completion(run.segments.back());
  // A whole run tells every arrival, also those after its last tick (of
  // processes that ran before arriving); a cut one stops where it stops.
  arrivalsUpTo(run.complete() ? std::numeric_limits<std::int64_t>::max() : run.ticks - 1, 0);
}

Requeued requeuedAt(const RunSummary& run, const Decision& d) {
  const std::vector<Claim>& arrivals = *d.arrivals;
  // Ahead of the tick's arrivals into an empty queue: first again.
  if (d.fresh) return {0, arrivals.empty() ? 0 : arrivals.front().id};
  if (arrivals.empty()) return {d.behind, 0};
  if (run.settings.requeue == Requeue::kAfterArrivals) return {arrivals.back().id, 0};
  return {d.behind, arrivals.front().id};
}

DispatchKind kindOf(const Dispatch& d) {
  if (d.previous.id == 0) return DispatchKind::kFirstRun;
  return d.previous.left == 0 ? DispatchKind::kAfterCompletion : DispatchKind::kPreemption;
}

const char* kindName(DispatchKind kind) {
  switch (kind) {
    case DispatchKind::kFirstRun:
      return "first run";
    case DispatchKind::kAfterCompletion:
      return "after completion";
    case DispatchKind::kPreemption:
      break;
  }
  return "preemption";
}

namespace {

// A waiting or arriving process as a line names it: by the key its policy
// ranks it by, its priority under the priority policies, else its work.
std::string named(const RunSummary& run, const Claim& c) {
  if (run.policy == Policy::kPriority || run.policy == Policy::kPriorityPreemptive) {
    return fmt::format("{} (priority {})", label(c.id),
                       run.processes[static_cast<std::size_t>(c.id - 1)].priority);
  }
  return claimed(run.policy, c);
}

// Whether no process other than the one dispatched at `tick` has work left
// after it: every other one has finished by then.
bool lastLeft(const RunSummary& run, std::int64_t tick) {
  std::size_t unfinished = 0;
  for (const ProcessRun& p : run.processes) {
    if (p.completion < 0 || p.completion > tick) ++unfinished;
  }
  return unfinished <= 1;
}

std::string dispatched(const RunSummary& run, const Event& e) {
  const Dispatch& d = *e.dispatch;
  const ProcessRun& p = *e.process;
  const Policy policy = run.policy;
  const bool sjf = policy == Policy::kSjf;
  const std::string self = claimed(policy, {p.id, d.left});
  std::string text;
  switch (kindOf(d)) {
    case DispatchKind::kFirstRun:
      text = self + " runs first";
      break;
    case DispatchKind::kAfterCompletion:
      text = self + (p.firstRun == e.tick ? " starts" : " resumes");
      break;
    case DispatchKind::kPreemption:
      text = self + " takes over from " + claimed(policy, d.previous);
      break;
  }
  text += ": ";
  const bool byQueue = policy == Policy::kFcfs || policy == Policy::kRoundRobin;
  const bool byPriority = policy == Policy::kPriority || policy == Policy::kPriorityPreemptive;
  if ((byQueue || byPriority) && d.rival.id != 0) {
    // These policies choose by the ready queue's order, not by work left.
    if (policy == Policy::kRoundRobin && kindOf(d) == DispatchKind::kPreemption) {
      // Written for every tick under a quantum of 1: put together by hand
      // (only for speed).
      text += "the quantum of ";
      text += counted(run.settings.quantum, "tick", "ticks");
      text += " ran out for ";
      text += label(d.previous.id);
      text += ", and ";
      text += label(p.id);
      text += " is first in the ready queue";
    } else if (byQueue) {
      text += "the first in the ready queue";
    } else if (kindOf(d) == DispatchKind::kPreemption) {
      text += fmt::format("priority {}, higher than {}'s {}", p.priority, label(d.previous.id),
                          run.processes[static_cast<std::size_t>(d.previous.id - 1)].priority);
    } else {
      text += fmt::format("the highest priority, {}", p.priority);
    }
  } else if (p.arrival > e.tick) {
    text += fmt::format("nothing has arrived yet; {} runs before its arrival at {}", label(p.id),
                        p.arrival);
  } else if (d.rival.id == 0) {
    // The textbook's ready queue lists only the arrived: others may wait
    // for their arrival.
    text += run.rules == Rules::kTextbook && run.processes.size() > 1 && !lastLeft(run, e.tick)
                ? "the only process that has arrived"
                : "the only process with work left";
  } else if (d.rivalArrival > e.tick) {
    text += "the only process that has arrived";
  } else if (d.left < d.rival.left) {
    text += sjf ? "the shortest burst" : "the least time left";
  } else if (d.left == d.rival.left) {
    // A preemption already names the one it ties with.
    const std::string with =
        d.rival.id == d.previous.id ? std::string() : " with " + claimed(policy, d.rival);
    if (run.rules == Rules::kTextbook) {
      text += fmt::format("{}{}, a tie: {} {}", sjf ? "equal burst" : "equal time left", with,
                          label(p.id),
                          p.arrival < d.rivalArrival ? "arrived earlier" : "has the lower id");
    } else {
      text += fmt::format("{}{}, a tie: the queue's order puts {} first",
                          sjf ? "equal burst" : "equal time left", with, label(p.id));
    }
  } else {
    text += fmt::format("not the least: {} has less", claimed(policy, d.rival));
  }
  if (d.waiting > 0) {
    const auto shown = std::min<std::size_t>(static_cast<std::size_t>(d.waiting), Dispatch::kShown);
    text += "; waiting: ";
    for (std::size_t i = 0; i < shown; ++i) {
      if (i > 0)
        text += i + 1 == shown && shown == static_cast<std::size_t>(d.waiting) ? " and " : ", ";
      text += named(run, d.shown[i]);
    }
    if (static_cast<std::size_t>(d.waiting) > shown) {
      text += " and ";
      appendNumber(text, d.waiting - static_cast<std::int64_t>(shown));
      text += " more";
    }
  }
  return text;
}

// The tick's arrivals as a keeping line names them (see named()).
std::string arrivalsNamed(const RunSummary& run, const std::vector<Claim>& arrivals) {
  std::vector<std::string> names;
  for (const Claim& c : arrivals) names.push_back(named(run, c));
  return joined(names);
}

// The process of the tick before goes on although others arrived: why, by
// the policy's rule.
std::string kept(const RunSummary& run, const Event& e) {
  const Decision& d = *e.decision;
  const ProcessRun& p = *e.process;
  const std::vector<Claim>& arrivals = *d.arrivals;
  const bool one = arrivals.size() == 1;
  const std::string who = arrivalsNamed(run, arrivals);
  switch (run.policy) {
    case Policy::kRoundRobin: {
      std::string text = fmt::format(
          "{} keeps the processor with {} left, {} into its quantum of {}; {} arrived and {} the ",
          label(p.id), d.left, counted(d.used, "tick", "ticks"),
          counted(run.settings.quantum, "tick", "ticks"), who, one ? "joins" : "join");
      if (d.behind == 0)
        return text + (one ? "empty ready queue" : "empty ready queue in that order");
      return text +
             fmt::format("ready queue{} behind {}", one ? "" : " in that order,", label(d.behind));
    }
    case Policy::kSrtf: {
      const bool tie = std::any_of(arrivals.begin(), arrivals.end(),
                                   [&d](const Claim& c) { return c.left == d.left; });
      std::string text = fmt::format(
          "{} keeps the processor with {} left; {} arrived: only a process with less time left "
          "takes over",
          label(p.id), d.left, who);
      if (!tie) return text;
      if (run.rules == Rules::kTextbook) return fmt::format("{}, and {}", text, kTieKeeps);
      return fmt::format("{}, and on a tie the queue's order puts {} first", text, label(p.id));
    }
    case Policy::kPriorityPreemptive: {
      bool equal = false;
      bool lower = false;
      for (const Claim& c : arrivals) {
        const int priority = run.processes[static_cast<std::size_t>(c.id - 1)].priority;
        (priority == p.priority ? equal : lower) = true;
      }
      std::string text = fmt::format(
          "{} keeps the processor with priority {}; {} arrived: only a higher priority takes over",
          label(p.id), p.priority, who);
      if (equal) text += ", not an equal one";
      if (lower) {
        text += fmt::format("; the {} number is the higher priority",
                            run.settings.order == PriorityOrder::kLowFirst ? "lower" : "higher");
      }
      return text;
    }
    case Policy::kPriority:
      return fmt::format("{} keeps the processor with priority {}; {} arrived: {}", label(p.id),
                         p.priority, who, runsToItsEnd(run.policy));
    case Policy::kSjf:
    case Policy::kFcfs:
    case Policy::kUnknown:
      break;
  }
  return fmt::format("{} keeps the processor with {} left; {} arrived: {}", label(p.id), d.left,
                     who, runsToItsEnd(run.policy));
}

// Round robin's quantum runs out: where the process goes.
std::string quantumEnded(const RunSummary& run, const Event& e) {
  const Decision& d = *e.decision;
  const std::vector<Claim>& arrivals = *d.arrivals;
  const auto arrivedNow = [&arrivals] {
    std::vector<std::string> names;
    for (const Claim& c : arrivals) names.push_back(label(c.id));
    return joined(names) + ", which arrived at this tick";
  };
  // Written for every tick under a quantum of 1: put together by hand (only
  // for speed).
  std::string text = label(e.process->id);
  text += "'s quantum of ";
  text += counted(run.settings.quantum, "tick", "ticks");
  text += " runs out with ";
  appendNumber(text, d.left);
  text += " left; ";
  if (d.fresh) {
    if (arrivals.empty())
      return text + "nobody is waiting, so it keeps the processor on a fresh quantum";
    return text + fmt::format(
                      "it goes ahead of {}, into an empty ready queue, so it keeps the processor "
                      "on a fresh quantum",
                      arrivedNow());
  }
  if (arrivals.empty()) return text + "it goes behind " + label(d.behind);
  if (run.settings.requeue == Requeue::kAfterArrivals) {
    return text + fmt::format("it goes behind {}", arrivedNow());
  }
  return text + fmt::format("it goes behind {} and ahead of {}", label(d.behind), arrivedNow());
}

}  // namespace

std::string describe(const RunSummary& run, const Event& e) {
  if (e.kind == Event::Kind::kIdle) {
    return fmt::format("the processor idles until tick {}: no process with work left has arrived",
                       e.until);
  }
  const ProcessRun& p = *e.process;
  switch (e.kind) {
    case Event::Kind::kArrival: {
      std::string text = fmt::format("{} arrives, burst {}", label(p.id), p.burst);
      if (p.firstRun >= 0 && p.firstRun < p.arrival) text += " (it ran before its arrival)";
      return text;
    }
    case Event::Kind::kCompletion:
      return fmt::format("{} finishes: turnaround {}, waiting {}", label(p.id),
                         p.completion - p.arrival, p.completion - p.arrival - p.burst);
    case Event::Kind::kKeeps:
      return kept(run, e);
    case Event::Kind::kQuantumEnd:
      return quantumEnded(run, e);
    case Event::Kind::kDispatch:
    case Event::Kind::kIdle:
      break;
  }
  return dispatched(run, e);
}

}  // namespace report
