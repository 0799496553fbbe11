#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "run_summary.h"
#include "run_wording.h"

namespace report {

// The figures of one process. A figure is empty where the trace does not
// tell it: the process did not run, or did not finish, before the trace ends.
struct ProcessFigures {
  int id = 0;
  int arrival = 0;
  int burst = 0;
  std::optional<std::int64_t> firstRun;
  std::optional<std::int64_t> completion;
  std::optional<std::int64_t> turnaround;  // completion - arrival
  std::optional<std::int64_t> waiting;     // turnaround - burst
  std::optional<std::int64_t> response;    // first run - arrival
  bool ranBeforeArrival = false;           // then waiting and response may be negative
};

// The figures of a process, the id first, in the order of kColumns.
std::array<std::optional<std::int64_t>, column::kCount> figureRow(const ProcessFigures& f);

// What the trace tells of one process, worked out when asked rather than kept
// for every process: a report of a million processes stays small.
ProcessFigures figuresOf(const ProcessRun& process);

// A sum over the finished processes and how many there are.
struct Average {
  std::int64_t sum = 0;
  std::int64_t count = 0;
  std::optional<double> value() const;
};

// The figures of the whole run; those of each process come from figuresOf.
struct Figures {
  Average turnaround;
  Average waiting;
  Average response;
  std::int64_t contextSwitches = 0;   // ticks whose process differs from the last one to run
  std::int64_t preemptions = 0;       // switches away from a process with work left
  std::vector<int> ranBeforeArrival;  // ids
  std::int64_t finished = 0;

  // The average of column `c`, one of those from column::kTurnaround on.
  const Average& average(std::size_t c) const;
};

Figures computeFigures(const RunSummary& run);

}  // namespace report
