/*
 * Works out each process's figures from its first run and completion, a negative one meaning
 * unknown, then sums them over finished processes for the averages; switches and preemptions come
 * from walking the segments.
 */
#include "metrics.h"

namespace report {

std::optional<double> Average::value() const {
  // No process finished: no average, rather than a division by zero.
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
    // E.g. arrival 2, burst 3, completion 9: turnaround 7, waiting 4.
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
  // Each average counts only the finished processes, those whose sums were added.
  figures.turnaround.count = figures.waiting.count = figures.response.count = figures.finished;

  // Segments break exactly where the running process changes. Idle ticks
  // come only after a completion, so a switch is counted between the process
  // before them and the one after.
  std::optional<Segment> left;
  for (const Segment& s : run.segments) {
    // Idle segments are passed over; left stays the last process that ran.
    if (s.id == Segment::kIdle) continue;
    if (left && left->id != s.id) {
      ++figures.contextSwitches;
      const ProcessRun& p = run.processes[static_cast<std::size_t>(left->id - 1)];
      // A switch is a preemption when the process left behind had not finished by its segment's
      // end.
      if (p.completion < 0 || p.completion > left->end) ++figures.preemptions;
    }
    left = s;
  }
  return figures;
}

}  // namespace report
