#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "input_text.h"

namespace report {

// Cuts the input into lines as it comes, in pieces that may split a line
// anywhere. A line is handed on without its line break, LF or CR LF, and the
// first without a byte order mark before it, as the other readers take it.
class LineSplitter {
 public:
  // Calls `onLine(text)` for each line that `bytes` completes, with lines()
  // already counting it. `longest()` bounds a line still waiting for its
  // break: a longer one throws TraceError, so that a broken input cannot fill
  // memory.
  template <class OnLine, class Longest>
  void feed(std::string_view bytes, OnLine&& onLine, Longest&& longest) {
    while (!bytes.empty()) {
      const void* found = std::memchr(bytes.data(), '\n', bytes.size());
      if (found == nullptr) {
        carry_.append(bytes);
        const std::size_t limit = longest();
        if (carry_.size() > limit) tooLong(limit);
        return;
      }
      const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
      ++lines_;
      if (carry_.empty()) {
        onLine(withoutCr(withoutMark(bytes.substr(0, length))));
      } else {
        carry_.append(bytes.substr(0, length));
        onLine(withoutCr(withoutMark(carry_)));
        carry_.clear();
      }
      bytes.remove_prefix(length + 1);
    }
  }

  // Whole lines so far.
  std::int64_t lines() const { return lines_; }
  // The last line when no line break ends it (a trace cut inside a line).
  std::string_view rest() const { return withoutCr(lines_ == 0 ? withoutMark(carry_) : carry_); }
  // Whether the input so far is nothing, or a byte order mark alone.
  bool empty() const { return lines_ == 0 && withoutMark(carry_).empty(); }
  // Whether the input so far has no line feed but a carriage return before
  // its last byte (a CR LF may be cut after its CR): lines ended the old
  // Macintosh way, which the reader does not take.
  bool crOnly() const {
    return lines_ == 0 && carry_.size() > 1 &&
           std::memchr(carry_.data(), '\r', carry_.size() - 1) != nullptr;
  }

 private:
  // Line 1 without the byte order mark a spreadsheet or an editor may put
  // first; other lines as they are.
  std::string_view withoutMark(std::string_view text) const {
    const std::string_view mark = input_text::kByteOrderMark;
    if (lines_ <= 1 && text.substr(0, mark.size()) == mark) text.remove_prefix(mark.size());
    return text;
  }
  static std::string_view withoutCr(std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
  }
  [[noreturn]] void tooLong(std::size_t limit) const;

  std::string carry_;  // a line split across pieces
  std::int64_t lines_ = 0;
};

}  // namespace report
