#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "trace_format.h"

// A trace made up tick by tick: `heading` (none when empty), the listing of
// (arrival, burst) pairs, and the process each tick runs; every tick's ready
// queue lists the other processes with work left, in id order.
inline std::string madeUp(std::string_view heading, const std::vector<std::pair<int, int>>& listing,
                          const std::vector<int>& running) {
  std::string out = heading.empty() ? "" : std::string(heading) + "\n";
  out += trace::kListingHeaderLine;
  std::vector<int> left;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    out += "\n" + std::to_string(listing[i].first) + " " + std::to_string(listing[i].second) + " " +
           std::to_string(i + 1) + "\n";
    left.push_back(listing[i].second);
  }
  out += "\n\n";
  for (const int id : running) {
    out += "Running Process:" + std::to_string(id) + "\n";
    --left[static_cast<std::size_t>(id - 1)];
    std::string ready;
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (left[i] > 0 && static_cast<int>(i) + 1 != id) ready += " " + std::to_string(i + 1) + " |";
    }
    if (!ready.empty()) out += "Ready Queue: " + ready;
    out += "\n\n";
  }
  return out;
}

// The line of tick `tick`'s "Running Process" line.
inline std::int64_t lineOfTick(const std::string& text, int tick) {
  std::size_t at = 0;
  for (int t = 0; t <= tick; ++t) at = text.find("Running Process:", at) + 1;
  return 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
}
