#pragma once

#include "answers.h"
#include "check_result.h"
#include "run_summary.h"

namespace report {

// Averages count as right within this distance of the run's.
inline constexpr double kAverageTolerance = 0.01;

// Scores `answers`, read for this run, against it; the run must be whole.
// Every cell the exercise sheet asks for counts: each process's first run,
// completion, turnaround, waiting and response, the three averages, and the
// Gantt chart as one cell. A process's figure is right only when the answer
// is exactly it; an average within kAverageTolerance; the chart when it is
// the run's (see compareGantt). A cell the answers leave out, by an empty
// cell, a column, a row or the chart's row, is unanswered.
CheckResult checkAnswers(const Answers& answers, const RunSummary& run);

}  // namespace report
