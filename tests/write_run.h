#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "capture_output.h"
#include "process_queue.h"
#include "test_list.h"
#include "tick_loop.h"
#include "trace_format.h"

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
// order): the `opening` lines, then the listing, ordering and ticks written by
// the simulator's own code.
inline std::string traceOf(const std::vector<Values>& records,
                           std::vector<std::string_view> opening = promptLines(true)) {
  opening.push_back(trace::kListingHeaderLine);
  std::string out = joinLines(opening);
  int ticks = 0;
  for (const auto& [arrival, burst, id] : records) ticks += burst;
  TestList list(records);
  out += captureStdout([&] {
    display();
    std::puts(trace::kListingEnd);
    sort();
    readyRT(ticks);
  });
  return out;
}
