/*
 * Reads a learner's CSV answer file into Answers, then scores it against a run. readAnswers splits
 * the text at '\n', drops a leading byte order mark and any trailing CR, and skips blank lines.
 * The first line that is not blank is the header, which maps each cell to a column or to the id.
 * Each later line is a row keyed by rowId. checkAnswers matches those rows to the run's processes
 * by id, scores every answered column for each process and for the avg row, and adds notes on what
 * it did not check. Every refusal is an AnswerError carrying the line it was found on.
 */
#include "answers.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "metrics.h"

namespace report {

namespace {

using std::string_view;

// Only spaces and tabs count as blank, and an all-blank text gives an empty view; for example "  3
// \t" becomes "3".
string_view trimmed(string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A cell without its spaces, and without the quotes a spreadsheet may put
// around it.
string_view cellText(string_view text) {
  text = trimmed(text);
  // Quotes come off only when they stand at both ends, and the inside is trimmed again, so a
  // quoted " 3 " with spaces inside gives "3"; a lone quote is kept as it is.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = trimmed(text.substr(1, text.size() - 2));
  }
  return text;
}

// Splits at every comma with no regard for quotes, so "3,,5" gives three cells with an empty
// middle one, a trailing comma gives an empty last cell, and every line gives at least one cell.
std::vector<string_view> cellsOf(string_view line) {
  std::vector<string_view> cells;
  for (;;) {
    const auto comma = line.find(',');
    cells.push_back(cellText(line.substr(0, comma)));
    if (comma == string_view::npos) return cells;
    line.remove_prefix(comma + 1);
  }
}

// Header names are matched through this, so "First Run", "first-run" and "FIRST_RUN" all become
// "first_run".
std::string lowered(string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == ' ' || c == '-') c = '_';
  }
  return out;
}

bool allDigits(string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A plain decimal number: "-3", "6.5", ".25"; nothing else.
std::optional<double> decimal(string_view text) {
  // The length cap keeps long inputs away from strtod. At least one side of the point must hold
  // digits: "5." and ".25" pass, while ".", "-" and "1e3" are refused. "3.0.1" is refused because
  // its fraction "0.1" is not all digits.
  constexpr std::size_t kLongest = 32;
  if (text.size() > kLongest) return std::nullopt;
  string_view rest = text;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) rest.remove_prefix(1);
  const auto point = rest.find('.');
  const string_view whole = rest.substr(0, point);
  const string_view fraction = point == string_view::npos ? string_view() : rest.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if ((!whole.empty() && !allDigits(whole)) ||
      (point != string_view::npos && !fraction.empty() && !allDigits(fraction))) {
    return std::nullopt;
  }
  if (whole.empty() && !allDigits(fraction)) return std::nullopt;
  // strtod gets the whole text, sign included, after the checks above have already confined it to
  // an optional sign, digits and one point.
  return std::strtod(std::string(text).c_str(), nullptr);
}

// The id of a row: "3", "P3" or "p3"; 0 for "avg" or "average".
std::optional<int> rowId(string_view text) {
  // Matching goes through lowered, so "AVG" and "Average" name the avg row as well.
  const std::string name = lowered(text);
  if (name == "avg" || name == "average") return 0;
  string_view digits = text;
  if (!digits.empty() && (digits.front() == 'P' || digits.front() == 'p')) digits.remove_prefix(1);
  constexpr std::size_t kWidest = 9;  // below the 32-bit limit
  // allDigits is tested first so that front() is never read from an empty view. With at most nine
  // digits and no leading zero, the id stays below 1000000000 and fits an int; "P0", "03" and "P"
  // are refused.
  if (!allDigits(digits) || digits.size() > kWidest || digits.front() == '0') return std::nullopt;
  return std::atoi(std::string(digits).c_str());
}

[[noreturn]] void refuse(std::int64_t line, const std::string& message) {
  throw AnswerError(line, message);
}

// Gives "id, arrival, burst, …" in kAnswerColumnNames order, for the messages that list the
// columns.
std::string columnList() {
  std::string out = "id";
  for (const string_view name : kAnswerColumnNames) out += fmt::format(", {}", name);
  return out;
}

}  // namespace

Answers readAnswers(string_view text) {
  Answers answers;
  constexpr std::size_t kNoColumn = kAnswerColumns;
  std::vector<std::size_t> columns;  // per cell of a row: its column, or kNoColumn for the id
  std::size_t idCell = 0;
  bool headerRead = false;
  std::int64_t lineNumber = 0;
  std::vector<int> seen;

  while (!text.empty()) {
    ++lineNumber;
    const auto end = text.find('\n');
    string_view line = text.substr(0, end);
    // A last line without '\n' is used up whole, and a final '\n' leaves the text empty, so no
    // extra empty line is read after it.
    text.remove_prefix(end == string_view::npos ? text.size() : end + 1);
    // A spreadsheet may start its file with a byte order mark; it is no cell.
    constexpr string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (lineNumber == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      line.remove_prefix(kByteOrderMark.size());
    }
    // Removing CR after the mark lets CR LF files read like LF ones.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines are skipped after lineNumber has already counted them, so the numbers in
    // refusals still match the file's lines.
    if (trimmed(line).empty()) continue;
    const std::vector<string_view> cells = cellsOf(line);

    if (!headerRead) {
      headerRead = true;
      bool hasId = false;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string name = lowered(cells[i]);
        if (name == "id") {
          if (hasId) refuse(lineNumber, "the header names the column id twice");
          hasId = true;
          idCell = i;
          columns.push_back(kNoColumn);
          continue;
        }
        const auto* found = std::find(kAnswerColumnNames.begin(), kAnswerColumnNames.end(), name);
        if (found == kAnswerColumnNames.end()) {
          refuse(lineNumber,
                 fmt::format("the header has an unknown column \"{}\": the columns "
                             "are {}",
                             fmt::string_view(cells[i].data(), cells[i].size()), columnList()));
        }
        const auto column = static_cast<std::size_t>(found - kAnswerColumnNames.begin());
        // hasColumn doubles as the record of names already seen, which is how a column named twice
        // is caught.
        if (answers.hasColumn[column]) {
          refuse(lineNumber, fmt::format("the header names the column {} twice", name));
        }
        answers.hasColumn[column] = true;
        columns.push_back(column);
      }
      if (!hasId) {
        refuse(lineNumber,
               fmt::format("the header has no column id: the first line names the columns, "
                           "from {}",
                           columnList()));
      }
      continue;
    }

    // A row with fewer cells than the header is allowed, and its missing cells stay unanswered;
    // only a row with more cells is refused.
    if (cells.size() > columns.size()) {
      refuse(lineNumber, fmt::format("the row has {} cells, but the header names {} columns",
                                     cells.size(), columns.size()));
    }
    // A row that stops before the id cell gets an empty id, which rowId refuses.
    const string_view idText = idCell < cells.size() ? cells[idCell] : string_view();
    const std::optional<int> id = rowId(idText);
    if (!id) {
      refuse(lineNumber, fmt::format("expected a process id (3 or P3) or avg in the id column, "
                                     "found \"{}\"",
                                     std::string(idText.substr(0, 40))));
    }
    if (std::find(seen.begin(), seen.end(), *id) != seen.end()) {
      refuse(lineNumber,
             *id == 0 ? std::string("a second avg row") : fmt::format("a second row for P{}", *id));
    }
    seen.push_back(*id);

    AnswerRow row;
    row.line = lineNumber;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // The id cell and empty cells are skipped, leaving their optional empty, which means
      // unanswered.
      if (columns[i] == kNoColumn || cells[i].empty()) continue;
      const std::size_t column = columns[i];
      const std::optional<double> value = decimal(cells[i]);
      const std::string who = *id == 0 ? "avg" : fmt::format("P{}", *id);
      if (!value) {
        refuse(lineNumber,
               fmt::format("{} {}: \"{}\" is not a number", who, kAnswerColumnNames[column],
                           std::string(cells[i].substr(0, 40))));
      }
      // Columns before kFirstAveraged (arrival to completion) have no averages, so the avg row may
      // not fill them.
      if (*id == 0 && column < kFirstAveraged) {
        refuse(lineNumber, fmt::format("the avg row has a {}: only turnaround, waiting and "
                                       "response have averages",
                                       kAnswerColumnNames[column]));
      }
      row.cells[column] = value;
      row.texts[column] = std::string(cells[i]);
    }
    if (*id == 0) {
      answers.averages = row;
    } else {
      answers.rows.emplace_back(*id, row);
    }
  }
  if (!headerRead) refuse(0, "the answers are empty: expected a header such as " + columnList());
  return answers;
}

CheckResult checkAnswers(const Answers& answers, const RunSummary& run) {
  CheckResult result;
  const auto processes = run.processes.size();
  // Indexed by id minus 1 once the check below has held each id to between 1 and the number of
  // processes.
  std::vector<const AnswerRow*> byId(processes, nullptr);
  for (const auto& [id, row] : answers.rows) {
    if (id < 1 || static_cast<std::size_t>(id) > processes) {
      refuse(row.line, fmt::format("the trace has no process P{}: its processes are P1 to P{}", id,
                                   processes));
    }
    const ProcessRun& p = run.processes[static_cast<std::size_t>(id - 1)];
    // Indices 0 and 1 here follow the column order of arrival and burst. They are compared as
    // doubles, so "3.0" matches an arrival of 3, and the refusal quotes the text as written.
    const int listed[] = {p.arrival, p.burst};
    for (std::size_t c = 0; c < kFirstAnswered; ++c) {
      if (row.cells[c] && *row.cells[c] != listed[c]) {
        refuse(row.line, fmt::format("P{} has {} {} in the trace, not {}: are these the answers "
                                     "to another exercise?",
                                     id, kAnswerColumnNames[c], listed[c], row.texts[c]));
      }
    }
    byId[static_cast<std::size_t>(id - 1)] = &row;
  }

  const auto score = [&result](CheckedCell cell, const std::optional<double>& given,
                               const std::string& text) {
    if (!given) {
      cell.mark = Mark::kUnanswered;
      ++result.unanswered;
    } else {
      cell.given = given;
      cell.answer = text;
      // The 1e-9 slack absorbs rounding: 1.01 minus 1 comes out slightly above the double nearest
      // 0.01, yet should count as right. Process figures must match exactly.
      const bool right = cell.average
                             ? std::fabs(*given - cell.expected) <= kAverageTolerance + 1e-9
                             : *given == cell.expected;
      cell.mark = right ? Mark::kRight : Mark::kWrong;
      ++(right ? result.right : result.wrong);
    }
    result.cells.push_back(cell);
  };

  std::vector<std::string> missing;
  // Every process is scored in run order, whether or not it has a row. A process with no row has
  // each answered column scored as unanswered, which puts the cells process by process ahead of
  // the averages.
  for (std::size_t i = 0; i < processes; ++i) {
    const ProcessRun& p = run.processes[i];
    const auto figures = figureRow(figuresOf(p));
    if (byId[i] == nullptr) missing.push_back(fmt::format("P{}", p.id));
    for (std::size_t c = kFirstAnswered; c < kAnswerColumns; ++c) {
      if (!answers.hasColumn[c]) continue;
      CheckedCell cell;
      cell.id = p.id;
      cell.column = c;
      // A figure that figureRow leaves empty is expected as 0.
      cell.expected = static_cast<double>(figures[c].value_or(0));
      score(cell, byId[i] != nullptr ? byId[i]->cells[c] : std::nullopt,
            byId[i] != nullptr ? byId[i]->texts[c] : std::string());
    }
  }

  const Figures figures = computeFigures(run);
  // Maps columns 4 to 6 (turnaround, waiting, response) through c minus kFirstAveraged.
  const Average* averages[] = {&figures.turnaround, &figures.waiting, &figures.response};
  bool anyAveraged = false;
  for (std::size_t c = kFirstAveraged; c < kAnswerColumns; ++c) {
    // Averages are scored only when the file has both the column and an avg row; anyAveraged
    // records whether any were, for the notes below.
    if (!answers.hasColumn[c] || !answers.averages) continue;
    anyAveraged = true;
    CheckedCell cell;
    cell.column = c;
    cell.average = true;
    cell.expected = averages[c - kFirstAveraged]->value().value_or(0);
    score(cell, answers.averages->cells[c], answers.averages->texts[c]);
  }

  std::vector<std::string> absent;
  for (std::size_t c = kFirstAnswered; c < kAnswerColumns; ++c) {
    if (!answers.hasColumn[c]) absent.emplace_back(kAnswerColumnNames[c]);
  }
  const auto joined = [](const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
      out += names[i];
    }
    return out;
  };
  if (absent.size() == kAnswerColumns - kFirstAnswered) {
    throw AnswerError(
        1, fmt::format("the header has none of the columns to answer: {}",
                       joined({"first_run", "completion", "turnaround", "waiting", "response"})));
  }
  if (!absent.empty()) {
    result.notes.push_back(
        fmt::format("Not asked, so not checked: {} (no such column).", joined(absent)));
  }
  if (!missing.empty()) {
    result.notes.push_back(
        fmt::format("Not in the answers, so not answered: {}.", joined(missing)));
  }
  if (!answers.averages) {
    result.notes.push_back("No avg row: the averages are not checked.");
  } else if (!anyAveraged) {
    result.notes.push_back(
        "The avg row is not checked: the answers have no turnaround, waiting or response column.");
  }
  return result;
}

}  // namespace report
