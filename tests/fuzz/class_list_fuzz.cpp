// Feeds arbitrary bytes to the class list's reader. Only a ClassListError may
// come out of a list it cannot use; a list it reads has at least one name,
// and every label is made of the name, not empty, not starting or ending
// with a dash, and unlike every other label in any case.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "class_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto learners = classroom::readClassList(text);
    if (learners.empty()) std::abort();
    std::set<std::string> labels;
    for (const classroom::Learner& l : learners) {
      if (l.label.empty() || l.label.front() == '-' || l.label.back() == '-') std::abort();
      if (l.label != classroom::labelOf(l.name)) std::abort();
      if (l.label.find_first_of("/\\.:\"' \t") != std::string::npos) std::abort();
      if (!labels.insert(classroom::folded(l.label)).second) std::abort();
    }
  } catch (const classroom::ClassListError& e) {
    if (e.line() < 0) std::abort();
  }
  return 0;
}
