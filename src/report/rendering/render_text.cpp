#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "explain.h"
#include "render.h"
#include "run_wording.h"

namespace report {

namespace {

std::size_t digits(std::int64_t value) { return fmt::format("{}", value).size(); }

// A box of the Gantt chart: the process, or idle ticks.
std::string segmentLabel(const Segment& s) { return s.id == Segment::kIdle ? "idle" : label(s.id); }

// "1, 4 and 7", or the first few and how many there are in all.
std::string idList(const std::vector<int>& ids) {
  constexpr std::size_t kShown = 8;
  std::string out;
  for (std::size_t i = 0; i < ids.size() && i < kShown; ++i) {
    if (i > 0) out += i + 1 == ids.size() ? " and " : ", ";
    out += label(ids[i]);
  }
  if (ids.size() > kShown) out += fmt::format(", ... ({} in all)", ids.size());
  return out;
}

// The textbook chart: a box per run segment, the tick at each boundary under
// it, folded into rows that fit the width.
void ganttChart(Output& out, const RunSummary& run, std::size_t width) {
  out.write("\nGantt chart\n\n");
  if (run.segments.empty()) {
    out.write("(no ticks)\n");
    return;
  }
  // From one box's left edge to the next: the label with a space on each side,
  // and room for the boundary's tick number.
  const auto span = [](const Segment& s) {
    return std::max(segmentLabel(s).size() + 3, digits(s.start) + 1);
  };
  // A row is written once the next box would not fit it, so that the
  // segments are read once, in order.
  std::string border;
  std::string boxes;
  std::string ticks;
  std::size_t used = 0;
  std::int64_t rowEnd = 0;
  const auto writeRow = [&] {
    out.print("{0}+\n{1}|\n{0}+\n{2}{3}\n", border, boxes, ticks, rowEnd);
    border.clear();
    boxes.clear();
    ticks.clear();
    used = 0;
  };
  for (const Segment& s : run.segments) {
    const std::size_t w = span(s);
    const std::size_t closing = std::max<std::size_t>(1, digits(s.end));
    if (used > 0 && used + w + closing > width) {
      writeRow();
      out.write("\n");
    }
    used += w;
    border += '+';
    border.append(w - 1, '-');
    const std::string name = segmentLabel(s);
    boxes += "| " + name;
    boxes.append(w - 2 - name.size(), ' ');
    const std::string tick = fmt::format("{}", s.start);
    ticks += tick;
    ticks.append(w - tick.size(), ' ');
    rowEnd = s.end;
  }
  writeRow();
}

// One row per process, one column per tick, folded into blocks of columns.
void timeline(Output& out, const RunSummary& run, std::size_t width) {
  out.print(
      "\nTimeline (# running, . waiting: arrived and in the ready queue,\n"
      "blank: not there, before its arrival or after it finished{})\n",
      run.idleTicks > 0 ? ";\n- idle: no process ran" : "");
  if (run.ticks == 0) {
    out.write("\n(no ticks)\n");
    return;
  }
  std::size_t labelWidth = 0;
  for (const ProcessRun& p : run.processes) labelWidth = std::max(labelWidth, label(p.id).size());
  if (run.idleTicks > 0) labelWidth = std::max(labelWidth, std::size_t{4});  // "idle"
  labelWidth += 2;
  constexpr std::int64_t kStep = 10;  // a tick number every ten columns
  const auto room = static_cast<std::int64_t>(width > labelWidth ? width - labelWidth : 0);
  const std::int64_t perBlock = std::max<std::int64_t>(kStep, room / kStep * kStep);

  // The segments of one block of columns at a time, read in one pass over
  // the run's, so that memory grows with the width and not with the run.
  // Sorted by process (idle stretches first), in time order within each.
  std::vector<Segment> block;
  SpillList<Segment>::Reader segments(run.segments);
  const Segment* next = segments.next();
  std::optional<Segment> current;
  if (next != nullptr) current = *next;

  for (std::int64_t from = 0; from < run.ticks; from += perBlock) {
    const std::int64_t to = std::min(run.ticks, from + perBlock);
    block.clear();
    while (current && current->start < to) {
      block.push_back(*current);
      if (current->end > to) break;  // goes on in the next block
      next = segments.next();
      current.reset();
      if (next != nullptr) current = *next;
    }
    std::stable_sort(block.begin(), block.end(),
                     [](const Segment& a, const Segment& b) { return a.id < b.id; });
    std::string axis(labelWidth, ' ');
    for (std::int64_t t = from; t < to; t += kStep) {
      std::string number = fmt::format("{}", t);
      axis.resize(labelWidth + static_cast<std::size_t>(t - from), ' ');
      axis += number;
    }
    out.print("\n{}\n", axis);
    std::size_t k = 0;
    while (k < block.size() && block[k].id == Segment::kIdle) ++k;
    const std::size_t idleEnd = k;
    std::string row;
    for (const ProcessRun& p : run.processes) {
      const std::int64_t gone = p.completion >= 0 ? p.completion : run.ticks;
      row.assign(labelWidth, ' ');
      row.replace(0, label(p.id).size(), label(p.id));
      for (std::int64_t t = from; t < to; ++t) row += t >= p.arrival && t < gone ? '.' : ' ';
      for (; k < block.size() && block[k].id == p.id; ++k) {
        const Segment& s = block[k];
        for (std::int64_t t = std::max(s.start, from); t < std::min(s.end, to); ++t) {
          row[labelWidth + static_cast<std::size_t>(t - from)] = '#';
        }
      }
      while (!row.empty() && row.back() == ' ') row.pop_back();
      out.write(row);
      out.put('\n');
    }
    if (run.idleTicks > 0) {
      row.assign(labelWidth, ' ');
      row.replace(0, 4, "idle");
      for (std::size_t i = 0; i < idleEnd; ++i) {
        const Segment& s = block[i];
        row.resize(labelWidth + static_cast<std::size_t>(std::min(s.end, to) - from), ' ');
        for (std::int64_t t = std::max(s.start, from); t < std::min(s.end, to); ++t) {
          row[labelWidth + static_cast<std::size_t>(t - from)] = '-';
        }
      }
      while (!row.empty() && row.back() == ' ') row.pop_back();
      out.write(row);
      out.put('\n');
    }
  }
}

// Folds `text` to `width` columns at its spaces, the lines after the first
// indented by `indent`.
void folded(Output& out, std::string_view text, std::size_t width, std::size_t indent) {
  std::size_t room = width;
  bool first = true;
  while (!text.empty()) {
    std::size_t cut = text.size();
    if (text.size() > room) {
      cut = text.rfind(' ', room);
      if (cut == std::string_view::npos || cut == 0) cut = std::min(text.find(' '), text.size());
    }
    if (!first) out.put(' ', indent);
    out.write(text.substr(0, cut));
    out.put('\n');
    text.remove_prefix(std::min(cut + 1, text.size()));
    first = false;
    room = width > indent ? width - indent : 1;
  }
}

// Every event of the run on its own line, folded to the width.
void events(Output& out, const RunSummary& run, std::size_t width) {
  out.write("\nEvents (arrivals, who runs and why, completions)\n\n");
  if (run.ticks == 0) {
    out.write("(no ticks)\n");
    return;
  }
  constexpr std::size_t kIndent = 4;
  // One line made over and over, its room kept (only for speed).
  std::string line;
  forEachEvent(run, [&](const Event& e) {
    line.assign("tick ");
    appendNumber(line, e.tick);
    line += ": ";
    line += describe(run, e);
    folded(out, line, width, kIndent);
  });
}

// A figure as the table shows it: "-" when unknown, "*" after a figure that
// is measured from an arrival the process ran before.
std::string cell(const std::optional<std::int64_t>& value, bool marked, bool anyMarked) {
  std::string text = value ? std::to_string(*value) : "-";
  if (anyMarked) text += marked && value ? '*' : ' ';
  return text;
}

using TableRow = std::array<std::string, column::kCount>;

// The width of a column of figures: that of its least or greatest value, or
// of the "-" of an unknown one. Found without writing a figure (only for
// speed: the table of a million processes is measured before it is written).
class ColumnWidth {
 public:
  void add(const std::optional<std::int64_t>& value) {
    if (!value) {
      unknown_ = true;
      return;
    }
    least_ = std::min(least_, *value);
    most_ = std::max(most_, *value);
  }
  std::size_t width() const {
    const std::size_t known = least_ <= most_ ? std::max(digits(least_), digits(most_)) : 0;
    return std::max<std::size_t>(known, unknown_ ? 1 : 0);
  }

 private:
  std::int64_t least_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t most_ = std::numeric_limits<std::int64_t>::min();
  bool unknown_ = false;
};

// Written row by row as it is made: one pass measures the columns, a second
// writes the rows, so that no row is kept.
void table(Output& out, const RunSummary& run, const Figures& figures) {
  const bool anyMarked = !figures.ranBeforeArrival.empty();
  const std::size_t mark = anyMarked ? 1 : 0;
  // The id is shown as its label, the figures after it as numbers.
  constexpr std::size_t kFirstFigure = column::kId + 1;
  TableRow names;
  for (std::size_t c = 0; c < column::kCount; ++c) {
    names[c] = kColumns[c].heading;
    // Headings line up with the figures, which leave a column for the mark.
    if (anyMarked && c >= kFirstFigure) names[c] += ' ';
  }
  std::array<ColumnWidth, column::kCount> columns;
  int widestId = 0;
  for (const ProcessRun& p : run.processes) {
    widestId = std::max(widestId, p.id);
    const auto values = figureRow(figuresOf(p));
    for (std::size_t c = kFirstFigure; c < column::kCount; ++c) columns[c].add(values[c]);
  }
  std::array<std::size_t, column::kCount> widths{};
  widths[column::kId] = std::max(names[column::kId].size(), label(widestId).size());
  for (std::size_t c = kFirstFigure; c < column::kCount; ++c) {
    widths[c] = std::max(names[c].size(), columns[c].width() + mark);
  }

  std::string line;
  const auto printRow = [&](const TableRow& row) {
    line.assign(row[column::kId]);
    line.append(widths[column::kId] - row[column::kId].size(), ' ');
    for (std::size_t c = kFirstFigure; c < column::kCount; ++c) {
      line.append(2 + widths[c] - row[c].size(), ' ');
      line += row[c];
    }
    while (line.back() == ' ') line.pop_back();
    line += '\n';
    out.write(line);
  };
  out.write("\nProcesses\n\n");
  printRow(names);
  TableRow row;
  for (const ProcessRun& p : run.processes) {
    const ProcessFigures f = figuresOf(p);
    const auto values = figureRow(f);
    row[column::kId] = label(f.id);
    for (std::size_t c = kFirstFigure; c < column::kCount; ++c) {
      row[c] = cell(values[c], f.ranBeforeArrival && c >= column::kTurnaround, anyMarked);
    }
    printRow(row);
  }
}

void averages(Output& out, const Figures& figures) {
  if (figures.finished == 0) {
    out.write("\nAverages: no process finished\n");
    return;
  }
  out.print("\nAverages over the {} finished {}\n\n", figures.finished,
            figures.finished == 1 ? "process" : "processes");
  std::size_t sumWidth = 0;
  for (std::size_t c = column::kTurnaround; c < column::kCount; ++c) {
    sumWidth = std::max(sumWidth, digits(figures.average(c).sum));
  }
  for (std::size_t c = column::kTurnaround; c < column::kCount; ++c) {
    const Average& average = figures.average(c);
    out.print("  {:<10}  {:>{}} / {} = {:.2f}\n", kColumns[c].heading, average.sum, sumWidth,
              average.count, *average.value());
  }
}

void notes(Output& out, const RunSummary& run, const Figures& figures) {
  std::vector<std::string> lines;
  if (!figures.ranBeforeArrival.empty()) {
    lines.push_back(
        fmt::format("* {} ran before arriving. The program has no idle ticks: when no process\n"
                    "  has arrived, it runs the one that arrives first anyway. Figures measured\n"
                    "  from the arrival can then be negative; they are shown as they are.",
                    idList(figures.ranBeforeArrival)));
  }
  if (!run.complete()) {
    std::vector<int> unfinished;
    for (const ProcessRun& p : run.processes) {
      if (p.completion < 0) unfinished.push_back(p.id);
    }
    // The same words as the command's warning, as a sentence.
    std::string text = stopsEarly(run) + ".";
    text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    if (!unfinished.empty()) {
      text += fmt::format(
          "\n  Unfinished: {}.\n  They have no completion, turnaround or waiting time, and the\n"
          "  averages leave them out.",
          idList(unfinished));
    }
    lines.push_back(text);
  }
  if (run.policy == Policy::kUnknown) {
    lines.emplace_back(
        "The trace does not say its policy (it starts at the listing), so only its\n"
        "  bookkeeping is checked, not whether each tick follows SJF or SRTF.");
  }
  if (lines.empty()) return;
  out.write("\nNotes\n\n");
  for (const std::string& line : lines) out.print("{}\n", line);
}

}  // namespace

void renderTextBrief(Output& out, std::string_view name, const RunSummary& run,
                     const TextOptions& options) {
  const auto width = static_cast<std::size_t>(std::max(options.width, 1));
  out.print("{}: {}\n", name, runTitle(run));
  ganttChart(out, run, width);
  if (options.timeline) timeline(out, run, width);
  if (options.explain) events(out, run, width);
}

void renderComparisonText(Output& out, const Comparison& comparison) {
  const auto average = [](const std::optional<double>& v) {
    return v ? fmt::format("{:.2f}", *v) : std::string("-");
  };
  const auto number = [](std::int64_t v) { return fmt::format("{}", v); };
  // A row per figure, a column per run.
  std::vector<std::pair<std::string_view, std::vector<std::string>>> rows(
      kComparisonColumns.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].first = kComparisonColumns[i].heading;
  // The text names each run's rules on a row of its own, under its policy.
  std::vector<std::string> rules;
  for (const ComparisonRow& r : comparison.rows) {
    RunSummary named;
    named.policy = r.policy;
    named.settings = r.settings;
    const std::string policy =
        r.policy == Policy::kUnknown ? std::string() : policyTitle(named, Naming::kShort);
    // In the order of kComparisonColumns.
    const std::array<std::string, kComparisonColumns.size()> cells = {
        r.name,
        policy.empty() ? std::string("unknown") : policy,
        number(r.processes),
        number(r.ticks),
        average(r.turnaround),
        average(r.waiting),
        average(r.response),
        number(r.contextSwitches),
        number(r.preemptions),
        number(r.ranBeforeArrival),
        number(r.workload)};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].second.push_back(cells[i]);
    const std::string namedRules = comparisonSettings(r)[0];
    rules.push_back(namedRules.empty() ? std::string("-") : namedRules);
  }
  rows.insert(rows.begin() + 2, {"rules", std::move(rules)});
  // Under the same workload, each process's completion in every run, as a
  // textbook sets the policies side by side.
  std::vector<std::pair<std::string, std::vector<std::string>>> completions;
  for (std::size_t p = 0; p < comparison.ids.size(); ++p) {
    std::vector<std::string> cells;
    for (const ComparisonRow& r : comparison.rows) {
      cells.push_back(r.completions[p] < 0 ? std::string("-") : number(r.completions[p]));
    }
    completions.emplace_back(label(comparison.ids[p]), std::move(cells));
  }
  std::size_t nameWidth = 0;
  std::vector<std::size_t> widths(comparison.rows.size(), 0);
  const auto measure = [&](std::string_view name, const std::vector<std::string>& cells) {
    nameWidth = std::max(nameWidth, name.size());
    for (std::size_t c = 0; c < widths.size(); ++c)
      widths[c] = std::max(widths[c], cells[c].size());
  };
  for (const auto& [name, cells] : rows) measure(name, cells);
  for (const auto& [name, cells] : completions) measure(name, cells);
  const auto line = [&](std::string_view name, const std::vector<std::string>& cells) {
    std::string text(name);
    text.resize(nameWidth, ' ');
    for (std::size_t c = 0; c < cells.size(); ++c) {
      text.append(2 + widths[c] - cells[c].size(), ' ');
      text += cells[c];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    text += '\n';
    out.write(text);
  };
  out.write("\nComparison\n\n");
  for (const auto& [name, cells] : rows) line(name, cells);
  if (comparison.sameWorkload) {
    out.print("\nThe runs have the same workload: the same {}, listed alike.\n",
              counted(comparison.rows.front().processes, "process", "processes"));
    out.write("\nCompletion of each process\n\n");
    for (const auto& [name, cells] : completions) line(name, cells);
  } else {
    out.write(
        "\nThe runs have different workloads: those with the same workload number list the\n"
        "same processes.\n");
  }
}

void renderText(Output& out, const RunSummary& run, const Figures& figures,
                const TextOptions& options) {
  const auto width = static_cast<std::size_t>(std::max(options.width, 1));
  out.print("{}\n", runTitle(run));
  ganttChart(out, run, width);
  if (options.timeline) timeline(out, run, width);
  if (options.explain) events(out, run, width);
  table(out, run, figures);
  averages(out, figures);
  out.print("\nContext switches: {}   Preemptions: {}\n", figures.contextSwitches,
            figures.preemptions);
  if (run.rules == Rules::kTextbook && run.ticks > 0) {
    const std::int64_t busy = run.ticks - run.idleTicks;
    out.print("Idle ticks: {}   CPU utilisation: {:.2f}% ({} of {} busy)\n", run.idleTicks,
              100.0 * static_cast<double>(busy) / static_cast<double>(run.ticks), busy,
              counted(run.ticks, "tick", "ticks"));
  }
  notes(out, run, figures);
  out.write("\nDefinitions (ticks are numbered from 0)\n\n");
  out.write(reportDefinitions(run.idleTicks > 0));
}

}  // namespace report
