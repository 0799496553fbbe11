#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace report {

// Values that change one at a time, and the least of them at any time: a
// tournament tree, each change costing a walk from its leaf to the root.
class LeastTree {
 public:
  static constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

  // `count` values, each kNone.
  explicit LeastTree(std::size_t count = 0) {
    while (leaves_ < count) leaves_ *= 2;
    nodes_.assign(2 * leaves_, kNone);
  }

  std::uint64_t operator[](std::size_t i) const { return nodes_[leaves_ + i]; }
  std::uint64_t least() const { return nodes_[1]; }

  void set(std::size_t i, std::uint64_t value) {
    std::size_t node = leaves_ + i;
    nodes_[node] = value;
    for (; node > 1; node /= 2) nodes_[node / 2] = std::min(nodes_[node], nodes_[node ^ 1]);
  }

 private:
  std::size_t leaves_ = 1;            // a power of two
  std::vector<std::uint64_t> nodes_;  // node n's children are 2n and 2n + 1; the leaves last
};

}  // namespace report
