/*
 * Formats into the held text and, with a file, writes that text out, throwing std::system_error
 * with errno when the write or the fflush fails.
 */
#include "output.h"

#include <cerrno>
#include <system_error>

namespace report {

void Output::vprint(fmt::string_view format, fmt::format_args args) {
  text_ += fmt::vformat(format, args);
  spill();
}

void Output::flush() {
  if (file_ == nullptr) return;
  if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size()) {
    throw std::system_error(errno, std::generic_category());
  }
  text_.clear();
  if (std::fflush(file_) != 0) {
    throw std::system_error(errno, std::generic_category());
  }
}

}  // namespace report
