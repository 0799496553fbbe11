/*
 * Feeds bytes through the line splitter and passes each whole line to the opening reader until it
 * returns true. From then on a RunReader, built from the policy, rules and settings the opening
 * found, reads every line. Line errors become InputError with a line number, and finish, which may
 * run only once, judges the last line when no line break ends it.
 */
#include "trace_reader.h"

#include <fmt/core.h>

#include <string>

namespace report {

void TraceReader::feed(std::string_view bytes) {
  // Lines before the listing are few; the run's are the many.
  constexpr std::size_t kOpeningLine = 1 << 16;
  const auto line = [this](std::string_view text) {
    if (run_) {
      run_->line(text);
    } else if (opening_.line(text)) {
      // Built once, on the line for which the opening returns true; every later line goes to the
      // run.
      run_.emplace(opening_.policy(), opening_.rules(), explain_, opening_.settings(), ticks_);
    }
  };
  const auto longest = [this] { return run_ ? run_->longestLine() : kOpeningLine; };
  try {
    lines_.feed(bytes, line, longest);
  } catch (const LineError& e) {
    throw InputError(lines_.lines() - e.back(), e.what());
  }
}

RunSummary TraceReader::finish() {
  if (finished_) throw std::logic_error("TraceReader::finish called twice");
  finished_ = true;
  try {
    if (lines_.crOnly()) throw InputError(1, kCrOnly);
    if (run_) return run_->finish(lines_.rest());
    if (lines_.empty()) throw InputError(0, "the input is empty: there is no trace to report");
    throw InputError(
        0, fmt::format("no simulation in this trace: {}", opening_.noSimulation(lines_.rest())));
  } catch (const LineError& e) {
    // Only the last line, which no line break ends, is left to judge.
    throw InputError(lines_.lines() + 1 - e.back(), e.what());
  }
}

RunSummary readTrace(NamedInput& input, bool explain, TickObserver* ticks) {
  TraceReader reader(explain, ticks);
  // Reads in pieces of 1 MiB; feed rejoins lines split across pieces, so the piece size does not
  // change the result.
  input.read(std::size_t{1} << 20, [&reader](std::string_view bytes) { reader.feed(bytes); });
  return reader.finish();
}

}  // namespace report
