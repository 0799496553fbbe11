// Feeds arbitrary bytes to the answers reader and checks whatever it accepts
// against two small runs, one of them with an idle stretch, so that a `gantt`
// row's chart is read and compared too: the chart's reader has no target of
// its own. Only an InputError may come out of bad answers, and the input read
// whole or in pieces (of a size its first byte picks) gives the same answers
// or the same refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "answers.h"
#include "check.h"
#include "render.h"
#include "trace_reader.h"

namespace {

report::RunSummary runOf(const char* trace) {
  report::TraceReader reader;
  reader.feed(trace);
  return reader.finish();
}

// P2 0-1, P1 1-3; and P2 0-1, idle 1-2, P1 2-4.
const report::RunSummary& smallRun(bool idle) {
  static const report::RunSummary busy = runOf(
      "Policy: SRTF (shortest remaining time first), textbook rules\n"
      "Given processes with their id\n1 2 1\n\n0 1 2\n\n\n"
      "Running Process:2\n\n\nRunning Process:1\n\n\nRunning Process:1\n\n\n");
  static const report::RunSummary idling = runOf(
      "Policy: SRTF (shortest remaining time first), textbook rules\n"
      "Given processes with their id\n2 2 1\n\n0 1 2\n\n\n"
      "Running Process:2\n\n\nIdle\n\n\nRunning Process:1\n\n\n"
      "Running Process:1\n\n\n");
  return idle ? idling : busy;
}

// The checked answers as text and JSON, or the refusal with its line.
std::string outcome(std::string_view text, std::size_t piece, bool idle) {
  const report::RunSummary& run = smallRun(idle);
  try {
    report::AnswersReader reader(run);
    for (std::size_t at = 0; at < text.size(); at += piece) reader.feed(text.substr(at, piece));
    const report::CheckResult result = report::checkAnswers(reader.finish(), run);
    report::Output out;
    report::renderCheckText(out, result, run);
    report::renderCheckJson(out, result);
    return "checked " + std::to_string(result.right) + " " + std::to_string(result.wrong) + " " +
           std::to_string(result.unanswered) + " " + result.gantt.message;
  } catch (const report::InputError& e) {
    return std::to_string(e.line()) + ": " + e.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
  for (const bool idle : {false, true}) {
    if (outcome(text, size + 1, idle) != outcome(text, piece, idle)) std::abort();
  }
  return 0;
}
