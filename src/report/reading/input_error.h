#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "input_text.h"

namespace report {

// An input that is not what its reader takes: a trace that is not what the
// simulator writes, or a learner's answers that do not fit the run. `line` is
// the 1-based input line the problem is on, or 0 when it concerns the input
// as a whole.
class InputError : public std::runtime_error {
 public:
  InputError(std::int64_t line, const std::string& message)
      : std::runtime_error(message), line_(line) {}
  std::int64_t line() const { return line_; }

 private:
  std::int64_t line_;
};

// A line that breaks the trace's form, told without its number: the parts of
// the reader judge lines, and the reader, which counts them, makes it an
// InputError.
// `back` counts the lines between the one at fault and the one being read:
// a tick is judged by its ready queue, but its "Running Process" line is named.
class LineError : public std::runtime_error {
 public:
  explicit LineError(const std::string& message, int back = 0)
      : std::runtime_error(message), back_(back) {}
  int back() const { return back_; }

 private:
  int back_;
};

// Shared with the other readers: quoting a piece of the input, the CR-only
// refusal. Used by the sources that include this header, not by the header.
using input_text::kCrOnly;  // NOLINT(misc-unused-using-decls)
using input_text::quoted;   // NOLINT(misc-unused-using-decls)

}  // namespace report
