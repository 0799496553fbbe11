#include "workload_reader.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <utility>
#include <vector>

#include "input_text.h"
#include "stream_error.h"

using input_text::quoted;
using namespace workload_limits;

namespace {

// What is wrong with a field or a process; the caller says where.
struct Fault {
  std::string message;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The value of `field`, a decimal whole number from `low` to `high`; `what`
// names it in the fault.
int wholeNumber(std::string_view field, std::string_view what, int low, int high) {
  if (field.empty()) throw Fault{fmt::format("{} is missing", what)};
  const bool negative = field.front() == '-';
  const std::string_view digits = field.substr(negative ? 1 : 0);
  if (digits.empty()) throw Fault{fmt::format("{} is not a whole number: {}", what, quoted(field))};
  long long value = 0;
  for (const char c : digits) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
      throw Fault{fmt::format("{} is not a whole number: {}", what, quoted(field))};
    }
    // Once past every limit the value stops growing; later digits are only checked.
    if (value <= INT_MAX) value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < low)
    throw Fault{fmt::format("{} must be at least {}, found {}", what, low, quoted(field))};
  if (value > high)
    throw Fault{fmt::format("{} must be at most {}, found {}", what, high, quoted(field))};
  return static_cast<int>(value);
}

// The processes read so far, held to the limits of a whole workload.
class Jobs {
 public:
  // `priority` is null for a process given without one.
  void add(std::string_view arrival, std::string_view burst, const std::string_view* priority) {
    const Job job{
        wholeNumber(arrival, "arrival", 0, kMaxArrival), wholeNumber(burst, "burst", 1, kMaxBurst),
        priority == nullptr ? kNoPriority : wholeNumber(*priority, "priority", 0, kMaxPriority)};
    if (!jobs_.empty() && hasPriorities(jobs_) != (priority != nullptr)) {
      throw Fault{priority == nullptr
                      ? "no priority, where the first process has one: every process has one, "
                        "or none has"
                      : "a priority, where the first process has none: every process has one, "
                        "or none has"};
    }
    if (jobs_.size() == static_cast<std::size_t>(kMaxProcesses)) {
      throw Fault{fmt::format("more than {} processes", kMaxProcesses)};
    }
    ticks_ += job.burst;
    if (ticks_ > INT_MAX) {
      throw Fault{fmt::format("the bursts add up to more than {} ticks", INT_MAX)};
    }
    jobs_.push_back(job);
  }

  bool empty() const { return jobs_.empty(); }
  Workload take() { return std::move(jobs_); }

 private:
  Workload jobs_;
  long long ticks_ = 0;
};

// The columns the reader takes from each line.
enum Column : std::size_t { kArrival, kBurst, kPriority, kColumns };

// What a header may call each column: its own name, which messages use, then
// the words a spreadsheet gives it; in lower case, one space between words. A
// column the reader comes to take later gets its names here in the same way.
constexpr std::array<std::array<std::string_view, 2>, kColumns> kColumnNames = {{
    {"arrival", "arrival time"},
    {"burst", "burst time"},
    {"priority", "priority"},
}};

// The columns a header must name; the others may be left out.
constexpr std::size_t kNeededColumns = kPriority;

// A header's name as kColumnNames holds it: in lower case, its words
// separated by one space.
std::string nameKey(std::string_view name) {
  std::string key;
  for (const char c : trim(name)) {
    if (isBlank(c)) {
      if (key.back() != ' ') key += ' ';
    } else {
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return key;
}

// Reads a workload file line by line.
class FileReader {
 public:
  explicit FileReader(std::string name) : name_(std::move(name)) {}

  // Takes the next line without its LF; a longer line than any that can be
  // read may come cut, as long as what is left is still too long.
  void line(std::string_view text) {
    // A spreadsheet may start its file with a byte order mark; it is no field.
    if (++line_ == 1 &&
        text.substr(0, input_text::kByteOrderMark.size()) == input_text::kByteOrderMark) {
      text.remove_prefix(input_text::kByteOrderMark.size());
    }
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    try {
      read(text);
    } catch (const Fault& fault) {
      throw WorkloadError(fmt::format("{}:{}: {}", name_, line_, fault.message));
    }
  }

  Workload finish() {
    if (jobs_.empty()) throw WorkloadError(fmt::format("{}: no processes", name_));
    return jobs_.take();
  }

 private:
  // Splits `text` into `fields_`: they are separated by blanks, or by one
  // comma with blanks around it, so two commas in a row leave an empty field.
  void split(std::string_view text) {
    fields_.clear();
    std::size_t at = 0;
    for (;;) {
      const std::size_t start = at;
      while (at < text.size() && !isBlank(text[at]) && text[at] != ',') ++at;
      fields_.push_back(text.substr(start, at - start));
      while (at < text.size() && isBlank(text[at])) ++at;
      if (at == text.size()) return;
      if (text[at] == ',') {
        ++at;
        while (at < text.size() && isBlank(text[at])) ++at;
      }
    }
  }

  // The header's columns: where each one the reader takes stands, and how
  // many there are. `fields_` holds the line split as a row is.
  void readHeader(std::string_view text) {
    if (text.find(',') != std::string_view::npos) {
      // Names separated by commas may have blanks inside.
      fields_.clear();
      for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        fields_.push_back(trim(text.substr(start, comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
    }
    at_.fill(kNone);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const std::string key = nameKey(fields_[i]);
      for (std::size_t column = 0; column < kColumns; ++column) {
        const auto& names = kColumnNames[column];
        if (std::find(names.begin(), names.end(), key) == names.end()) continue;
        if (at_[column] != kNone) {
          throw Fault{fmt::format("the header names {} twice", names.front())};
        }
        at_[column] = i;
      }
    }
    for (std::size_t column = 0; column < kNeededColumns; ++column) {
      if (at_[column] == kNone) {
        const auto& names = kColumnNames[column];
        throw Fault{
            fmt::format("the header names no {} column: expected one named \"{}\" or \"{}\"",
                        names[0], names[0], names[1])};
      }
    }
    columns_ = fields_.size();
  }

  void read(std::string_view text) {
    // A carriage return is taken only as the first half of a CR LF line end.
    // Anywhere else the lines most likely end in CR alone, which would run
    // them into one, or hide them all in a comment. It is looked for as far
    // as a line can be read and one character more: a cut line has that much.
    if (text.substr(0, kMaxLineLength + 1).find('\r') != std::string_view::npos) {
      throw Fault{input_text::kCrOnly};
    }
    if (text.size() > kMaxLineLength) {
      throw Fault{fmt::format("line longer than {} characters", kMaxLineLength)};
    }
    text = trim(text.substr(0, text.find('#')));
    if (text.empty()) return;
    split(text);
    const bool first = !seenContent_;
    seenContent_ = true;
    if (first && !fields_[0].empty() &&
        std::isalpha(static_cast<unsigned char>(fields_[0].front())) != 0) {
      readHeader(text);
      headed_ = true;
      return;
    }
    if (!headed_ && jobs_.empty() && fields_.size() == 3) {
      // Without a header, the first process decides whether a third column,
      // the priority, follows on every line.
      columns_ = 3;
      at_[kPriority] = 2;
    }
    if (fields_.size() != columns_) {
      throw Fault{!headed_ ? fmt::format("expected {}, found {} field{}",
                                         columns_ == 2 ? "arrival and burst"
                                                       : "arrival, burst and priority",
                                         fields_.size(), fields_.size() == 1 ? "" : "s")
                           : fmt::format("expected {} fields as the header names, found {}",
                                         columns_, fields_.size())};
    }
    const std::string_view* priority = at_[kPriority] == kNone ? nullptr : &fields_[at_[kPriority]];
    jobs_.add(fields_[at_[kArrival]], fields_[at_[kBurst]], priority);
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::string name_;
  std::size_t line_ = 0;
  bool seenContent_ = false;
  bool headed_ = false;
  // Without a header: two columns, arrival then burst, or three with the
  // priority last.
  std::size_t columns_ = 2;
  std::array<std::size_t, kColumns> at_ = {0, 1, kNone};
  std::vector<std::string_view> fields_;
  Jobs jobs_;
};

}  // namespace

Workload readWorkloadFile(std::FILE* in, const std::string& name) {
  // A line is kept up to the longest that can be read, its byte order mark and
  // CR included, and one byte more, so that a longer one is known to be too
  // long: memory stays bounded however long it is.
  constexpr std::size_t kKept = input_text::kByteOrderMark.size() + kMaxLineLength + 2;
  FileReader reader(name);
  std::string line;
  int c = 0;
  while ((c = std::getc(in)) != EOF) {
    if (c == '\n') {
      reader.line(line);
      line.clear();
    } else if (line.size() < kKept) {
      line.push_back(static_cast<char>(c));
    }
  }
  requireReadable(in);
  if (!line.empty()) reader.line(line);
  return reader.finish();
}

Workload readWorkloadText(std::string_view text, const std::string& name) {
  FileReader reader(name);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    reader.line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return reader.finish();
}

Workload readProcessList(std::string_view list, const std::string& option) {
  if (trim(list).empty()) throw WorkloadError(fmt::format("{}: no processes", option));
  Jobs jobs;
  std::size_t index = 0;
  for (std::size_t start = 0;; ++index) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item = trim(list.substr(start, comma - start));
    try {
      if (item.empty()) throw Fault{"empty item"};
      const std::size_t colon = item.find(':');
      if (colon == std::string_view::npos) {
        jobs.add("0", item, nullptr);
      } else {
        const std::size_t second = item.find(':', colon + 1);
        const std::string_view burst = trim(item.substr(colon + 1, second - colon - 1));
        const std::string_view priority =
            second == std::string_view::npos ? "" : trim(item.substr(second + 1));
        jobs.add(trim(item.substr(0, colon)), burst,
                 second == std::string_view::npos ? nullptr : &priority);
      }
    } catch (const Fault& fault) {
      const std::string where = fmt::format("{} item {}", option, index + 1);
      throw WorkloadError(item.empty()
                              ? fmt::format("{}: {}", where, fault.message)
                              : fmt::format("{} ({}): {}", where, quoted(item), fault.message));
    }
    if (comma == std::string_view::npos) return jobs.take();
    start = comma + 1;
  }
}
