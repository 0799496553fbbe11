#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check_result.h"
#include "run_summary.h"

namespace report {

// One stretch of a learner's chart: a process (`id` > 0) or idle (`id` 0)
// from `start` to `end`, the tick after its last. A process written with more
// digits than any run has keeps `id` -1 and its name in `who`.
struct GanttSegment {
  int id = 0;
  std::string who;  // "P3" or "idle", as the report names it
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::string text;  // as written, trimmed
};

// A learner's chart as read from its row: the row's line, the chart as
// written, and its segments in the order written; none when the row is empty.
struct GanttAnswer {
  std::int64_t line = 0;
  std::string text;
  std::vector<GanttSegment> segments;
};

// Whether `line` of an answer file is the chart's row: its first cell is
// `gantt` in any case, quoted or not, followed by a comma, a colon or a
// space. Gives what follows, the chart; nothing when the line is no chart's.
std::optional<std::string_view> ganttRow(std::string_view line);

// Reads the chart as written after `gantt`: segments such as `P2 1-5` or
// `idle 5-6` separated by commas, in one quoted field or in the rest of the
// line, commas and spaces after the last one left out. Processes are written
// `P3`, `p3` or `3`, idle in any case; the dash may have spaces around it,
// or be an en dash. Throws InputError at `line` for a segment of another
// shape, an empty one between two commas, a tick past kLargestAnswer, or a
// quote left open.
GanttAnswer readGantt(std::string_view chart, std::int64_t line);

// The run's chart as a learner writes it: "P1 0-1, P2 1-5, idle 5-6", a
// segment for each stretch of one process or of idle ticks.
std::string ganttText(const RunSummary& run);

// Compares a learner's chart with the run's, where consecutive ticks of one
// process make one segment and idle ticks one idle segment: right when they
// are the same (a stretch written in several consecutive pieces counts as
// one), otherwise wrong, naming the first segment that is not the run's and
// what the run has there. An empty chart is unanswered.
GanttCheck compareGantt(const GanttAnswer& chart, const RunSummary& run);

}  // namespace report
