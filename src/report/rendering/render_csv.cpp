/*
 * Writes a run or a comparison as CSV, with headers made from the shared column words. A run with
 * priorities gets a priority field after burst. A comparison that asks for settings gets the
 * policy settings after the policy. Unknown figures become empty fields, and averages carry two
 * decimals.
 */
#include <fmt/core.h>

#include <array>
#include <string>
#include <string_view>

#include "render.h"
#include "run_wording.h"

namespace report {

namespace {

// A figure and the comma after it; only the comma when it is unknown.
void addField(std::string& line, const std::optional<std::int64_t>& value) {
  if (value) line += std::to_string(*value);
  line += ',';
}

// A field quoted when it holds a comma, a quote or a line break.
std::string field(std::string_view text) {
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
  std::string header;
  for (const ColumnWords& c : kComparisonColumns) {
    if (!header.empty()) header += ',';
    header += c.key;
    // The settings keys go straight after the policy key, the same place each row puts its
    // settings.
    if (c.key == "policy" && comparison.settings) {
      for (const std::string_view key : kComparisonSettings) header += fmt::format(",{}", key);
    }
  }
  out.print("{}\n", header);
  // In the order of kComparisonColumns.
  static_assert(kComparisonColumns.size() == 11);
  for (const ComparisonRow& r : comparison.rows) {
    std::string settings;
    if (comparison.settings) {
      for (const std::string& s : comparisonSettings(r)) settings += fmt::format(",{}", s);
    }
    // settings already holds its leading commas, so it joins the policy field with no separator;
    // with settings off it is empty.
    out.print("{},{}{},{},{},{},{},{},{},{},{},{}\n", field(r.name), policyName(r.policy), settings,
              r.processes, r.ticks, average(r.turnaround), average(r.waiting), average(r.response),
              r.contextSwitches, r.preemptions, r.ranBeforeArrival, r.workload);
  }
}

void renderCsv(Output& out, const RunSummary& run) {
  out.write(csvHeader(run.priorities));
  std::string line;
  for (const ProcessRun& p : run.processes) {
    line.clear();
    std::size_t c = 0;
    for (const auto& value : figureRow(figuresOf(p))) {
      addField(line, value);
      // c++ tests the index before it steps, so the priority goes right after the burst field.
      if (c++ == column::kBurst && run.priorities) addField(line, p.priority);
    }
    // The trailing comma of the last field becomes the line break.
    line.back() = '\n';
    out.write(line);
  }
}

}  // namespace report
