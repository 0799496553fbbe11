// Feeds arbitrary bytes to the trace reader, in two pieces split where the
// input says, and renders every format of whatever it accepts. Only a
// InputError may come out of a bad trace. The run is read with its
// dispatches, and explained, and compared with itself.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "metrics.h"
#include "render.h"
#include "trace_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = size > 0 ? data[0] % (size + 1) : 0;
  report::RunSummary run;
  try {
    report::TraceReader reader(true);
    reader.feed(bytes.substr(0, split));
    reader.feed(bytes.substr(split));
    run = reader.finish();
  } catch (const report::InputError&) {
    return 0;
  }
  const report::Figures figures = report::computeFigures(run);
  report::Output out;
  report::renderText(out, run, figures, {20 + static_cast<int>(split % 100), true, true});
  report::renderCsv(out, run);
  report::renderJson(out, run, figures, true);
  report::renderSvg(out, run, figures);
  std::vector<report::NamedRun> runs(2, report::NamedRun{"a,\"b\"<c>", run, figures});
  const report::Comparison comparison = report::compareRuns(runs);
  report::renderComparisonText(out, comparison);
  report::renderComparisonCsv(out, comparison);
  report::renderJsonRuns(out, runs, comparison, true);
  report::renderSvgRuns(out, runs);
  return 0;
}
