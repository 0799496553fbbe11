#pragma once

#include "answers.h"
#include "check_result.h"
#include "run_summary.h"

namespace report {

// Averages count as right within this distance of the run's.
inline constexpr double kAverageTolerance = 0.01;

// Scores `answers`, read for this run, against it; the run must be whole. A
// process's figure is right only when the answer is exactly it; an average
// within kAverageTolerance.
CheckResult checkAnswers(const Answers& answers, const RunSummary& run);

}  // namespace report
