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

  // `count` values, value(i) the i-th.
  template <class Value>
  LeastTree(std::size_t count, Value&& value)
      : count_(std::max<std::size_t>(count, 1)), nodes_(2 * count_, kNone) {
    for (std::size_t i = 0; i < count; ++i) nodes_[count_ + i] = value(i);
    for (std::size_t node = count_ - 1; node > 0; --node) update(node);
  }
  LeastTree() : LeastTree(0, [](std::size_t) { return kNone; }) {}

  std::uint64_t operator[](std::size_t i) const { return nodes_[count_ + i]; }
  // kNone when there are no values.
  std::uint64_t least() const { return nodes_[1]; }

  // The least of every value but the i-th: the least of the siblings met on
  // the walk from its leaf to the root.
  std::uint64_t leastBesides(std::size_t i) const {
    std::uint64_t found = kNone;
    for (std::size_t node = count_ + i; node > 1; node /= 2) {
      found = std::min(found, nodes_[node ^ 1]);
    }
    return found;
  }

  void set(std::size_t i, std::uint64_t value) {
    std::size_t node = count_ + i;
    nodes_[node] = value;
    for (node /= 2; node > 0; node /= 2) update(node);
  }

 private:
  void update(std::size_t node) { nodes_[node] = std::min(nodes_[2 * node], nodes_[2 * node + 1]); }

  // Node n's children are 2n and 2n + 1, the values the last `count_` nodes:
  // each value lies under node 1.
  std::size_t count_;
  std::vector<std::uint64_t> nodes_;
};

}  // namespace report
