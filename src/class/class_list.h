#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace classroom {

// What a class list may hold: names of a line each, far past any class.
namespace class_list_limits {
inline constexpr std::size_t kLongestLine = 200;  // bytes, without the line end
inline constexpr std::size_t kMostNames = 1000;   // as many as a set's variants
}  // namespace class_list_limits

// A learner on the class list: the name as written (trimmed), the label
// made of it for file names, and its line.
struct Learner {
  std::string name;
  std::string label;
  std::int64_t line = 0;
};

// A class list that cannot be used: `line` is the 1-based line at fault, or 0
// when it concerns the list as a whole.
class ClassListError : public std::runtime_error {
 public:
  ClassListError(std::int64_t line, const std::string& message)
      : std::runtime_error(message), line_(line) {}
  std::int64_t line() const { return line_; }

 private:
  std::int64_t line_;
};

// The label a name gives, safe as a file's name on every system: ASCII letters
// and digits and the characters past ASCII kept; any other run of characters
// (spaces, dashes, dots, slashes, quotes) one `-`, none at either end. "Zoë
// O'Brien" gives "Zoë-O-Brien". Empty when nothing is left.
std::string labelOf(std::string_view name);

// A label as file names compare on a system that ignores case: ASCII
// letters in lower case.
std::string folded(std::string_view label);

// Reads a class list: one name a line, in UTF-8. Blank lines and everything
// from a `#` to the end of its line are skipped; so is a byte order mark
// before the first line. Lines end in LF or CR LF. Throws ClassListError at
// the first fault: a line past kLongestLine, a CR that ends no line, a
// control character or bytes that are not UTF-8, a name that leaves no label,
// a label that another name has already given (letters compared without
// regard to ASCII case, as some file systems compare names), more than
// kMostNames names, or none.
std::vector<Learner> readClassList(std::string_view text);

}  // namespace classroom
