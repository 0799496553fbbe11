/*
 * Renders three things for a run: a plain-text exercise sheet for the learner, a blank answer file
 * and a filled-in key. The two files are CSV, with the header csvHeader gives. Each of the three
 * first calls requireExercise, so a run whose policy is unknown or whose listing stops short
 * throws std::invalid_argument before anything is written. The sheet draws on exerciseTitle and
 * rulesText. The key takes its figures from figureRow and computeFigures, the same sources
 * checkAnswers scores against.
 */
#include "exercise.h"

#include <fmt/core.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "check_result.h"
#include "gantt.h"
#include "metrics.h"
#include "run_wording.h"

namespace report {

namespace {

// An empty refusal means the run can be an exercise; any other text becomes the exception's
// message.
void requireExercise(const RunSummary& run) {
  const std::string_view refusal = exerciseRefusal(run);
  if (!refusal.empty()) throw std::invalid_argument(std::string(refusal));
}

}  // namespace

std::string exerciseTitle(const RunSummary& run, Naming naming) {
  std::string title = runTitle(run, naming);
  // The title is cut before its first colon. With no colon, find gives npos and the whole title is
  // kept.
  return title.substr(0, title.find(':'));
}

std::string_view exerciseRefusal(const RunSummary& run) {
  // The policy is checked first, so a run failing both checks is refused for its policy.
  if (run.policy == Policy::kUnknown) {
    return "the trace does not name its policy (it starts at the listing): an exercise needs it";
  }
  if (!run.listingComplete) return "the trace stops inside the listing of processes";
  return {};
}

std::string rulesText(const RunSummary& run) {
  const bool srtf = run.policy == Policy::kSrtf;
  constexpr const char* kIdle =
      "  While no process with work left has arrived, the processor is idle.\n";
  // kLowFirst makes the lower number the higher priority; any other order makes it the higher
  // number.
  const char* const first =
      run.settings.order == PriorityOrder::kLowFirst ? "the lower number" : "the higher number";
  // The policies the switch names end with kIdle. Any other policy falls through to the
  // shortest-job texts below: kSrtf gets the time-left wording and the rest get the burst wording.
  switch (run.policy) {
    case Policy::kFcfs:
      return std::string(
                 "  When the processor is free, the process that entered the ready queue\n"
                 "  first starts and runs until it has finished; processes that arrive at\n"
                 "  the same tick enter in order of id.\n") +
             kIdle;
    case Policy::kRoundRobin:
      return fmt::format(
                 "  The process at the head of the ready queue runs for at most a quantum of\n"
                 "  {}; when the quantum runs out and another process waits, it goes to the\n"
                 "  tail of the queue, {} the processes that arrive at that tick (alone, it\n"
                 "  goes on, on a fresh quantum). Processes enter the queue in the order\n"
                 "  they arrive; at the same tick in order of id.\n",
                 counted(run.settings.quantum, "tick", "ticks"),
                 run.settings.requeue == Requeue::kAfterArrivals ? "behind" : "ahead of") +
             kIdle;
    case Policy::kPriority:
    case Policy::kPriorityPreemptive:
      return fmt::format(
                 "  The arrived process with the highest priority runs; {} is the\n"
                 "  higher priority. Among equals the earlier arrival runs first, then the\n"
                 "  lower id. {}\n",
                 first,
                 run.policy == Policy::kPriority
                     ? "A process that starts runs until it has finished."
                     : "A process that arrives takes the processor only with\n"
                       "  a strictly higher priority than the running one.") +
             kIdle;
    default:
      break;
  }
  // Here the textbook texts carry the idle sentence in their own wording. The program's own rules
  // instead run the earliest arrival when none has arrived.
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

  // What the sheet gives of each process: its id, arrival and burst.
  const std::string_view id = kColumns[column::kId].heading;
  const std::string_view arrival = kColumns[column::kArrival].heading;
  const std::string_view burst = kColumns[column::kBurst].heading;
  // idWidth fits the heading and the widest label, so the id column lines up. Arrival and burst
  // are right-aligned to their headings' widths.
  std::size_t idWidth = id.size();
  for (const ProcessRun& p : run.processes) idWidth = std::max(idWidth, label(p.id).size());
  out.write("\nProcesses\n\n");
  const std::string_view priority = kPriorityKey;
  // The priority column appears only for a run with priorities, right-aligned in the rows to the
  // key's width.
  out.print("{:<{}}  {}  {}{}\n", id, idWidth, arrival, burst,
            run.priorities ? fmt::format("  {}", priority) : std::string());
  for (const ProcessRun& p : run.processes) {
    out.print(
        "{:<{}}  {:>{}}  {:>{}}{}\n", label(p.id), idWidth, p.arrival, arrival.size(), p.burst,
        burst.size(),
        run.priorities ? fmt::format("  {:>{}}", p.priority, priority.size()) : std::string());
  }

  // What the learner works out: the figures from the run, blank cells as wide
  // as their headings, and the averages of those that have them.
  std::string headings;
  std::string blanks;
  std::string averageBlanks;
  // Each figure column adds its heading and an underscore blank as wide as the heading. In the avg
  // row it adds underscores only from column::kTurnaround on and spaces before, so every blank
  // stands under its heading.
  for (std::size_t c = column::kFirstRun; c < column::kCount; ++c) {
    const std::string_view heading = kColumns[c].heading;
    if (c > column::kFirstRun) {
      headings += "  ";
      blanks += "  ";
      averageBlanks += "  ";
    }
    headings += heading;
    blanks.append(heading.size(), '_');
    averageBlanks.append(heading.size(), c >= column::kTurnaround ? '_' : ' ');
  }
  // The id column is widened to fit the avg row's heading too.
  const std::size_t rowWidth = std::max(idWidth, kAveragesHeading.size());
  out.write("\nTo fill in (ticks are numbered from 0)\n\n");
  out.print("{:<{}}  {}\n", id, rowWidth, headings);
  for (const ProcessRun& p : run.processes)
    out.print("{:<{}}  {}\n", label(p.id), rowWidth, blanks);
  out.print("{:<{}}  {}\n", kAveragesHeading, rowWidth, averageBlanks);

  // The chart, as the answer file's row takes it. Only the textbook's rules
  // idle.
  const std::string width(rowWidth + 2 + headings.size() - kGanttKey.size() - 2, '_');
  // The underscores end where the table's headings end. With rowWidth 3 and headings 40 long, the
  // table is 3 + 2 + 40 = 45 wide; the key with its colon and space takes kGanttKey.size() + 2,
  // and the rest of the 45 is underscores.
  out.print("\n{}\n\n{}: {}\n",
            run.rules == Rules::kTextbook
                ? "Gantt chart: each stretch of one process as Pn a-b (ticks a to b - 1) and\n"
                  "each idle stretch as idle a-b, in time order, separated by commas"
                : "Gantt chart: each stretch of one process as Pn a-b (ticks a to b - 1), in\n"
                  "time order, separated by commas",
            kGanttKey, width);

  out.write("\nDefinitions\n\n");
  out.write(sheetDefinitions());
}

void renderBlankAnswers(Output& out, const RunSummary& run) {
  requireExercise(run);
  static_assert(column::kId == 0 && column::kArrival == 1 && column::kBurst == 2,
                "a row gives the id, the arrival and the burst first");
  out.write(csvHeader(run.priorities));
  // One comma per answered column leaves that many empty cells after the id, arrival, burst and
  // any priority.
  const std::string unanswered(column::kCount - column::kFirstRun, ',');
  for (const ProcessRun& p : run.processes) {
    const std::string priority = run.priorities ? fmt::format(",{}", p.priority) : std::string();
    out.print("{},{},{}{}{}\n", p.id, p.arrival, p.burst, priority, unanswered);
  }
  // kCount - 1 commas give the avg row kCount cells, or kCount + 1 when a priority column is
  // there.
  out.print("{}{}\n", kAveragesKey, std::string(column::kCount - (run.priorities ? 0 : 1), ','));
  // The chart's row is its key and one empty cell.
  out.print("{},\n", kGanttKey);
}

void renderKeyAnswers(Output& out, const RunSummary& run) {
  requireExercise(run);
  out.write(csvHeader(run.priorities));
  for (const ProcessRun& p : run.processes) {
    // figureRow gives each column's figure when the process has one; a missing figure prints as an
    // empty cell.
    const auto figures = figureRow(figuresOf(p));
    out.print("{},{},{}", p.id, p.arrival, p.burst);
    if (run.priorities) out.print(",{}", p.priority);
    for (std::size_t c = column::kFirstRun; c < column::kCount; ++c) {
      out.print(",{}", figures[c] ? std::to_string(*figures[c]) : std::string());
    }
    out.write("\n");
  }
  // The averages stand under their columns, the ones before them empty.
  const Figures figures = computeFigures(run);
  // kTurnaround commas, plus one for a priority column, put the first average under the turnaround
  // column and leave the cells before it empty.
  out.print("{}{}", kAveragesKey, std::string(column::kTurnaround + (run.priorities ? 1 : 0), ','));
  for (std::size_t c = column::kTurnaround; c < column::kCount; ++c) {
    // Two decimals are within 0.005 of the average, inside kAverageTolerance, so the key scores
    // right under checkAnswers. An average with no value leaves its cell empty.
    const std::optional<double> value = figures.average(c).value();
    out.print("{}{}", c > column::kTurnaround ? "," : "",
              value ? fmt::format("{:.2f}", *value) : std::string());
  }
  // The chart is quoted because its stretches are separated by commas, so a spreadsheet keeps it
  // as one cell.
  out.print("\n{},\"{}\"\n", kGanttKey, ganttText(run));
}

}  // namespace report
