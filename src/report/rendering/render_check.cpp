/*
 * Prints a checked set of answers as a plain table: a row per process and one for the averages, a
 * column per checked figure. Each cell reads ok, wrong with the expected value, or -. Under the
 * table come the chart's verdict, the score, and notes that explain only the marks that appear.
 */
#include <fmt/core.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render.h"
#include "run_wording.h"

namespace report {

namespace {

std::string expectedText(const CheckedCell& cell) {
  // Averages show two decimals; other figures are whole, so the expected value is cut to an
  // integer, e.g. 7.0 prints as 7.
  return cell.average ? fmt::format("{:.2f}", cell.expected)
                      : fmt::format("{}", static_cast<std::int64_t>(cell.expected));
}

std::string markedCell(const CheckedCell& cell) {
  switch (cell.mark) {
    case Mark::kRight:
      return cell.answer + " ok";
    case Mark::kWrong:
      return fmt::format("{} wrong ({})", cell.answer, expectedText(cell));
    case Mark::kUnanswered:
      break;
  }
  return "-";
}

std::string score(const CheckResult& result) {
  const std::int64_t total = result.right + result.wrong + result.unanswered;
  std::string text = fmt::format("{} of {} right", result.right, total);
  std::vector<std::string> parts;
  if (result.wrong > 0) parts.push_back(fmt::format("{} wrong", result.wrong));
  if (result.unanswered > 0) parts.push_back(fmt::format("{} unanswered", result.unanswered));
  // Only the nonzero counts are named: 3 right, 1 wrong and 0 unanswered give "3 of 4 right (1
  // wrong)".
  if (!parts.empty()) {
    text += " (" + parts[0];
    if (parts.size() > 1) text += ", " + parts[1];
    text += ")";
  }
  return text;
}

}  // namespace

void renderCheckText(Output& out, const CheckResult& result, const RunSummary& run) {
  out.print("Answers checked against the run: {}\n\n", runTitle(run));

  // The table: a row per process that has a checked cell, then the averages.
  std::vector<std::size_t> columns;
  // The columns are the distinct checked column indexes, sorted, so the table keeps the order of
  // kColumns whatever order the cells come in.
  for (const CheckedCell& cell : result.cells) {
    if (std::find(columns.begin(), columns.end(), cell.column) == columns.end()) {
      columns.push_back(cell.column);
    }
  }
  std::sort(columns.begin(), columns.end());
  std::vector<std::vector<std::string>> rows;  // id, then a cell per column
  for (const CheckedCell& cell : result.cells) {
    const std::string id = cell.average ? std::string(kAveragesKey) : label(cell.id);
    // A new row starts whenever the id changes, so each process's cells must come next to one
    // another; a column not checked for that row stays an empty string.
    if (rows.empty() || rows.back()[0] != id) {
      rows.emplace_back(columns.size() + 1);
      rows.back()[0] = id;
    }
    const auto at = std::find(columns.begin(), columns.end(), cell.column) - columns.begin();
    rows.back()[static_cast<std::size_t>(at) + 1] = markedCell(cell);
  }
  // Each width starts at the length of its heading and grows to fit its longest cell.
  std::vector<std::size_t> widths(columns.size() + 1, kColumns[column::kId].key.size());
  for (std::size_t c = 0; c < columns.size(); ++c) widths[c + 1] = kColumns[columns[c]].key.size();
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  const auto printRow = [&out, &widths](const std::vector<std::string>& row) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) line += "  ";
      line += row[c];
      line.append(widths[c] - row[c].size(), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.print("{}\n", line);
  };
  std::vector<std::string> heading{std::string(kColumns[column::kId].key)};
  for (const std::size_t c : columns) heading.emplace_back(kColumns[c].key);
  printRow(heading);
  for (const auto& row : rows) printRow(row);

  // The chart: its verdict, or what is first wrong in it.
  const GanttCheck& gantt = result.gantt;
  out.print("\n{}: {}\n", kGanttKey,
            gantt.mark == Mark::kRight   ? std::string("ok")
            : gantt.mark == Mark::kWrong ? gantt.message
                                         : std::string("-"));

  out.print("\n{}\n", score(result));
  // The chart's verdict says what the run has instead.
  if (result.wrong > (gantt.mark == Mark::kWrong ? 1 : 0)) {
    out.write("A wrong answer has the right value beside it, in brackets.\n");
  }
  if (result.unanswered > 0) out.write("A cell marked - was not answered.\n");
  for (const std::string& note : result.notes) out.print("{}\n", note);
}

}  // namespace report
