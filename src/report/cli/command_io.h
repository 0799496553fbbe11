#pragma once

#include <functional>
#include <string>

#include "named_input.h"
#include "output.h"

// What the report's commands share: their messages on standard error, and how
// they read the inputs named on the command line and write standard output,
// each failure told in the same words whichever command meets it.
namespace report {

// Writes "scheduler-report: MESSAGE" as one line on standard error, after
// what standard output holds.
void complain(const std::string& message);

// Opens the input `path` names (a file, or standard input for -) and hands it
// to `read`. Returns false, having said why, when it cannot be opened or read
// ("cannot open run.txt: No such file or directory", "cannot read /: Is a
// directory"), when `read` refuses it ("run.txt:17: tick 1 runs process 7,
// which is not listed"), or when memory or a temporary file runs out
// ("run.txt: out of memory").
bool readInput(const std::string& path, const std::function<void(NamedInput&)>& read);

// Writes standard output through `write`, then flushes it. Returns false,
// having said why ("write error: No space left on device"), when it cannot be
// written whole.
bool writeOutput(const std::function<void(Output&)>& write);

}  // namespace report
