#include "explain.h"

#include <fmt/core.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "run_wording.h"

namespace report {

void forEachEvent(const RunSummary& run, const std::function<void(const Event&)>& onEvent) {
  // Arrivals by tick, then id.
  std::vector<std::size_t> arrivals(run.processes.size());
  std::iota(arrivals.begin(), arrivals.end(), std::size_t{0});
  std::stable_sort(arrivals.begin(), arrivals.end(), [&run](std::size_t a, std::size_t b) {
    return run.processes[a].arrival < run.processes[b].arrival;
  });
  std::size_t nextArrival = 0;
  const auto arrivalsUpTo = [&](std::int64_t tick) {
    for (; nextArrival < arrivals.size(); ++nextArrival) {
      const ProcessRun& p = run.processes[arrivals[nextArrival]];
      if (p.arrival > tick) break;
      onEvent({Event::Kind::kArrival, p.arrival, &p, nullptr});
    }
  };
  const auto completion = [&](const Segment& s) {
    if (s.id == Segment::kIdle) return;
    const ProcessRun& p = run.processes[static_cast<std::size_t>(s.id - 1)];
    if (p.completion == s.end) onEvent({Event::Kind::kCompletion, s.end, &p, nullptr});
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
    arrivalsUpTo(s.start - 1);
    if (before) completion(*before);
    before = s;
    arrivalsUpTo(s.start);
    if (s.id == Segment::kIdle) {
      onEvent({Event::Kind::kIdle, s.start, nullptr, nullptr, s.end});
      continue;
    }
    onEvent({Event::Kind::kDispatch, s.start, &run.processes[static_cast<std::size_t>(s.id - 1)],
             dispatch});
  }
  arrivalsUpTo(run.ticks - 1);
  if (!run.segments.empty()) completion(run.segments.back());
  // A whole run tells every arrival, also those after its last tick (of
  // processes that ran before arriving); a cut one stops where it stops.
  arrivalsUpTo(run.complete() ? std::numeric_limits<std::int64_t>::max() : run.ticks - 1);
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
      text = fmt::format("{} takes over from {}", self, claimed(policy, d.previous));
      break;
  }
  text += ": ";
  const bool byQueue = policy == Policy::kFcfs || policy == Policy::kRoundRobin;
  const bool byPriority = policy == Policy::kPriority || policy == Policy::kPriorityPreemptive;
  if ((byQueue || byPriority) && d.rival.id != 0) {
    // These policies choose by the ready queue's order, not by work left.
    if (policy == Policy::kRoundRobin && kindOf(d) == DispatchKind::kPreemption) {
      text += fmt::format("the quantum of {} ran out for {}, and {} is first in the ready queue",
                          counted(run.settings.quantum, "tick", "ticks"), label(d.previous.id),
                          label(p.id));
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
      text += claimed(policy, d.shown[i]);
    }
    if (static_cast<std::size_t>(d.waiting) > shown) {
      text += fmt::format(" and {} more", static_cast<std::size_t>(d.waiting) - shown);
    }
  }
  return text;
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
    case Event::Kind::kDispatch:
    case Event::Kind::kIdle:
      break;
  }
  return dispatched(run, e);
}

}  // namespace report
