/*
 * Runs the --check command on the shared input and output helpers. It reads the trace, refuses a
 * run that stops early, then reads the answers and checks them against that run. The result is
 * written as text or JSON. Each helper has already said why it failed, so every failure here just
 * returns 2.
 */
#include "check_command.h"

#include <fmt/core.h>

#include "check.h"
#include "command_io.h"
#include "render.h"
#include "run_wording.h"
#include "trace_reader.h"

namespace report {

namespace {

constexpr int kAllRight = 0;
constexpr int kNotAllRight = 1;
constexpr int kUnreadable = 2;

}  // namespace

int runCheck(const std::string& answersPath, const std::string& tracePath, bool json) {
  RunSummary run;
  if (!readInput(tracePath, [&run](NamedInput& input) { run = readTrace(input); })) {
    return kUnreadable;
  }
  if (!run.complete()) {
    complain(fmt::format("{}: {}: answers cannot be checked against it", inputName(tracePath),
                         stopsEarly(run)));
    return kUnreadable;
  }
  CheckResult result;
  if (!readInput(answersPath, [&run, &result](NamedInput& input) {
        result = checkAnswers(readAnswers(input, run), run);
      })) {
    return kUnreadable;
  }
  // A failed write still gives status 2, even when every answer was right.
  const bool written = writeOutput([&](Output& out) {
    if (json) {
      renderCheckJson(out, result);
    } else {
      renderCheckText(out, result, run);
    }
  });
  if (!written) return kUnreadable;
  return result.wrong == 0 && result.unanswered == 0 ? kAllRight : kNotAllRight;
}

}  // namespace report
