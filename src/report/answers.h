#pragma once

#include <array>
#include <cstdint>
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

// One row of answers: its line, and each column's cell, trimmed; an empty
// cell, or a column the file does not have, is not answered.
struct AnswerRow {
  std::int64_t line = 0;
  std::array<std::optional<double>, kAnswerColumns> cells;
  std::array<std::string, kAnswerColumns> texts;  // as written, for the output
};

// A learner's answer file: which columns it has, a row per process it
// answers (by id), and the `avg` row when there is one.
struct Answers {
  std::array<bool, kAnswerColumns> hasColumn{};
  std::vector<std::pair<int, AnswerRow>> rows;  // in the file's order
  std::optional<AnswerRow> averages;
};

// Reads an answer file: a header naming `id` and any of kAnswerColumnNames,
// in any order and case, then a row per process, its id written `3` or `P3`,
// and optionally an `avg` row. Spaces around cells, blank lines and a line
// end of CR LF are allowed; a row may stop short of the header's last
// columns. Throws AnswerError.
Answers readAnswers(std::string_view text);

enum class Mark { kRight, kWrong, kUnanswered };

// One scored cell: a process's figure (`id` > 0) or an average (`id` 0).
struct CheckedCell {
  int id = 0;
  std::size_t column = 0;  // index into kAnswerColumnNames
  Mark mark = Mark::kUnanswered;
  std::string answer;  // as written; empty when not answered
  std::optional<double> given;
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

// Scores `answers` against the run, which must be whole. Throws AnswerError
// for answers that do not belong to this run: a process it does not have, or
// an arrival or burst that differs from its listing.
CheckResult checkAnswers(const Answers& answers, const RunSummary& run);

}  // namespace report
