#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A learner's answers scored against a run, as plain figures: the check
// makes them, the renderers write them.
namespace report {

enum class Mark { kRight, kWrong, kUnanswered };

// The first cell of the row of an answer file that holds a learner's Gantt
// chart, and the chart's name in the check's output.
inline constexpr std::string_view kGanttKey = "gantt";

// One scored cell: a process's figure (`id` > 0) or an average (`id` 0).
struct CheckedCell {
  int id = 0;
  std::size_t column = 0;  // index into kColumns
  Mark mark = Mark::kUnanswered;
  std::string answer;  // as written; empty when not answered
  std::optional<double> given;
  bool whole = false;  // the answer is exactly a whole number
  double expected = 0;
  bool average = false;
};

// What is first wrong in a learner's Gantt chart.
enum class GanttFault {
  kNone,
  kDiffers,         // another process, or another end, than the run's there
  kUnknownProcess,  // a process the run does not have
  kEmpty,           // a segment that does not end after it starts
  kOutOfOrder,      // starts before the segment written before it
  kOverlaps,        // starts inside the segment written before it
  kMissingIdle,     // skips exactly over an idle stretch of the run
  kGap,             // leaves other ticks out
  kPastEnd,         // goes on past the run's last tick
  kStopsEarly,      // the chart ends before the run does
};

// The chart's verdict: one cell of the score.
struct GanttCheck {
  Mark mark = Mark::kUnanswered;
  std::string answer;  // the chart as written; empty when not answered
  GanttFault fault = GanttFault::kNone;
  std::size_t segment = 0;  // the segment at fault, from 1; 0 for none or the chart's end
  std::string message;      // what is wrong, and what the run has there
};

struct CheckResult {
  std::vector<CheckedCell> cells;  // process by process in id order, then the averages
  GanttCheck gantt;
  std::int64_t right = 0;  // counts over the cells and the chart
  std::int64_t wrong = 0;
  std::int64_t unanswered = 0;
  std::vector<std::string> notes;  // why cells are unanswered: a column, a row left out
};

}  // namespace report
