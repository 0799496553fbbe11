/*
 * Checks a learner's answers against a traced run and reports the result. runCheck reads the trace
 * first and refuses a run that stops early. It then reads the answers and checks them against that
 * run, and writes the result as text or JSON to standard output. Every failure is written to
 * standard error through complainAt and gives status 2. renderCheckText turns the checked cells
 * into a table of processes by answer columns, followed by the score, the legends that apply and
 * the result's notes.
 */
#include "check.h"

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "run_wording.h"
#include "trace_reader.h"

namespace report {

namespace {

// The statuses runCheck returns: 0 when every cell is right, 1 when any is wrong or unanswered, 2
// when an input cannot be read or fit, or the output cannot be written.
constexpr int kAllRight = 0;
constexpr int kNotAllRight = 1;
constexpr int kUnreadable = 2;

// Averages keep two decimals (4.5 gives "4.50"); other expected values are cast to a whole number,
// so 7.0 gives "7".
std::string expectedText(const CheckedCell& cell) {
  return cell.average ? fmt::format("{:.2f}", cell.expected)
                      : fmt::format("{}", static_cast<std::int64_t>(cell.expected));
}

// A right cell keeps the answer with " ok" ("5 ok"); a wrong one adds the expected value in
// brackets ("5 wrong (7)"); an unanswered one falls through to "-".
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

// With 3 right, 1 wrong and 2 unanswered this gives "3 of 6 right (1 wrong, 2 not answered)"; when
// nothing is wrong or unanswered no brackets are added.
std::string score(const CheckResult& result) {
  const std::int64_t total = result.right + result.wrong + result.unanswered;
  std::string text = fmt::format("{} of {} right", result.right, total);
  std::vector<std::string> parts;
  if (result.wrong > 0) parts.push_back(fmt::format("{} wrong", result.wrong));
  if (result.unanswered > 0) parts.push_back(fmt::format("{} not answered", result.unanswered));
  if (!parts.empty()) {
    text += " (" + parts[0];
    if (parts.size() > 1) text += ", " + parts[1];
    text += ")";
  }
  return text;
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::string nameOf(const std::string& path) { return path == "-" ? "standard input" : path; }

// Flushing standard output first puts the lines already written ahead of the message. A line of 0
// or less leaves the line number out.
void complainAt(const std::string& file, std::int64_t line, const std::string& message) {
  std::fflush(stdout);
  if (line > 0) {
    std::fprintf(stderr, "scheduler-report: %s:%lld: %s\n", file.c_str(),
                 static_cast<long long>(line), message.c_str());
  } else {
    std::fprintf(stderr, "scheduler-report: %s: %s\n", file.c_str(), message.c_str());
  }
}

}  // namespace

void renderCheckText(Output& out, const CheckResult& result, const RunSummary& run) {
  std::string title = runTitle(run);
  out.print("Answers checked against the run: {}\n\n", title);

  // The table: a row per process that has a checked cell, then the averages.
  std::vector<std::size_t> columns;
  // Collects each column index once, then sorts them so the table's columns follow the order of
  // kAnswerColumnNames.
  for (const CheckedCell& cell : result.cells) {
    if (std::find(columns.begin(), columns.end(), cell.column) == columns.end()) {
      columns.push_back(cell.column);
    }
  }
  std::sort(columns.begin(), columns.end());
  std::vector<std::vector<std::string>> rows;  // id, then a cell per column
  for (const CheckedCell& cell : result.cells) {
    const std::string id = cell.average ? "avg" : fmt::format("P{}", cell.id);
    // A new row starts whenever the id differs from the previous cell's, so cells of one process
    // must be adjacent in result.cells. Columns a row has no cell for stay empty strings.
    if (rows.empty() || rows.back()[0] != id) {
      rows.emplace_back(columns.size() + 1);
      rows.back()[0] = id;
    }
    const auto at = std::find(columns.begin(), columns.end(), cell.column) - columns.begin();
    rows.back()[static_cast<std::size_t>(at) + 1] = markedCell(cell);
  }
  // Starts at 2, for "id". Each answer column starts at its heading's width, and every column then
  // widens to its longest cell.
  std::vector<std::size_t> widths(columns.size() + 1, 2);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    widths[c + 1] = kAnswerColumnNames[columns[c]].size();
  }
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
  std::vector<std::string> heading{"id"};
  for (const std::size_t c : columns) heading.emplace_back(kAnswerColumnNames[c]);
  printRow(heading);
  for (const auto& row : rows) printRow(row);

  out.print("\n{}\n", score(result));
  if (result.wrong > 0) out.write("A wrong answer has the right value beside it, in brackets.\n");
  if (result.unanswered > 0) out.write("A cell marked - was not answered.\n");
  for (const std::string& note : result.notes) out.print("{}\n", note);
}

int runCheck(const std::string& answersPath, const std::string& tracePath, bool json) {
  // Both inputs cannot be read from one stream, so this is refused before anything is read.
  if (answersPath == "-" && tracePath == "-") {
    std::fputs(
        "scheduler-report: --check: the answers and the trace cannot both be standard "
        "input\n",
        stderr);
    return kUnreadable;
  }
  RunSummary run;
  try {
    File file(tracePath == "-" ? nullptr : std::fopen(tracePath.c_str(), "rb"), std::fclose);
    // A failed fopen becomes a system_error built from errno, so the catch below words it like a
    // read failure.
    if (tracePath != "-" && !file) throw std::system_error(errno, std::generic_category());
    run = readTrace(tracePath == "-" ? stdin : file.get());
  } catch (const TraceError& e) {
    complainAt(nameOf(tracePath), e.line(), e.what());
    return kUnreadable;
  } catch (const std::system_error& e) {
    complainAt(nameOf(tracePath), 0, fmt::format("cannot read it: {}", e.code().message()));
    return kUnreadable;
  }
  // Answers need a finished run; stopsEarly's wording says where it stopped.
  if (!run.complete()) {
    complainAt(nameOf(tracePath), 0,
               fmt::format("{}: answers cannot be checked against it", stopsEarly(run)));
    return kUnreadable;
  }

  CheckResult result;
  try {
    File file(answersPath == "-" ? nullptr : std::fopen(answersPath.c_str(), "rb"), std::fclose);
    if (answersPath != "-" && !file) throw std::system_error(errno, std::generic_category());
    // readAnswers takes the run to match the answer rows to its processes.
    result = checkAnswers(readAnswers(answersPath == "-" ? stdin : file.get(), run), run);
  } catch (const AnswerError& e) {
    complainAt(nameOf(answersPath), e.line(), e.what());
    return kUnreadable;
  } catch (const std::system_error& e) {
    complainAt(nameOf(answersPath), 0, fmt::format("cannot read it: {}", e.code().message()));
    return kUnreadable;
  }

  try {
    // The rendering and the flush sit inside the try, so a failed write or flush is reported with
    // status 2.
    Output out(stdout);
    if (json) {
      renderCheckJson(out, result);
    } else {
      renderCheckText(out, result, run);
    }
    out.flush();
  } catch (const std::system_error& e) {
    complainAt("standard output", 0, fmt::format("write error: {}", e.code().message()));
    return kUnreadable;
  }
  return result.wrong == 0 && result.unanswered == 0 ? kAllRight : kNotAllRight;
}

}  // namespace report
