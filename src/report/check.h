#pragma once

#include <string>

#include "answers.h"
#include "output.h"
#include "run_summary.h"

namespace report {

// The checked answers for a person: a row per process with every answered
// cell marked right or wrong (the right value beside a wrong one), the
// averages, the score and what was not checked.
void renderCheckText(Output& out, const CheckResult& result, const RunSummary& run);

// The same, one JSON object per cell.
void renderCheckJson(Output& out, const CheckResult& result);

// `scheduler-report --check ANSWERS TRACE`: reads both ("-" is standard
// input, for one of them), checks and writes the result. Returns 0 when every
// cell is right, 1 when some are wrong or not answered, 2 when the answers or
// the trace cannot be read or do not fit each other.
int runCheck(const std::string& answersPath, const std::string& tracePath, bool json);

}  // namespace report
