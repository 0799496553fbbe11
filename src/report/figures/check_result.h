#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A learner's answers scored against a run, as plain figures: the check
// makes them, the renderers write them.
namespace report {

enum class Mark { kRight, kWrong, kUnanswered };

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

struct CheckResult {
  std::vector<CheckedCell> cells;  // process by process in id order, then the averages
  std::int64_t right = 0;
  std::int64_t wrong = 0;
  std::int64_t unanswered = 0;
  std::vector<std::string> notes;  // what was not checked, and why
};

}  // namespace report
