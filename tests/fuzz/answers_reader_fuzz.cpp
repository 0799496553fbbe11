// Feeds arbitrary bytes to the answers reader and checks whatever it accepts
// against a small run. Only an AnswerError may come out of bad answers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "answers.h"
#include "check.h"
#include "trace_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const report::RunSummary run = [] {
    report::TraceReader reader;
    reader.feed(
        "Policy: SRTF (shortest remaining time first), textbook rules\n"
        "Given processes with their id\n1 2 1\n\n0 1 2\n\n\n"
        "Running Process:2\n\n\nRunning Process:1\n\n\nRunning Process:1\n\n\n");
    return reader.finish();
  }();
  try {
    const report::CheckResult result = report::checkAnswers(
        report::readAnswers(std::string_view(reinterpret_cast<const char*>(data), size), run), run);
    report::Output out;
    report::renderCheckText(out, result, run);
    report::renderCheckJson(out, result);
  } catch (const report::AnswerError&) {
  }
  return 0;
}
