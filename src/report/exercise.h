#pragma once

#include "output.h"
#include "run_summary.h"

namespace report {

// What a learner is given for a run: its policy and rules, the processes, and
// the table to fill in with the definitions; none of the run's figures.
// Throws std::invalid_argument when the trace does not name its policy or
// stops inside its listing.
void renderExercise(Output& out, const RunSummary& run);

// The blank answer file for a run: the report's CSV header, one row per
// process with its id, arrival and burst and empty cells, and an `avg` row.
void renderBlankAnswers(Output& out, const RunSummary& run);

// How the rules of the run decide which process runs, in a few lines.
const char* rulesText(const RunSummary& run);

}  // namespace report
