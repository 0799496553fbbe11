#pragma once

#include <string_view>

#include "output.h"
#include "run_summary.h"
#include "run_wording.h"

namespace report {

// Why no exercise can be made of the run: the trace does not name its policy,
// or stops inside its listing. Empty when one can.
std::string_view exerciseRefusal(const RunSummary& run);

// The policy and its rules, as the sheet's title names them, without the
// run's length, which would give the last completion away: "SRTF (shortest
// remaining time first), textbook rules".
std::string exerciseTitle(const RunSummary& run, Naming naming = Naming::kFull);

// What a learner is given for a run: its policy and rules, the processes, the
// table to fill in, a line for the Gantt chart, and the definitions; none of
// the run's figures.
// Throws std::invalid_argument, with exerciseRefusal(), when there is no
// exercise to make.
void renderExercise(Output& out, const RunSummary& run);

// The blank answer file for a run: the report's CSV header, one row per
// process with its id, arrival and burst and empty cells, an `avg` row, and
// an empty `gantt` row for the chart.
// Throws std::invalid_argument as renderExercise() does.
void renderBlankAnswers(Output& out, const RunSummary& run);

// The key: the blank answer file filled in with the run's figures, the
// averages to two decimals, and its chart in one quoted cell of the `gantt`
// row. --check marks every cell of it right. The run must be whole.
// Throws std::invalid_argument as renderExercise() does.
void renderKeyAnswers(Output& out, const RunSummary& run);

// How the rules of the run decide which process runs, in a few lines.
std::string rulesText(const RunSummary& run);

}  // namespace report
