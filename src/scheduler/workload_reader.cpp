#include "workload_reader.h"

#include <fmt/core.h>

#include <cctype>
#include <climits>
#include <utility>
#include <vector>

#include "stream_error.h"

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

// A piece of the input as a message quotes it: long ones are cut.
std::string shown(std::string_view text) {
  constexpr std::size_t kLongest = 24;
  return text.size() <= kLongest ? std::string(text)
                                 : std::string(text.substr(0, kLongest)) + "...";
}

// The value of `field`, a decimal whole number from `low` to `high`; `what`
// names it in the fault.
int wholeNumber(std::string_view field, std::string_view what, int low, int high) {
  if (field.empty()) throw Fault{fmt::format("{} is missing", what)};
  const bool negative = field.front() == '-';
  const std::string_view digits = field.substr(negative ? 1 : 0);
  if (digits.empty()) throw Fault{fmt::format("{} is not a whole number: {}", what, shown(field))};
  long long value = 0;
  for (const char c : digits) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
      throw Fault{fmt::format("{} is not a whole number: {}", what, shown(field))};
    }
    // Once past every limit the value stops growing; later digits are only checked.
    if (value <= INT_MAX) value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < low)
    throw Fault{fmt::format("{} must be at least {}, found {}", what, low, shown(field))};
  if (value > high)
    throw Fault{fmt::format("{} must be at most {}, found {}", what, high, shown(field))};
  return static_cast<int>(value);
}

// The processes read so far, held to the limits of a whole workload.
class Jobs {
 public:
  void add(std::string_view arrival, std::string_view burst) {
    const Job job{wholeNumber(arrival, "arrival", 0, kMaxArrival),
                  wholeNumber(burst, "burst", 1, kMaxBurst)};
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

// Reads a workload file line by line.
class FileReader {
 public:
  explicit FileReader(std::string name) : name_(std::move(name)) {}

  void line(std::string_view text) {
    // A spreadsheet may start its file with a byte order mark; it is no field.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (++line_ == 1 && text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      text.remove_prefix(kByteOrderMark.size());
    }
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

  // The header's columns: where arrival and burst stand, and how many there are.
  void readHeader() {
    arrival_ = burst_ = kNone;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      std::string name(fields_[i]);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::size_t* const column = name == "arrival" ? &arrival_
                                  : name == "burst" ? &burst_
                                                    : nullptr;
      if (column == nullptr) continue;
      if (*column != kNone) throw Fault{fmt::format("the header names {} twice", name)};
      *column = i;
    }
    if (arrival_ == kNone) throw Fault{"the header names no arrival column"};
    if (burst_ == kNone) throw Fault{"the header names no burst column"};
    columns_ = fields_.size();
  }

  void read(std::string_view text) {
    if (text.size() > kMaxLineLength) {
      throw Fault{fmt::format("line longer than {} characters", kMaxLineLength)};
    }
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    text = trim(text.substr(0, text.find('#')));
    if (text.empty()) return;
    split(text);
    const bool first = !seenContent_;
    seenContent_ = true;
    if (first && !fields_[0].empty() &&
        std::isalpha(static_cast<unsigned char>(fields_[0].front())) != 0) {
      readHeader();
      return;
    }
    if (fields_.size() != columns_) {
      throw Fault{columns_ == 2 && arrival_ == 0
                      ? fmt::format("expected arrival and burst, found {} field{}", fields_.size(),
                                    fields_.size() == 1 ? "" : "s")
                      : fmt::format("expected {} fields as the header names, found {}", columns_,
                                    fields_.size())};
    }
    jobs_.add(fields_[arrival_], fields_[burst_]);
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::string name_;
  std::size_t line_ = 0;
  bool seenContent_ = false;
  // Without a header: two columns, arrival then burst.
  std::size_t columns_ = 2;
  std::size_t arrival_ = 0;
  std::size_t burst_ = 1;
  std::vector<std::string_view> fields_;
  Jobs jobs_;
};

}  // namespace

Workload readWorkloadFile(std::FILE* in, const std::string& name) {
  FileReader reader(name);
  std::string line;
  int c = 0;
  while ((c = std::getc(in)) != EOF) {
    if (c == '\n') {
      reader.line(line);
      line.clear();
    } else if (line.size() <= kMaxLineLength) {
      // One character past the limit is kept, so that the line is known to be
      // too long; memory stays bounded however long it is.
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
        jobs.add("0", item);
      } else {
        jobs.add(trim(item.substr(0, colon)), trim(item.substr(colon + 1)));
      }
    } catch (const Fault& fault) {
      const std::string where = fmt::format("{} item {}", option, index + 1);
      throw WorkloadError(item.empty()
                              ? fmt::format("{}: {}", where, fault.message)
                              : fmt::format("{} ({}): {}", where, shown(item), fault.message));
    }
    if (comma == std::string_view::npos) return jobs.take();
    start = comma + 1;
  }
}
