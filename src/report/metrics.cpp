#include "metrics.h"

#include <fmt/format.h>

namespace report {

std::optional<double> Average::value() const {
  if (count == 0) return std::nullopt;
  return static_cast<double>(sum) / static_cast<double>(count);
}

ProcessFigures figuresOf(const ProcessRun& process) {
  ProcessFigures f;
  f.id = process.id;
  f.arrival = process.arrival;
  f.burst = process.burst;
  if (process.firstRun >= 0) {
    f.firstRun = process.firstRun;
    f.response = process.firstRun - process.arrival;
    f.ranBeforeArrival = process.firstRun < process.arrival;
  }
  if (process.completion >= 0) {
    f.completion = process.completion;
    f.turnaround = process.completion - process.arrival;
    f.waiting = *f.turnaround - process.burst;
  }
  return f;
}

std::array<std::optional<std::int64_t>, kFigureCount> figureRow(const ProcessFigures& f) {
  return {f.arrival, f.burst, f.firstRun, f.completion, f.turnaround, f.waiting, f.response};
}

Figures computeFigures(const RunSummary& run) {
  Figures figures;
  for (const ProcessRun& p : run.processes) {
    const ProcessFigures f = figuresOf(p);
    if (f.completion) {
      ++figures.finished;
      figures.turnaround.sum += *f.turnaround;
      figures.waiting.sum += *f.waiting;
      figures.response.sum += *f.response;
    }
    if (f.ranBeforeArrival) figures.ranBeforeArrival.push_back(p.id);
  }
  figures.turnaround.count = figures.waiting.count = figures.response.count = figures.finished;

  // Segments break exactly where the running process changes.
  for (std::size_t i = 1; i < run.segments.size(); ++i) {
    ++figures.contextSwitches;
    const Segment& left = run.segments[i - 1];
    const ProcessRun& p = run.processes[static_cast<std::size_t>(left.id - 1)];
    if (p.completion < 0 || p.completion > left.end) ++figures.preemptions;
  }
  return figures;
}

std::string policyName(Policy policy) {
  switch (policy) {
    case Policy::kSjf:
      return "SJF";
    case Policy::kSrtf:
      return "SRTF";
    case Policy::kUnknown:
      break;
  }
  return "unknown";
}

std::string counted(std::int64_t count, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", count, count == 1 ? one : many);
}

std::string stopsEarlyWarning(const RunSummary& run) {
  if (!run.listingComplete) {
    return fmt::format(
        "the trace stops inside the listing, after {}: no tick was seen",
        counted(static_cast<std::int64_t>(run.processes.size()), "process", "processes"));
  }
  if (run.ticks < run.expectedTicks) {
    return fmt::format("the trace stops early: {} of {} seen", run.ticks,
                       counted(run.expectedTicks, "tick", "ticks"));
  }
  return {};
}

}  // namespace report
