#pragma once

#include <tuple>
#include <vector>

#include "process_queue.h"

// (arrival, burst, id) of one record.
using Values = std::tuple<int, int, int>;

// Owns a list of records built from values and makes it the global `queue`.
// The records live in a vector that is never resized, so the links stay valid.
class TestList {
 public:
  explicit TestList(const std::vector<Values>& values) : records_(values.size()) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      auto [arrival, burst, id] = values[i];
      records_[i] = process{arrival, burst, id, i + 1 < values.size() ? &records_[i + 1] : nullptr};
    }
    queue = records_.empty() ? nullptr : records_.data();
  }
  ~TestList() { queue = nullptr; }
  TestList(const TestList&) = delete;
  TestList& operator=(const TestList&) = delete;

  // The values from the head to the tail, following the links.
  static std::vector<Values> contents() {
    std::vector<Values> out;
    for (const process* p = queue; p != nullptr; p = p->next) {
      out.emplace_back(p->arrival, p->burst, p->id);
    }
    return out;
  }

  const process* head() const { return records_.empty() ? nullptr : records_.data(); }

 private:
  std::vector<process> records_;
};
