// Feeds arbitrary bytes to the answers reader and checks whatever it accepts
// against a small run. Only an AnswerError may come out of bad answers, and
// the input read whole or in pieces (of a size its first byte picks) gives
// the same answers or the same refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "answers.h"
#include "check.h"
#include "trace_reader.h"

namespace {

const report::RunSummary& smallRun() {
  static const report::RunSummary run = [] {
    report::TraceReader reader;
    reader.feed(
        "Policy: SRTF (shortest remaining time first), textbook rules\n"
        "Given processes with their id\n1 2 1\n\n0 1 2\n\n\n"
        "Running Process:2\n\n\nRunning Process:1\n\n\nRunning Process:1\n\n\n");
    return reader.finish();
  }();
  return run;
}

// The checked answers as text and JSON, or the refusal with its line.
std::string outcome(std::string_view text, std::size_t piece) {
  const report::RunSummary& run = smallRun();
  try {
    report::AnswersReader reader(run);
    for (std::size_t at = 0; at < text.size(); at += piece) reader.feed(text.substr(at, piece));
    const report::CheckResult result = report::checkAnswers(reader.finish(), run);
    report::Output out;
    report::renderCheckText(out, result, run);
    report::renderCheckJson(out, result);
    return "checked " + std::to_string(result.right) + " " + std::to_string(result.wrong) + " " +
           std::to_string(result.unanswered);
  } catch (const report::AnswerError& e) {
    return std::to_string(e.line()) + ": " + e.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
  if (outcome(text, size + 1) != outcome(text, piece)) std::abort();
  return 0;
}
