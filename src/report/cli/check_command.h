#pragma once

#include <string>

namespace report {

// `scheduler-report --check ANSWERS TRACE`: reads both (at most one of them
// on standard input, -), checks the answers against the run and writes the
// result, as text or, with `json`, as JSON. Returns 0 when every cell is
// right, 1 when some are wrong or not answered, 2 when the answers or the
// trace cannot be read or do not fit each other, or the result cannot be
// written.
int runCheck(const std::string& answersPath, const std::string& tracePath, bool json);

}  // namespace report
