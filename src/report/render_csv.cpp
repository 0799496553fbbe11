#include <string>

#include "render.h"

namespace report {

namespace {

// A figure and the comma after it; only the comma when it is unknown.
void addField(std::string& line, const std::optional<std::int64_t>& value) {
  if (value) line += std::to_string(*value);
  line += ',';
}

}  // namespace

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
    line.back() = '\n';
    out.write(line);
  }
}

}  // namespace report
