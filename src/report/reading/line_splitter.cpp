/*
 * Reports a line that outgrew its byte limit as an InputError, numbered after the lines already
 * counted.
 */
#include "line_splitter.h"

#include <fmt/core.h>

#include "input_error.h"

namespace report {

void LineSplitter::tooLong(std::size_t limit) const {
  if (crOnly()) throw InputError(1, kCrOnly);
  throw InputError(lines_ + 1,
                   fmt::format("line is too long: over {} bytes, the most it can hold here, "
                               "with no line break",
                               limit));
}

}  // namespace report
