#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "test_list.h"

// What a run writes from its listing on, split into its parts.
struct ParsedRun {
  std::vector<Values> listed;   // (arrival, burst, id) in listing order
  std::vector<int> priorities;  // in listing order, when the listing gives them
  std::vector<int> running;     // one id per tick, 0 for an idle one
  std::vector<std::vector<int>> ready;
};

// Reads a decimal int from the start of `text` and moves past it.
inline bool readParsedInt(std::string_view& text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

// Removes `prefix` from the start of `text` when it is there.
inline bool skipText(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// One listing entry "<arrival> <burst> <id>", or "<arrival> <burst> <id>
// <priority>"; `priority` is -1 without one.
inline bool parseEntry(std::string_view line, Values& values, int& priority) {
  auto& [arrival, burst, id] = values;
  priority = -1;
  return readParsedInt(line, arrival) && skipText(line, " ") && readParsedInt(line, burst) &&
         skipText(line, " ") && readParsedInt(line, id) &&
         (line.empty() || (skipText(line, " ") && readParsedInt(line, priority) && line.empty()));
}

// " <id> |" for each process behind the running one.
inline bool parseReady(std::string_view line, std::vector<int>& ids) {
  if (!skipText(line, "Ready Queue: ")) return false;
  while (!line.empty()) {
    int id = 0;
    if (!skipText(line, " ") || !readParsedInt(line, id) || !skipText(line, " |")) return false;
    ids.push_back(id);
  }
  return true;
}

// "Running Process:<id>".
inline bool parseRunning(std::string_view line, int& id) {
  return skipText(line, "Running Process:") && readParsedInt(line, id) && line.empty();
}

// Reads the listing's first line, its entries, then the ticks, each a
// running process with its ready queue, or an idle tick; empty lines
// anywhere. A heading ("Policy: ...") may come first. Any other line, or one
// out of its place, fails the test that reads it.
inline ParsedRun parseRun(const std::string& text) {
  ParsedRun parsed;
  std::string_view rest = text;
  bool lastWasRunning = false;
  for (int number = 1; !rest.empty(); ++number) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    rest.remove_prefix(std::min(line.size() + 1, rest.size()));
    const bool afterRunning = std::exchange(lastWasRunning, false);
    const bool listing = parsed.running.empty();
    Values entry;
    int id = 0;
    int priority = -1;
    if (line.empty() || (listing && line == "Given processes with their id")) continue;
    if (number == 1 && line.substr(0, 8) == "Policy: ") continue;
    if (listing && parseEntry(line, entry, priority)) {
      parsed.listed.push_back(entry);
      if (priority >= 0) parsed.priorities.push_back(priority);
    } else if (line == "Idle") {
      parsed.running.push_back(0);
      parsed.ready.emplace_back();
    } else if (parseRunning(line, id)) {
      parsed.running.push_back(id);
      parsed.ready.emplace_back();
      lastWasRunning = true;
    } else if (!afterRunning || !parseReady(line, parsed.ready.back())) {
      ADD_FAILURE() << "line " << number << " is not part of a run: \"" << line << "\"";
      return parsed;
    }
  }
  return parsed;
}
