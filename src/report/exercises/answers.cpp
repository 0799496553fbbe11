/*
 * Reads a learner's answer file for one run, a piece of bytes at a time, and turns it into
 * Answers, throwing InputError at the first faulty line. feed cuts pieces at LF and keeps a line
 * split across pieces in carry_. line strips a byte order mark and a CR and skips blank lines. It
 * then sends the chart's row to readGantt, the first other line to header and every later one to
 * row. header fixes columns_, the column of each cell position, which row uses to check and store
 * each cell. Calls go: construct, feed any number of times, then finish once, which reads the last
 * unended line and moves the answers out.
 */
#include "answers.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>

#include "input_text.h"

namespace report {

namespace {

using std::string_view;

// Strips spaces and tabs from both ends only. A text of nothing else becomes empty, so npos never
// reaches the substr arithmetic.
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
  // One pair of enclosing quotes is removed and the inside trimmed again: ` "  7 " ` gives 7, and
  // `""` gives an empty cell, which row leaves unanswered.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = trimmed(text.substr(1, text.size() - 2));
  }
  return text;
}

// Splits at every comma, inside quotes or not, so n commas give n + 1 cells: "3,,5," gives 3, an
// empty cell, 5 and an empty last cell. An empty line still gives one empty cell.
std::vector<string_view> cellsOf(string_view line) {
  std::vector<string_view> cells;
  for (;;) {
    const auto comma = line.find(',');
    cells.push_back(cellText(line.substr(0, comma)));
    if (comma == string_view::npos) return cells;
    line.remove_prefix(comma + 1);
  }
}

// ASCII letters are lowered, and spaces and hyphens become underscores, so "Turn-Around" and "turn
// around" both compare as turn_around.
std::string lowered(string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == ' ' || c == '-') c = '_';
  }
  return out;
}

// False on empty text, which lets number and row reject an empty part or id.
bool allDigits(string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number as written in a cell: digits with a sign and a decimal point if
// any ("-3", "+3", "6.5", ".25", "3."), no larger either side of 0 than
// kLargestAnswer.
struct Number {
  enum Fault { kNone, kNotANumber, kOutOfRange } fault = kNone;
  double value = 0;
  bool whole = false;
};

// After an optional sign the text splits at its first point: "-6.50" gives whole 6 and fraction
// 50. Either part may be empty but not both, so "", "-" and "." are not numbers, and "1.2.3" fails
// on its fraction "2.3".
Number number(string_view text) {
  string_view rest = text;
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) rest.remove_prefix(1);
  const auto point = rest.find('.');
  string_view whole = rest.substr(0, point);
  string_view fraction = point == string_view::npos ? string_view() : rest.substr(point + 1);
  if ((whole.empty() && fraction.empty()) || (!whole.empty() && !allDigits(whole)) ||
      (!fraction.empty() && !allDigits(fraction))) {
    return {Number::kNotANumber};
  }
  // Compared as written: a double cannot tell 3.0000000000000001 from 3.
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  constexpr string_view largest = "2147483647";
  static_assert(largest.size() == 10 && kLargestAnswer == 2147483647);
  // With leading zeros of the whole part and trailing zeros of the fraction dropped, digit strings
  // of equal length order like their values. So "2147483648" is out of range, "02147483647.00" is
  // in range and "2147483647.5" is out. The sign was stripped first, so the same bound holds below
  // zero.
  if (whole.size() > largest.size() || (whole.size() == largest.size() && whole > largest) ||
      (whole == largest && !fraction.empty())) {
    return {Number::kOutOfRange};
  }
  // strtod reads the text as written, sign included. The number is whole when only zeros followed
  // the point, so "3.", "3.0" and "03" are whole.
  return {Number::kNone, std::strtod(std::string(text).c_str(), nullptr), fraction.empty()};
}

[[noreturn]] void refuse(std::int64_t line, const std::string& message) {
  throw InputError(line, message);
}

// The most bytes a line may take as read: its own, the CR of a CR LF, and on
// the first line a byte order mark.
constexpr std::size_t kMostRead = kLongestAnswerLine + 1;
// A piece without LF is refused once carry_ passes these bounds, so input with no line ends never
// grows carry_ without limit.
constexpr std::size_t kMostReadFirst = kMostRead + input_text::kByteOrderMark.size();

// Lines ended the old Macintosh way, as the trace reader sees them too: the
// first line holds a carriage return before its last byte. Only the bytes
// that every way of cutting the input has seen when the line proves too long
// are looked at, so that the verdict does not depend on the cuts.
bool crInside(string_view first) {
  // A CR as the last byte looked at may be the first half of a CR LF and does not count: "a\rb"
  // counts, "ab\r" does not.
  first = first.substr(0, kMostReadFirst + 1);
  return first.size() > 1 && first.substr(0, first.size() - 1).find('\r') != string_view::npos;
}

std::string columnList() {
  std::string out;
  for (const ColumnWords& c : kColumns) {
    if (!out.empty()) out += ", ";
    out += c.key;
  }
  return out;
}

}  // namespace

std::string noSuchProcess(string_view id, std::size_t processes) {
  return fmt::format("the trace has no process {}: its processes are {} to {}", label(id), label(1),
                     label(static_cast<int>(processes)));
}

// seen_ is indexed by id directly: slot 0 is the avg row, and slots 1 to the process count are the
// processes.
AnswersReader::AnswersReader(const RunSummary& run)
    : run_(run), seen_(run.processes.size() + 1, false) {}

void AnswersReader::feed(string_view bytes) {
  while (!bytes.empty()) {
    // Each LF ends a line. What follows the last LF waits in carry_ for the next piece or for
    // finish.
    const auto end = bytes.find('\n');
    if (end == string_view::npos) {
      carry_.append(bytes);
      // The first line may also hold a byte order mark, so it gets the larger bound. The line is
      // numbered lines_ + 1 because it is not yet counted.
      if (carry_.size() > (lines_ == 0 ? kMostReadFirst : kMostRead)) tooLong(lines_ + 1, carry_);
      return;
    }
    // A line wholly inside the piece is read in place. Only a line begun in an earlier piece is
    // copied together, and carry_ is cleared after line has read it.
    if (carry_.empty()) {
      line(bytes.substr(0, end));
    } else {
      carry_.append(bytes.substr(0, end));
      line(carry_);
      carry_.clear();
    }
    bytes.remove_prefix(end + 1);
  }
}

Answers AnswersReader::finish() {
  if (lines_ == 0 && crInside(carry_)) refuse(1, input_text::kCrOnly);
  if (!carry_.empty()) line(carry_);
  if (!headerRead_) {
    refuse(0, fmt::format("{}: expected a header such as {}",
                          answers_.gantt ? "the answers have no header" : "the answers are empty",
                          columnList()));
  }
  return std::move(answers_);
}

void AnswersReader::tooLong(std::int64_t line, string_view text) {
  if (line == 1 && crInside(text)) refuse(1, input_text::kCrOnly);
  refuse(line, fmt::format("line is too long: over {} bytes, the most a line of answers may hold",
                           kLongestAnswerLine));
}

void AnswersReader::line(string_view text) {
  const string_view read = text;  // as it came, for a line too long
  ++lines_;
  // A spreadsheet may start its file with a byte order mark; it is no cell.
  if (lines_ == 1 &&
      text.substr(0, input_text::kByteOrderMark.size()) == input_text::kByteOrderMark) {
    text.remove_prefix(input_text::kByteOrderMark.size());
  }
  // One CR is dropped so that CR LF lines read like LF lines. The length limit then applies to the
  // line's own bytes without the mark or the CR, while tooLong gets the text as read.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (text.size() > kLongestAnswerLine) tooLong(lines_, read);
  // Blank lines, all spaces or tabs, are counted over the whole file rather than in a run, and
  // skipped wherever they stand, before the header too.
  if (trimmed(text).empty()) {
    if (++blankLines_ > kMostBlankLines) {
      refuse(lines_, fmt::format("more than {} blank lines: expected a header, a row per process "
                                 "and an avg row",
                                 kMostBlankLines));
    }
    return;
  }
  // The chart's row is told by its first cell, wherever it stands.
  if (const auto chart = ganttRow(text)) {
    if (answers_.gantt) refuse(lines_, fmt::format("a second {} row", kGanttKey));
    answers_.gantt = readGantt(*chart, lines_);
  } else if (headerRead_) {
    row(cellsOf(text));
  } else {
    header(cellsOf(text));
  }
}

void AnswersReader::header(const std::vector<string_view>& cells) {
  headerRead_ = true;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string name = lowered(cells[i]);
    // The listed priority, given on the sheet of a run with priorities: it is
    // compared, not scored.
    if (name == kPriorityKey) {
      if (priorityCell_) refuse(lines_, fmt::format("the header names the column {} twice", name));
      priorityCell_ = true;
      // The priority stays out of hasColumn, whose slots stop below kPriorityColumn, and
      // priorityCell_ catches a second one.
      columns_.push_back(kPriorityColumn);
      continue;
    }
    const auto* found = std::find_if(kColumns.begin(), kColumns.end(),
                                     [&name](const ColumnWords& c) { return c.key == name; });
    if (found == kColumns.end()) {
      refuse(lines_, fmt::format("the header has an unknown column {}: the columns are {}",
                                 input_text::quoted(cells[i]), columnList()));
    }
    // The position in kColumns is the column index that every array of Answers and AnswerRow uses.
    const auto column = static_cast<std::size_t>(found - kColumns.begin());
    if (answers_.hasColumn[column]) {
      refuse(lines_, fmt::format("the header names the column {} twice", name));
    }
    answers_.hasColumn[column] = true;
    columns_.push_back(column);
    // idCell_ is where row finds the id. A header without an id column is refused just below, so
    // idCell_ never stays at its default.
    if (column == column::kId) idCell_ = i;
  }
  const std::string_view id = kColumns[column::kId].key;
  if (!answers_.hasColumn[column::kId]) {
    refuse(lines_, fmt::format("the header has no column {}: the first line names the columns, "
                               "from {}",
                               id, columnList()));
  }
  // Arrival and burst are given on the sheet: they are compared, not scored.
  if (std::none_of(answers_.hasColumn.begin() + column::kFirstRun, answers_.hasColumn.end(),
                   [](bool has) { return has; })) {
    // A header of only id, arrival and burst would answer nothing, so at least one column from
    // column::kFirstRun on is required, and the message lists them.
    std::vector<std::string> answered;
    for (std::size_t c = column::kFirstRun; c < column::kCount; ++c) {
      answered.emplace_back(kColumns[c].key);
    }
    refuse(lines_,
           fmt::format("the header has none of the columns to answer: {}", joined(answered)));
  }
}

// A priority given in a row: as listed, or the answers are to another run.
void AnswersReader::priorityCell(std::size_t id, string_view cell) const {
  // row passes 0 for the avg row, and a priority there is refused rather than compared.
  if (id == 0) {
    refuse(lines_, fmt::format("the {} row has a {}: only turnaround, waiting and response have "
                               "averages",
                               kAveragesKey, kPriorityKey));
  }
  const ProcessRun& p = run_.processes[id - 1];
  if (!run_.priorities) {
    refuse(lines_, fmt::format("{} has {} {}, but the trace lists no priorities: are these the "
                               "answers to another exercise?",
                               label(p.id), kPriorityKey, input_text::quoted(cell)));
  }
  // The cell must be a whole number equal to the listed priority: 3, 03 and 3.0 match a priority
  // of 3, and 3.5 does not. A cell that is no number at all is reported as the same mismatch, with
  // the cell as written.
  const Number value = number(cell);
  if (value.fault != Number::kNone || !value.whole || value.value != p.priority) {
    refuse(lines_, fmt::format("{} has {} {} in the trace, not {}: are these the answers to "
                               "another exercise?",
                               label(p.id), kPriorityKey, p.priority, input_text::quoted(cell)));
  }
}

void AnswersReader::row(const std::vector<string_view>& cells) {
  // A row may have fewer cells than the header, leaving its last columns unanswered, but never
  // more.
  if (cells.size() > columns_.size()) {
    refuse(lines_, fmt::format("the row has {} cells, but the header names {} columns",
                               cells.size(), columns_.size()));
  }
  // A row too short to reach the id column has an empty id, which is refused below as no process
  // id.
  const string_view idText = idCell_ < cells.size() ? cells[idCell_] : string_view();
  const std::size_t processes = run_.processes.size();
  std::size_t id = 0;  // 0 for the avg row
  const std::string name = lowered(idText);
  // The avg row is named by its key or its heading, in any case.
  if (name != kAveragesKey && name != kAveragesHeading) {
    string_view digits = idText;
    if (!digits.empty() && (digits.front() == 'P' || digits.front() == 'p')) {
      digits.remove_prefix(1);
    }
    // allDigits fails on empty digits before front is read. A leading 0 refuses 0, 03 and P0, so
    // any id read is at least 1.
    if (!allDigits(digits) || digits.front() == '0') {
      refuse(lines_, fmt::format("expected a process id (3 or P3) or avg in the id column, "
                                 "found {}",
                                 input_text::quoted(idText)));
    }
    // Nine digits stay below 2147483647, so atoi cannot overflow. A longer id is refused as no
    // such process before it is converted.
    constexpr std::size_t kWidest = 9;  // below the 32-bit limit
    if (digits.size() > kWidest) refuse(lines_, noSuchProcess(digits, processes));
    id = static_cast<std::size_t>(std::atoi(std::string(digits).c_str()));
    if (id > processes) refuse(lines_, noSuchProcess(digits, processes));
  }
  // Looked up by id, so that a long file is read in one pass.
  if (seen_[id]) {
    refuse(lines_, id == 0 ? fmt::format("a second {} row", kAveragesKey)
                           : fmt::format("a second row for {}", label(static_cast<int>(id))));
  }
  seen_[id] = true;

  AnswerRow answered;
  answered.line = lines_;
  const auto who = [id] {
    return id == 0 ? std::string(kAveragesKey) : label(static_cast<int>(id));
  };
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // The id cell was read above, and an empty cell is left unanswered without any check.
    if (columns_[i] == column::kId || cells[i].empty()) continue;
    if (columns_[i] == kPriorityColumn) {
      priorityCell(id, cells[i]);
      continue;
    }
    const std::size_t column = columns_[i];
    const Number value = number(cells[i]);
    // Number faults are checked first: an avg row with x as its arrival is refused as not a
    // number, not for having an arrival.
    if (value.fault == Number::kNotANumber) {
      refuse(lines_, fmt::format("{} {}: {} is not a number", who(), kColumns[column].key,
                                 input_text::quoted(cells[i])));
    }
    if (value.fault == Number::kOutOfRange) {
      refuse(lines_, fmt::format("{} {}: {} is out of range: expected a number from -{} to {}",
                                 who(), kColumns[column].key, input_text::quoted(cells[i]),
                                 kLargestAnswer, kLargestAnswer));
    }
    // Columns before column::kTurnaround have no average; the id column never gets here.
    if (id == 0 && column < column::kTurnaround) {
      refuse(lines_, fmt::format("the {} row has a {}: only turnaround, waiting and "
                                 "response have averages",
                                 kAveragesKey, kColumns[column].key));
    }
    // On a process row, arrival and burst must equal the run's as whole numbers: against a listed
    // 4, both 4 and 4.0 pass and 4.5 is refused.
    if (id != 0 && column < column::kFirstRun) {
      const ProcessRun& p = run_.processes[id - 1];
      const int listed = column == column::kArrival ? p.arrival : p.burst;
      if (!value.whole || value.value != listed) {
        refuse(lines_, fmt::format("{} has {} {} in the trace, not {}: are these the answers "
                                   "to another exercise?",
                                   who(), kColumns[column].key, listed, cells[i]));
      }
    }
    // Cells are stored by column, not by position, so AnswerRow's arrays follow kColumns whatever
    // order the header gives.
    answered.cells[column] = value.value;
    answered.whole[column] = value.whole;
    answered.texts[column] = std::string(cells[i]);
  }
  // The avg row goes to its own slot, and process rows keep the file's order.
  if (id == 0) {
    answers_.averages = std::move(answered);
  } else {
    answers_.rows.emplace_back(static_cast<int>(id), std::move(answered));
  }
}

// The whole text is one piece, so finish reads its last line whether it has an LF or not.
Answers readAnswers(string_view text, const RunSummary& run) {
  AnswersReader reader(run);
  reader.feed(text);
  return reader.finish();
}

Answers readAnswers(NamedInput& input, const RunSummary& run) {
  AnswersReader reader(run);
  // Each piece handed back is fed as it comes. Because lines are carried across pieces, the
  // answers and any fault do not depend on where the pieces are cut.
  input.read(std::size_t{1} << 14, [&reader](string_view bytes) { reader.feed(bytes); });
  return reader.finish();
}

}  // namespace report
