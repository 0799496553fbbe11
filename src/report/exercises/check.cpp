#include "check.h"

#include <fmt/core.h>

#include <cmath>
#include <string>
#include <vector>

#include "metrics.h"
#include "run_wording.h"

namespace report {

namespace {

// Names listed in a note, the first few of a long list and a count of the rest.
std::string listed(std::vector<std::string> names) {
  constexpr std::size_t kMostListed = 8;
  if (names.size() > kMostListed) {
    const std::size_t rest = names.size() - kMostListed;
    names.resize(kMostListed);
    names.push_back(fmt::format("{} more", rest));
  }
  return joined(names);
}

}  // namespace

CheckResult checkAnswers(const Answers& answers, const RunSummary& run) {
  CheckResult result;
  const auto processes = run.processes.size();
  std::vector<const AnswerRow*> byId(processes, nullptr);
  for (const auto& [id, row] : answers.rows) {
    // The reader refuses these; answers made otherwise are held to it too.
    if (id < 1 || static_cast<std::size_t>(id) > processes) {
      throw InputError(row.line, noSuchProcess(std::to_string(id), processes));
    }
    byId[static_cast<std::size_t>(id - 1)] = &row;
  }

  const auto count = [&result](Mark mark) {
    ++(mark == Mark::kRight   ? result.right
       : mark == Mark::kWrong ? result.wrong
                              : result.unanswered);
  };
  // Every cell the sheet asks for is scored: one the answers leave out, by
  // its row or its column, is unanswered.
  const auto score = [&](CheckedCell cell, const AnswerRow* row) {
    const std::optional<double>& given =
        row != nullptr ? row->cells[cell.column] : std::optional<double>();
    if (!given) {
      cell.mark = Mark::kUnanswered;
    } else {
      cell.given = given;
      cell.whole = row->whole[cell.column];
      cell.answer = row->texts[cell.column];
      // The slack keeps an answer written to the tolerance's edge (6.51 for
      // 6.50) right despite the doubles' rounding.
      constexpr double kSlack = 1e-9;
      const bool right = cell.average
                             ? std::fabs(*given - cell.expected) <= kAverageTolerance + kSlack
                             : cell.whole && *given == cell.expected;
      cell.mark = right ? Mark::kRight : Mark::kWrong;
    }
    count(cell.mark);
    result.cells.push_back(cell);
  };

  std::vector<std::string> missing;
  for (std::size_t i = 0; i < processes; ++i) {
    const ProcessRun& p = run.processes[i];
    const auto figures = figureRow(figuresOf(p));
    if (byId[i] == nullptr) missing.push_back(label(p.id));
    // Arrival and burst are given on the sheet, not answered.
    for (std::size_t c = column::kFirstRun; c < column::kCount; ++c) {
      CheckedCell cell;
      cell.id = p.id;
      cell.column = c;
      cell.expected = static_cast<double>(figures[c].value_or(0));
      score(cell, byId[i]);
    }
  }

  const Figures figures = computeFigures(run);
  for (std::size_t c = column::kTurnaround; c < column::kCount; ++c) {
    CheckedCell cell;
    cell.column = c;
    cell.average = true;
    cell.expected = figures.average(c).value().value_or(0);
    score(cell, answers.averages ? &*answers.averages : nullptr);
  }

  if (answers.gantt) result.gantt = compareGantt(*answers.gantt, run);
  count(result.gantt.mark);

  // Why cells are unanswered, when the answers leave a whole part out.
  std::vector<std::string> absent;
  for (std::size_t c = column::kFirstRun; c < column::kCount; ++c) {
    if (!answers.hasColumn[c]) absent.emplace_back(kColumns[c].key);
  }
  if (!absent.empty()) {
    result.notes.push_back(fmt::format("No {} {}: {} unanswered.", joined(absent),
                                       absent.size() == 1 ? "column" : "columns",
                                       absent.size() == 1 ? "its cells are" : "their cells are"));
  }
  if (!missing.empty()) {
    result.notes.push_back(fmt::format("No row for {}: {} unanswered.", listed(missing),
                                       missing.size() == 1 ? "its cells are" : "their cells are"));
  }
  if (!answers.averages) {
    result.notes.push_back(fmt::format("No {} row: the averages are unanswered.", kAveragesKey));
  }
  if (!answers.gantt) {
    result.notes.push_back(fmt::format("No {} row: the chart is unanswered.", kGanttKey));
  }
  return result;
}

}  // namespace report
