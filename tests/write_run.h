#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "capture_output.h"
#include "run_choice.h"
#include "test_list.h"
#include "tick_loop.h"
#include "trace_format.h"
#include "workload.h"

// Whole lines joined by line breaks, none after the last: a trace written the
// way its reader meets it.
inline std::string joinLines(const std::vector<std::string_view>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

// The lines an interactive run writes before its listing: the prompts and the
// menu, the last line the choice's prompt, followed by SRTF's own prompt when
// that is the choice.
inline std::vector<std::string_view> promptLines(bool srtf) {
  std::vector<std::string_view> lines(std::begin(trace::kPromptLines),
                                      std::end(trace::kPromptLines));
  if (srtf) lines.back() = trace::kSrtfChoiceLine;
  return lines;
}

// The whole output of a run over `records` ((arrival, burst, id) in creation
// order, the ids 1, 2, ...): the `opening` lines (one at least), then what `writeRun` writes
// for their workload under `readyRT`: the listing, the ordering and the ticks.
inline std::string traceOf(const std::vector<Values>& records,
                           const std::vector<std::string_view>& opening = promptLines(true)) {
  Workload jobs;
  for (const auto& [arrival, burst, id] : records) {
    // writeRun numbers the processes by their place in the workload.
    if (id != static_cast<int>(jobs.size()) + 1) {
      throw std::invalid_argument("traceOf: the ids must be 1, 2, ... in order");
    }
    jobs.push_back({arrival, burst});
  }
  // The listing's header starts with the line break that ends the opening.
  return joinLines(opening) + captureStdout([&] { writeRun(jobs, readyRT); });
}

// The whole output of a run started with options: `policy` under `rules` over
// `jobs`, with `settings`, its heading first.
inline std::string chosenRunOf(Policy policy, Rules rules, const Workload& jobs,
                               const PolicySettings& settings = {}) {
  return captureStdout(
      [&] { writeChosenRun(chooseRun(policy, rules, Origin::kOptions), jobs, settings); });
}
