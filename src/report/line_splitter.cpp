/*
 * Throws TraceError for an unbroken line, numbered one past the whole lines counted.
 */
#include "line_splitter.h"

#include <fmt/core.h>

#include "trace_error.h"

namespace report {

void LineSplitter::tooLong() const {
  throw TraceError(lines_ + 1,
                   fmt::format("line is too long ({} bytes and no line break)", carry_.size()));
}

}  // namespace report
