/*
 * Writes runs as CSV. renderCsv puts the shared header first, then one line per process, built
 * from figuresOf. renderComparisonCsv writes one line per compared run under its own header. An
 * unknown figure becomes an empty field, a name is quoted only when it needs to be, and averages
 * carry two decimals.
 */
#include <fmt/core.h>

#include <string>
#include <string_view>

#include "run_wording.h"

#include "render.h"

namespace report {

namespace {

// A figure and the comma after it; only the comma when it is unknown.
void addField(std::string& line, const std::optional<std::int64_t>& value) {
  if (value) line += std::to_string(*value);
  line += ',';
}

// A field quoted when it holds a comma, a quote or a line break.
std::string field(std::string_view text) {
  // A text with none of these characters goes out as it is; otherwise each quote is doubled and
  // the whole is wrapped in quotes, so a"b,c becomes "a""b,c".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

std::string average(const std::optional<double>& v) {
  return v ? fmt::format("{:.2f}", *v) : std::string();
}

}  // namespace

void renderComparisonCsv(Output& out, const Comparison& comparison) {
  out.write(
      "file,policy,processes,ticks,turnaround,waiting,response,context_switches,preemptions,"
      "ran_before_arrival,workload\n");
  for (const ComparisonRow& r : comparison.rows) {
    out.print("{},{},{},{},{},{},{},{},{},{},{}\n", field(r.name), policyName(r.policy),
              r.processes, r.ticks, average(r.turnaround), average(r.waiting), average(r.response),
              r.contextSwitches, r.preemptions, r.ranBeforeArrival, r.workload);
  }
}

void renderCsv(Output& out, const RunSummary& run) {
  out.write(kCsvHeader);
  std::string line;
  for (const ProcessRun& p : run.processes) {
    const ProcessFigures f = figuresOf(p);
    line.clear();
    for (const auto& value :
         {std::optional<std::int64_t>(f.id), std::optional<std::int64_t>(f.arrival),
          std::optional<std::int64_t>(f.burst), f.firstRun, f.completion, f.turnaround, f.waiting,
          f.response}) {
      addField(line, value);
    }
    // Every field ends with a comma, so the last comma becomes the line break; eight values always
    // go in, so the line is never empty here.
    line.back() = '\n';
    out.write(line);
  }
}

}  // namespace report
