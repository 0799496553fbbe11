#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace report {

// An input that cannot be opened or read. The message names it and says why,
// in the words every command uses: "cannot open run.txt: No such file or
// directory", "cannot read /: Is a directory".
class UnreadableInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How messages name the input at `path`: the path, or "standard input" for -.
std::string inputName(const std::string& path);

// An input named on the command line, a trace or a learner's answers, in a
// file or on standard input (-): every command opens and reads its inputs
// this way, and tells a failure alike.
class NamedInput {
 public:
  // Opens it. Throws UnreadableInput.
  explicit NamedInput(const std::string& path);

  const std::string& name() const { return name_; }

  // Hands `feed` the input in pieces of at most `piece` bytes, up to its end.
  // Throws UnreadableInput when it cannot be read, and what `feed` throws.
  void read(std::size_t piece, const std::function<void(std::string_view)>& feed);

 private:
  std::string name_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;  // none for standard input
};

}  // namespace report
