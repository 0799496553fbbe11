#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gantt.h"
#include "input_error.h"
#include "named_input.h"
#include "run_summary.h"
#include "run_wording.h"

namespace report {

// What an answer file may hold, each far past what a real one needs, so that
// any other input is refused early rather than read on: the bytes of a line
// (without its line end) and the blank lines. Rows need no limit of their
// own: each names a process of the run or `avg`, once.
inline constexpr std::size_t kLongestAnswerLine = 1024;
inline constexpr std::int64_t kMostBlankLines = 1000;
// The largest number a cell may hold either side of 0: the trace's own limit.
inline constexpr std::int64_t kLargestAnswer = 2147483647;

// One row of answers: its line, and each column's cell, trimmed; an empty
// cell, or a column the file does not have, is not answered.
struct AnswerRow {
  std::int64_t line = 0;
  std::array<std::optional<double>, column::kCount> cells;  // by column; never the id's
  // Whether the cell is exactly a whole number as written: 3, +3, 03 or 3.0,
  // but not 3.0000000000000001, which no double tells from 3.
  std::array<bool, column::kCount> whole{};
  std::array<std::string, column::kCount> texts;  // as written, for the output
};

// A learner's answer file: which columns it has, a row per process it
// answers (by id), and the `avg` row and the chart's row when there are.
struct Answers {
  std::array<bool, column::kCount> hasColumn{};
  std::vector<std::pair<int, AnswerRow>> rows;  // in the file's order
  std::optional<AnswerRow> averages;
  std::optional<GanttAnswer> gantt;
};

// Reads the answers to one run as they come, a piece at a time: a header
// naming `id` and any of the other columns of kColumns by their keys, in any
// order and case, then a row per process of the run, its id written `3` or
// `P3`, optionally an `avg` row, and anywhere a `gantt` row holding the
// learner's chart (see readGantt). Arrival and burst, given on the sheet,
// must be the run's; the columns from column::kTurnaround on may be averaged
// in the `avg` row. Spaces around cells, blank lines, a byte order mark and
// line ends of CR LF are allowed; a row may stop short of the header's last
// columns. Each line is checked as it completes, and the first fault throws
// InputError at its line: a process the run does not have, a row given
// twice, an arrival or burst that differs from the run's, a chart that
// cannot be read, a line or a file past the limits above.
class AnswersReader {
 public:
  explicit AnswersReader(const RunSummary& run);  // `run` outlives the reader

  void feed(std::string_view bytes);
  Answers finish();

 private:
  void line(std::string_view text);
  void header(const std::vector<std::string_view>& cells);
  void row(const std::vector<std::string_view>& cells);
  // Refuses line `line`, `text` as read: too long, or the first line of an
  // input whose lines end in CR alone.
  [[noreturn]] static void tooLong(std::int64_t line, std::string_view text);

  const RunSummary& run_;
  Answers answers_;
  std::vector<std::size_t> columns_;  // per cell of a row: its column
  // The column of the listed priority, past the figures' columns.
  static constexpr std::size_t kPriorityColumn = column::kCount;
  bool priorityCell_ = false;  // the header names it
  void priorityCell(std::size_t id, std::string_view cell) const;
  std::size_t idCell_ = 0;
  bool headerRead_ = false;
  std::int64_t lines_ = 0;  // whole lines so far
  std::int64_t blankLines_ = 0;
  std::vector<bool> seen_;  // by id, 0 for avg: which rows have been read
  std::string carry_;       // a line split across pieces
};

// Reads the whole of `text`, or of `input` (which may also throw
// UnreadableInput), as the answers to `run`.
Answers readAnswers(std::string_view text, const RunSummary& run);
Answers readAnswers(NamedInput& input, const RunSummary& run);

// How a row for a process the run does not have is refused, `id` as written.
std::string noSuchProcess(std::string_view id, std::size_t processes);

}  // namespace report
