/*
 * Opens an input by path, or uses standard input for "-", and passes it in pieces to a callback.
 * Open and read failures become UnreadableInput, whose message names the input and the system's
 * reason.
 */
#include "named_input.h"

#include <fmt/core.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace report {

std::string inputName(const std::string& path) { return path == "-" ? "standard input" : path; }

NamedInput::NamedInput(const std::string& path)
    : name_(inputName(path)), file_(nullptr, std::fclose) {
  if (path == "-") return;
  file_.reset(std::fopen(path.c_str(), "rb"));
  if (!file_) throw UnreadableInput(fmt::format("cannot open {}: {}", name_, std::strerror(errno)));
}

void NamedInput::read(std::size_t piece, const std::function<void(std::string_view)>& feed) {
  std::FILE* const in = file_ ? file_.get() : stdin;
  std::vector<char> buffer(piece);
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
    const int error = errno;  // before `feed` may change it
    if (got > 0) feed(std::string_view(buffer.data(), got));
    // A short read means end of file or an error. ferror is tested first, so a failed read is
    // never taken for the end; when a short read is neither, the loop reads again.
    if (got < buffer.size()) {
      if (std::ferror(in) != 0) {
        throw UnreadableInput(fmt::format("cannot read {}: {}", name_, std::strerror(error)));
      }
      if (std::feof(in) != 0) return;
    }
  }
}

}  // namespace report
