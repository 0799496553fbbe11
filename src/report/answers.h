#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "run_summary.h"

namespace report {

// The columns an answer file may have besides `id`, as the CSV report names
// them, in the order of the report's figures.
inline constexpr std::size_t kAnswerColumns = 7;
inline constexpr std::array<std::string_view, kAnswerColumns> kAnswerColumnNames = {
    "arrival", "burst", "first_run", "completion", "turnaround", "waiting", "response"};
// Arrival and burst are given on the sheet: they are compared but not scored.
inline constexpr std::size_t kFirstAnswered = 2;
// The columns whose averages the report gives, and the `avg` row may hold.
inline constexpr std::size_t kFirstAveraged = 4;

// An answer file that cannot be read, at its 1-based `line` (0: the file as
// a whole).
class AnswerError : public std::runtime_error {
 public:
  AnswerError(std::int64_t line, const std::string& message)
      : std::runtime_error(message), line_(line) {}
  std::int64_t line() const { return line_; }

 private:
  std::int64_t line_;
};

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
  std::array<std::optional<double>, kAnswerColumns> cells;
  // Whether the cell is exactly a whole number as written: 3, +3, 03 or 3.0,
  // but not 3.0000000000000001, which no double tells from 3.
  std::array<bool, kAnswerColumns> whole{};
  std::array<std::string, kAnswerColumns> texts;  // as written, for the output
};

// A learner's answer file: which columns it has, a row per process it
// answers (by id), and the `avg` row when there is one.
struct Answers {
  std::array<bool, kAnswerColumns> hasColumn{};
  std::vector<std::pair<int, AnswerRow>> rows;  // in the file's order
  std::optional<AnswerRow> averages;
};

// Reads the answers to one run as they come, a piece at a time: a header
// naming `id` and any of kAnswerColumnNames, in any order and case, then a
// row per process of the run, its id written `3` or `P3`, and optionally an
// `avg` row. Spaces around cells, blank lines, a byte order mark and line
// ends of CR LF are allowed; a row may stop short of the header's last
// columns. Each line is checked as it completes, and the first fault throws
// AnswerError: a process the run does not have, a row given twice, an
// arrival or burst that differs from the run's, a line or a file past the
// limits above.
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
  std::vector<std::size_t> columns_;  // per cell of a row: its column, or kAnswerColumns for the id
  std::size_t idCell_ = 0;
  bool headerRead_ = false;
  std::int64_t lines_ = 0;  // whole lines so far
  std::int64_t blankLines_ = 0;
  std::vector<bool> seen_;  // by id, 0 for avg: which rows have been read
  std::string carry_;       // a line split across pieces
};

// Reads the whole of `text`, or of `in` (which may also throw
// std::system_error), as the answers to `run`.
Answers readAnswers(std::string_view text, const RunSummary& run);
Answers readAnswers(std::FILE* in, const RunSummary& run);

enum class Mark { kRight, kWrong, kUnanswered };

// One scored cell: a process's figure (`id` > 0) or an average (`id` 0).
struct CheckedCell {
  int id = 0;
  std::size_t column = 0;  // index into kAnswerColumnNames
  Mark mark = Mark::kUnanswered;
  std::string answer;  // as written; empty when not answered
  std::optional<double> given;
  bool whole = false;  // the answer is exactly a whole number
  double expected = 0;
  bool average = false;
};

struct CheckResult {
  std::vector<CheckedCell> cells;  // process by process in id order, then the averages
  std::int64_t right = 0;
  std::int64_t wrong = 0;
  std::int64_t unanswered = 0;
  std::vector<std::string> notes;  // what was not checked, and why
};

// Averages count as right within this distance of the run's.
inline constexpr double kAverageTolerance = 0.01;

// Scores `answers`, read for this run, against it; the run must be whole. A
// process's figure is right only when the answer is exactly it; an average
// within kAverageTolerance.
CheckResult checkAnswers(const Answers& answers, const RunSummary& run);

}  // namespace report
