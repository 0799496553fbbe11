#pragma once

#include <optional>
#include <string_view>

#include "input_error.h"
#include "line_splitter.h"
#include "named_input.h"
#include "opening_reader.h"
#include "run_reader.h"
#include "run_summary.h"
#include "tick_observer.h"

namespace report {

// Reads a run's standard output piece by piece, checking every line as it
// comes, and keeps only what the report needs. Pieces may split lines
// anywhere; the result does not depend on where. The lines go to the opening
// (prompts or heading) until the listing starts, then to the run.
class TraceReader {
 public:
  // With `explain`, the run keeps what decided each dispatch. With `ticks`,
  // every tick is handed to it as it is read.
  explicit TraceReader(bool explain = false, TickObserver* ticks = nullptr)
      : explain_(explain), ticks_(ticks) {}

  // Throws InputError at the first line that breaks the trace's form, and
  // SpillError when the run's segments cannot be kept.
  void feed(std::string_view bytes);

  // Ends the input: checks what is left and returns the run. A trace that
  // stops early is returned as far as it goes (see RunSummary::complete).
  RunSummary finish();

 private:
  LineSplitter lines_;
  OpeningReader opening_;
  std::optional<RunReader> run_;  // from the listing's first line on
  bool explain_;
  TickObserver* ticks_;
  bool finished_ = false;
};

// Reads the whole trace `input`. Throws InputError for a malformed trace,
// UnreadableInput when the input cannot be read, SpillError when the run's
// segments cannot be kept.
RunSummary readTrace(NamedInput& input, bool explain = false, TickObserver* ticks = nullptr);

}  // namespace report
