#include "tick_log.h"

#include <string>

namespace report {

namespace {

// "[start,length]", the length negative for a run read backwards.
void appendPair(std::string& out, std::size_t start, std::size_t length, bool backwards) {
  out += '[';
  out += std::to_string(start);
  out += backwards ? ",-" : ",";
  out += std::to_string(length);
  out += ']';
}

}  // namespace

void TickLog::tick(std::int64_t tick, int /*running*/, const std::vector<std::uint32_t>& queue) {
  // Ticks come in order; once one is left out, so are all after it.
  if (full_ || tick != kept()) {
    full_ = true;
    return;
  }
  for (const std::uint32_t index : queue) {
    if (index >= placeOf_.size()) placeOf_.resize(std::size_t{index} + 1, kAbsent);
  }
  // Each entry is matched to its place before, then followed as far as the
  // queue before goes on alike, forwards or backwards: one pass over the
  // queue.
  entry_.assign(1, '[');
  const std::size_t n = queue.size();
  for (std::size_t i = 0; i < n;) {
    if (i > 0) entry_ += ',';
    const std::uint32_t start = placeOf_[queue[i]];
    if (start == kAbsent) {
      entry_ += std::to_string(queue[i] + 1);
      ++i;
      continue;
    }
    std::size_t forwards = 1;
    while (i + forwards < n && start + forwards < before_.size() &&
           before_[start + forwards] == queue[i + forwards]) {
      ++forwards;
    }
    std::size_t backwards = 1;
    while (i + backwards < n && backwards <= start &&
           before_[start - backwards] == queue[i + backwards]) {
      ++backwards;
    }
    if (forwards == 1 && backwards == 1) {
      // An id alone is shorter than a pair.
      entry_ += std::to_string(queue[i] + 1);
      ++i;
    } else if (backwards > forwards) {
      appendPair(entry_, start, backwards, true);
      i += backwards;
    } else {
      appendPair(entry_, start, forwards, false);
      i += forwards;
    }
  }
  entry_ += "],";
  // The budget holds what the log keeps in memory: the text and where each
  // tick's ends.
  if (text_.size() + entry_.size() + (ends_.size() + 1) * sizeof(ends_[0]) > budget_) {
    full_ = true;
    return;
  }
  text_ += entry_;
  ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  for (const std::uint32_t index : before_) placeOf_[index] = kAbsent;
  before_ = queue;
  for (std::size_t i = 0; i < before_.size(); ++i)
    placeOf_[before_[i]] = static_cast<std::uint32_t>(i);
}

}  // namespace report
