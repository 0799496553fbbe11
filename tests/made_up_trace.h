#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "trace_format.h"

// A trace's `heading` (none when empty) and its listing of (arrival, burst)
// pairs, ids from 1; `left` gets each process's burst.
inline std::string madeUpListing(std::string_view heading,
                                 const std::vector<std::pair<int, int>>& listing,
                                 std::vector<int>& left) {
  std::string out = heading.empty() ? "" : std::string(heading) + "\n";
  out += trace::kListingHeaderLine;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    out += "\n" + std::to_string(listing[i].first) + " " + std::to_string(listing[i].second) + " " +
           std::to_string(i + 1) + "\n";
    left.push_back(listing[i].second);
  }
  return out + "\n\n";
}

// A trace made up tick by tick: `heading` (none when empty), the listing of
// (arrival, burst) pairs, and the process each tick runs; every tick's ready
// queue lists the other processes with work left, in id order.
inline std::string madeUp(std::string_view heading, const std::vector<std::pair<int, int>>& listing,
                          const std::vector<int>& running) {
  std::vector<int> left;
  std::string out = madeUpListing(heading, listing, left);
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

// The same under the textbook rules, `heading` naming them: a tick that runs
// process 0 is idle, and every ready queue lists the other arrived processes
// with work left in the order they would run (least time left, then earlier
// arrival, then lower id).
inline std::string madeUpTextbook(std::string_view heading,
                                  const std::vector<std::pair<int, int>>& listing,
                                  const std::vector<int>& running) {
  std::vector<int> left;
  std::string out = madeUpListing(heading, listing, left);
  for (int tick = 0; tick < static_cast<int>(running.size()); ++tick) {
    const int id = running[static_cast<std::size_t>(tick)];
    if (id == 0) {
      out += std::string(trace::kIdle) + "\n\n\n";
      continue;
    }
    std::vector<std::size_t> waiting;
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (left[i] > 0 && listing[i].first <= tick && static_cast<int>(i) + 1 != id) {
        waiting.push_back(i);
      }
    }
    std::stable_sort(waiting.begin(), waiting.end(), [&](std::size_t a, std::size_t b) {
      return std::pair(left[a], listing[a].first) < std::pair(left[b], listing[b].first);
    });
    out += "Running Process:" + std::to_string(id) + "\n";
    if (!waiting.empty()) out += "Ready Queue: ";
    for (const std::size_t i : waiting) out += " " + std::to_string(i + 1) + " |";
    out += "\n\n";
    --left[static_cast<std::size_t>(id - 1)];
  }
  return out;
}

// The ticks of two processes of `burst` ticks each taking turns: a tick each,
// and three every tenth turn, so that nearly every tick starts a segment.
inline std::vector<int> takingTurns(int burst) {
  std::vector<int> ticks;
  int left[2] = {burst, burst};
  for (int turn = 0; left[0] + left[1] > 0; ++turn) {
    const int id = left[turn % 2] > 0 ? 1 + turn % 2 : 2 - turn % 2;
    for (int k = turn % 10 == 9 ? 3 : 1; k > 0 && left[id - 1] > 0; --k) {
      ticks.push_back(id);
      --left[id - 1];
    }
  }
  return ticks;
}

// The line of tick `tick`'s "Running Process" line.
inline std::int64_t lineOfTick(const std::string& text, int tick) {
  std::size_t at = 0;
  for (int t = 0; t <= tick; ++t) at = text.find("Running Process:", at) + 1;
  return 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
}
