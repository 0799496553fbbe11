/*
 * Writes a run as an exercise to be worked by hand. This is either a sheet with the rules, the
 * processes and blank cells to fill in, or a CSV answer file with the answer fields empty. Both
 * check the run through requireExercise, which throws std::invalid_argument when the policy is
 * unknown or the process listing is cut short. rulesText chooses the wording of the rules from the
 * run's policy and rule set.
 */
#include "exercise.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "render.h"
#include "run_wording.h"

namespace report {

namespace {

// The policy is checked first, so a trace that lacks it and also stops in the listing is told
// about the policy.
void requireExercise(const RunSummary& run) {
  if (run.policy == Policy::kUnknown) {
    throw std::invalid_argument(
        "the trace does not name its policy (it starts at the listing): an exercise needs it");
  }
  if (!run.listingComplete) {
    throw std::invalid_argument("the trace stops inside the listing of processes");
  }
}

// The title of the sheet: the policy and rules, and the processes, without
// the run's length, which would give the last completion away.
std::string exerciseTitle(const RunSummary& run) {
  // Everything from the first ':' on is dropped. With no ':' in the title, find returns npos and
  // substr keeps the whole title.
  std::string title = runTitle(run);
  return title.substr(0, title.find(':'));
}

}  // namespace

const char* rulesText(const RunSummary& run) {
  // Any policy other than kSrtf gets the wording for a process that runs until it has finished.
  const bool srtf = run.policy == Policy::kSrtf;
  if (run.rules == Rules::kTextbook) {
    return srtf ? "  On every tick the arrived process with the least time left runs. A\n"
                  "  process that arrives takes the processor only with strictly less time\n"
                  "  left than the running one; among equals the running process keeps it,\n"
                  "  then the earlier arrival runs first, then the lower id. While no process\n"
                  "  with work left has arrived, the processor is idle.\n"
                : "  When the processor is free, the arrived process with the least burst\n"
                  "  starts and runs until it has finished; among equals the earlier arrival\n"
                  "  starts first, then the lower id. While no process with work left has\n"
                  "  arrived, the processor is idle.\n";
  }
  // Any rules other than kTextbook get this wording, which also tells the user to run with --rules
  // textbook.
  return srtf ? "  The program's own rules: on every tick the process with the least time\n"
                "  left among those that have arrived runs; equals are ordered by the\n"
                "  program's queue, and while none has arrived, the one that arrives first\n"
                "  runs anyway. For an exercise worked by hand, run with --rules textbook.\n"
              : "  The program's own rules: when the processor is free, the process with the\n"
                "  least burst among those that have arrived starts and runs until it has\n"
                "  finished; equals are ordered by the program's queue, and while none has\n"
                "  arrived, the one that arrives first runs anyway. For an exercise worked\n"
                "  by hand, run with --rules textbook.\n";
}

void renderExercise(Output& out, const RunSummary& run) {
  requireExercise(run);
  const auto count = static_cast<std::int64_t>(run.processes.size());
  out.print("Exercise: {}, {}\n\nRules\n\n{}", exerciseTitle(run),
            counted(count, "process", "processes"), rulesText(run));

  // Each id is printed with a "P" in front, hence the 1 + digits; id 123 gives 4. The minimum of 2
  // fits the "id" heading.
  std::size_t idWidth = 2;
  for (const ProcessRun& p : run.processes) {
    idWidth = std::max(idWidth, 1 + std::to_string(p.id).size());
  }
  out.write("\nProcesses\n\n");
  out.print("{:<{}}  arrival  burst\n", "id", idWidth);
  for (const ProcessRun& p : run.processes) {
    out.print("{:<{}}  {:>7}  {:>5}\n", fmt::format("P{}", p.id), idWidth, p.arrival, p.burst);
  }

  // Blank cells as wide as their headings.
  const std::string headings = "first run  completion  turnaround  waiting  response";
  const std::string blanks = "_________  __________  __________  _______  ________";
  // At least 7 wide, so the "average" row lines up with the process rows.
  const std::size_t rowWidth = std::max(idWidth, std::size_t{7});  // "average"
  out.write("\nTo fill in (ticks are numbered from 0)\n\n");
  out.print("{:<{}}  {}\n", "id", rowWidth, headings);
  for (const ProcessRun& p : run.processes) {
    out.print("{:<{}}  {}\n", fmt::format("P{}", p.id), rowWidth, blanks);
  }
  // The leading spaces put the average blanks under turnaround, waiting and response only; first
  // run and completion have no average.
  out.print("{:<{}}  {}\n", "average", rowWidth,
            "                       __________  _______  ________");

  out.write(
      "\nDefinitions\n\n"
      "  first run   the tick on which the process runs for the first time\n"
      "  completion  its last tick + 1\n"
      "  turnaround  completion - arrival\n"
      "  waiting     turnaround - burst\n"
      "  response    first run - arrival\n"
      "  average     the sum over the processes divided by their number, to two\n"
      "              decimal places\n");
}

void renderBlankAnswers(Output& out, const RunSummary& run) {
  requireExercise(run);
  out.write(kCsvHeader);
  // Each process row fills id, arrival and burst and leaves the five answer fields empty. The avg
  // row leaves every field after its label empty.
  for (const ProcessRun& p : run.processes) out.print("{},{},{},,,,,\n", p.id, p.arrival, p.burst);
  out.write("avg,,,,,,,\n");
}

}  // namespace report
