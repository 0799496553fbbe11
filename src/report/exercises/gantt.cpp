/*
 * Reads a learner's Gantt chart from the `gantt` row of an answer file and scores it against a
 * run's segments. ganttRow finds the row and returns what follows its first cell. readGantt splits
 * that text into spreadsheet cells with chartCells, then splits each cell at its commas into
 * pieces that segmentOf parses, with tickOf reading the ticks. compareGantt first refuses charts
 * that are wrong in themselves, then walks the chart and the run's segments together. Reading
 * errors throw InputError carrying the row's line; scoring faults come back as a wrong GanttCheck.
 */
#include "gantt.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>

#include "answers.h"
#include "input_error.h"
#include "run_wording.h"

namespace report {

namespace {

using std::string_view;

// Only space and tab count as blank here.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetterOrDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

string_view stripped(string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Whether `text` is `word` in any case; `word` is lower case.
bool sameWord(string_view text, string_view word) {
  // Lengths must match first, so `gantts` is not `gantt`; only A to Z are lowered, one byte at a
  // time.
  return text.size() == word.size() &&
         std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

// The dash a word processor puts between two numbers.
constexpr string_view kEnDash = "\xE2\x80\x93";

[[noreturn]] void refuseChart(std::int64_t line, const std::string& message) {
  // Every reading error starts with the key, as in "gantt: the chart opens a quote and does not
  // close it", and carries the row's line.
  throw InputError(line, fmt::format("{}: {}", kGanttKey, message));
}

// The chart's cells as a spreadsheet writes them: separated by commas, each
// in double quotes or not ("" inside quotes is one quote). The cells after
// the last one with text are a spreadsheet's padding, and left out.
std::vector<std::string> chartCells(string_view chart, std::int64_t line) {
  std::vector<std::string> cells;
  for (;;) {
    chart = stripped(chart);
    std::string cell;
    // A quoted cell runs to its closing quote, and commas inside it stay in the cell for readGantt
    // to split, so `"P1 0-1, P2 1-5"` is one cell holding two segments.
    if (!chart.empty() && chart.front() == '"') {
      std::size_t at = 1;
      for (;; ++at) {
        if (at >= chart.size()) refuseChart(line, "the chart opens a quote and does not close it");
        if (chart[at] != '"') {
          cell += chart[at];
        } else if (at + 1 < chart.size() && chart[at + 1] == '"') {
          cell += '"';
          ++at;
        } else {
          break;
        }
      }
      // After the closing quote only blanks may come before the next comma or the end of the row.
      chart = stripped(chart.substr(at + 1));
      if (!chart.empty() && chart.front() != ',') {
        refuseChart(line,
                    fmt::format("the chart goes on after a closing quote: {}", quoted(chart)));
      }
    } else {
      // An unquoted cell runs to the next comma or to the end, since find gives npos and substr
      // then takes the rest; removing the cell's length leaves `chart` at that comma or empty.
      cell = std::string(chart.substr(0, chart.find(',')));
      chart.remove_prefix(cell.size());
    }
    cells.push_back(std::move(cell));
    // Both branches leave `chart` empty or starting at a comma, so one character is dropped; `P1
    // 0-1,,` yields the cells "P1 0-1", "" and "".
    if (chart.empty()) break;
    chart.remove_prefix(1);  // the comma
  }
  while (!cells.empty() && stripped(cells.back()).empty()) cells.pop_back();
  return cells;
}

// A tick as written at the start of `text`, taken off it.
std::int64_t tickOf(string_view& text, std::size_t index, string_view segment, std::int64_t line) {
  // `text` is taken by reference, so the caller's view moves past the digits read.
  std::size_t digits = 0;
  while (digits < text.size() && isDigit(text[digits])) ++digits;
  const string_view number = text.substr(0, digits);
  text.remove_prefix(digits);
  if (number.empty()) {
    refuseChart(line, fmt::format("segment {} {} is not a segment: expected a process or idle and "
                                  "its ticks, such as \"P2 1-5\" or \"idle 5-6\"",
                                  index, quoted(segment)));
  }
  string_view significant = number;
  while (significant.size() > 1 && significant.front() == '0') significant.remove_prefix(1);
  // The range check compares digit strings against kLargestAnswer written out, so no number is
  // converted before it is known to fit: "2147483648" has the same length and compares greater, so
  // it is refused.
  constexpr string_view largest = "2147483647";
  static_assert(kLargestAnswer == 2147483647);
  if (significant.size() > largest.size() ||
      (significant.size() == largest.size() && significant > largest)) {
    refuseChart(line, fmt::format("segment {} {}: {} is out of range: expected a tick from 0 to {}",
                                  index, quoted(segment), quoted(number), kLargestAnswer));
  }
  return std::strtoll(std::string(significant).c_str(), nullptr, 10);
}

// One segment, trimmed: a name, spaces, a tick, a dash, a tick.
GanttSegment segmentOf(string_view text, std::size_t index, std::int64_t line) {
  const auto malformed = [&] {
    refuseChart(line,
                fmt::format("segment {} {} is not a segment: expected a process or idle and its "
                            "ticks, such as \"P2 1-5\" or \"idle 5-6\"",
                            index, quoted(text)));
  };
  GanttSegment segment;
  segment.text = std::string(text);
  // The name is the leading run of ASCII letters and digits, and a blank must follow it, so "P2-5"
  // and "P21-5" are malformed.
  std::size_t named = 0;
  while (named < text.size() && isLetterOrDigit(text[named])) ++named;
  const string_view name = text.substr(0, named);
  string_view rest = text.substr(named);
  if (rest.empty() || !isBlank(rest.front())) malformed();
  rest = stripped(rest);
  if (sameWord(name, "idle")) {
    segment.id = Segment::kIdle;
    segment.who = "idle";
  } else {
    // One leading P or p is dropped, and the rest must be digits not starting with 0, so "P0",
    // "P03", "PP3" and "Q3" are refused as processes.
    string_view digits = name;
    if (!digits.empty() && (digits.front() == 'P' || digits.front() == 'p')) {
      digits.remove_prefix(1);
    }
    if (digits.empty() || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), isDigit)) {
      refuseChart(line, fmt::format("segment {} {}: expected a process (3 or P3) or idle, found {}",
                                    index, quoted(text), quoted(name)));
    }
    constexpr std::size_t kWidest = 9;  // below the 32-bit limit
    // An id of -1 fails compareGantt's range check, which reports it as an unknown process by its
    // `who`.
    segment.id = digits.size() > kWidest ? -1 : std::atoi(std::string(digits).c_str());
    // `who` is built from the digits alone, so `p3`, `P3` and `3` name the process the same way.
    segment.who = label(digits);
  }
  segment.start = tickOf(rest, index, text, line);
  rest = stripped(rest);
  // The ticks are separated by an ASCII hyphen or by the en dash's three bytes; anything else is
  // malformed.
  if (!rest.empty() && rest.front() == '-') {
    rest.remove_prefix(1);
  } else if (rest.substr(0, kEnDash.size()) == kEnDash) {
    rest.remove_prefix(kEnDash.size());
  } else {
    malformed();
  }
  rest = stripped(rest);
  segment.end = tickOf(rest, index, text, line);
  // Anything after the second tick, as in "P2 1-5 x", makes the segment malformed.
  if (!rest.empty()) malformed();
  return segment;
}

}  // namespace

std::optional<string_view> ganttRow(string_view line) {
  string_view text = stripped(line);
  // The first cell may be quoted, as in `"gantt",...`; the closing quote must then directly follow
  // the key.
  const bool quotedName = !text.empty() && text.front() == '"';
  if (quotedName) text.remove_prefix(1);
  // substr clamps to the text, so a line shorter than the key simply fails the comparison.
  if (!sameWord(text.substr(0, kGanttKey.size()), kGanttKey)) return std::nullopt;
  text.remove_prefix(kGanttKey.size());
  if (quotedName) {
    if (text.empty() || text.front() != '"') return std::nullopt;
    text.remove_prefix(1);
  }
  // The key must end there: `gantt,`, `gantt:` and `gantt P1 0-1` pass, but `gantty` does not.
  if (!text.empty() && text.front() != ',' && text.front() != ':' && !isBlank(text.front())) {
    return std::nullopt;
  }
  text = stripped(text);
  // At most one colon and then one comma are taken off, so `gantt: P1 0-1` and `gantt,"P1 0-1"`
  // both yield the chart.
  if (!text.empty() && text.front() == ':') text = stripped(text.substr(1));
  if (!text.empty() && text.front() == ',') text.remove_prefix(1);
  return text;
}

GanttAnswer readGantt(string_view chart, std::int64_t line) {
  GanttAnswer answer;
  answer.line = line;
  // Segments are numbered from 1 across all cells, so messages count them as they appear in the
  // row.
  std::size_t index = 0;
  for (const std::string& cell : chartCells(chart, line)) {
    string_view pieces = cell;
    for (;;) {
      // A piece that is empty after trimming, as in "P1 0-1,, P2 1-5", is refused rather than
      // skipped.
      const auto comma = pieces.find(',');
      const string_view piece = stripped(pieces.substr(0, comma));
      ++index;
      if (piece.empty()) {
        refuseChart(
            line,
            fmt::format("segment {} is empty: expected segments separated by one comma", index));
      }
      answer.segments.push_back(segmentOf(piece, index, line));
      // The chart is rebuilt from the trimmed pieces joined by ", ", without quotes or padding
      // cells.
      if (!answer.text.empty()) answer.text += ", ";
      answer.text += piece;
      if (comma == string_view::npos) break;
      pieces.remove_prefix(comma + 1);
    }
  }
  return answer;
}

GanttCheck compareGantt(const GanttAnswer& chart, const RunSummary& run) {
  GanttCheck check;
  // A chart without segments leaves the check unanswered with an empty answer.
  if (chart.segments.empty()) return check;
  check.answer = chart.text;
  // Each `return wrong(...)` returns a copy of the filled check, so scoring stops at the first
  // fault found.
  const auto wrong = [&check](GanttFault fault, std::size_t segment, std::string message) {
    check.mark = Mark::kWrong;
    check.fault = fault;
    check.segment = segment;
    check.message = std::move(message);
    return check;
  };
  const auto there = [](const Segment& s) {
    return s.id == Segment::kIdle
               ? fmt::format("the run is idle from {} to {}", s.start, s.end)
               : fmt::format("the run has {} from {} to {}", label(s.id), s.start, s.end);
  };

  // The run's segment that holds tick `at`, read once, in order.
  SpillList<Segment>::Reader runSegments(run.segments);
  // The run's segments are read once, forward only; `current` is the run segment not yet fully
  // matched, and empty once all are used.
  const auto next = [&runSegments]() -> std::optional<Segment> {
    const Segment* s = runSegments.next();
    return s != nullptr ? std::optional<Segment>(*s) : std::nullopt;
  };
  std::optional<Segment> current = next();
  std::int64_t at = 0;  // how far the chart matches the run
  const auto processes = static_cast<int>(run.processes.size());
  const std::size_t count = chart.segments.size();
  const auto named = [&chart](std::size_t i) {
    return fmt::format("segment {} {}", i + 1, quoted(chart.segments[i].text));
  };
  // First what makes it no chart at all, wherever it is; then the run's.
  for (std::size_t i = 0; i < count; ++i) {
    const GanttSegment& s = chart.segments[i];
    if (s.id < 0 || s.id > processes) {
      // A process is named "P" and its digits.
      return wrong(GanttFault::kUnknownProcess, i + 1,
                   fmt::format("{}: {}", named(i),
                               noSuchProcess(string_view(s.who).substr(1), run.processes.size())));
    }
    if (s.end <= s.start) {
      return wrong(GanttFault::kEmpty, i + 1,
                   fmt::format("{} does not end after it starts", named(i)));
    }
    if (i == 0) continue;
    const GanttSegment& before = chart.segments[i - 1];
    if (s.start < before.start) {
      return wrong(GanttFault::kOutOfOrder, i + 1,
                   fmt::format("{} is out of order: it starts at {}, before {}, which starts at {}",
                               named(i), s.start, named(i - 1), before.start));
    }
    if (s.start < before.end) {
      return wrong(GanttFault::kOverlaps, i + 1,
                   fmt::format("{} overlaps {}: it starts at {}, before that one ends at {}",
                               named(i), named(i - 1), s.start, before.end));
    }
  }
  // The first pass keeps every start at or after the previous end, and ticks are never negative,
  // so here a segment starts at `at` or later.
  for (std::size_t i = 0; i < count; ++i) {
    const GanttSegment& s = chart.segments[i];
    const std::size_t index = i + 1;
    if (current && s.start > at) {
      // With run P1 0-2, idle 2-4, P2 4-6, the chart "P1 0-2, P2 4-6" leaves `at` at 2 and
      // `current` at idle 2-4; P2 starts at 4, where the idle ends, giving kMissingIdle.
      if (current->id == Segment::kIdle && current->end == s.start) {
        return wrong(GanttFault::kMissingIdle, index,
                     fmt::format("{} leaves out the idle stretch before it: {}, written \"idle "
                                 "{}-{}\"",
                                 named(i), there(*current), current->start, current->end));
      }
      return wrong(GanttFault::kGap, index,
                   fmt::format("{} leaves a gap: the chart has nothing from {} to {}, where {}",
                               named(i), at, s.start, there(*current)));
    }
    if (!current || s.end > run.ticks) {
      return wrong(GanttFault::kPastEnd, index,
                   fmt::format("{} goes past the end of the run, at tick {}", named(i), run.ticks));
    }
    // The segment starts at `at`, inside `current`, so it must name the same process and must not
    // end after it.
    if (s.id != current->id || s.end > current->end) {
      return wrong(GanttFault::kDiffers, index,
                   fmt::format("{} differs: {}", named(i), there(*current)));
    }
    at = s.end;
    // A piece shorter than the run's segment is right only if the next chart segment continues the
    // same process. With run P1 0-5, "P1 0-2, P1 2-5" sets `at` to 2, keeps `current`, then
    // reaches 5 and moves on; a later start by the next piece is caught by the gap check.
    if (s.end < current->end) {
      // A stretch written in pieces: the next piece goes on with it.
      if (i + 1 < count && chart.segments[i + 1].id == s.id) continue;
      return wrong(GanttFault::kDiffers, index,
                   fmt::format("{} differs: {}", named(i), there(*current)));
    }
    current = next();
  }
  // Run segments left after the chart's last one mean the chart stops early; segment 0 stands for
  // the chart's end.
  if (current) {
    return wrong(GanttFault::kStopsEarly, 0,
                 fmt::format("the chart stops at tick {}, where {}", at, there(*current)));
  }
  check.mark = Mark::kRight;
  return check;
}

std::string ganttText(const RunSummary& run) {
  std::string text;
  // Writes one chart segment per run segment, in the order they are stored, with idle written as
  // the word that segmentOf matches.
  for (const Segment& s : run.segments) {
    if (!text.empty()) text += ", ";
    text += fmt::format("{} {}-{}", s.id == Segment::kIdle ? std::string("idle") : label(s.id),
                        s.start, s.end);
  }
  return text;
}

}  // namespace report
