#include "run_wording.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>

namespace report {

namespace {

// The headings of the definitions, as wide as the widest.
constexpr std::size_t kDefinedWidth = 10;
static_assert(kColumns[column::kCompletion].heading.size() == kDefinedWidth);

std::string defined(std::string_view heading, std::string_view definition) {
  return fmt::format("  {:<{}}  {}\n", heading, kDefinedWidth, definition);
}

// A process's figures from the run.
std::string processDefinitions() {
  std::string text;
  for (std::size_t c = column::kFirstRun; c < column::kCount; ++c) {
    text += defined(kColumns[c].heading, kColumns[c].definition);
  }
  return text;
}

}  // namespace

std::string label(int id) { return fmt::format("P{}", id); }

std::string label(std::string_view id) { return fmt::format("P{}", id); }

std::string work(Policy policy, int left) {
  return policy == Policy::kSjf ? fmt::format("burst {}", left) : fmt::format("{} left", left);
}

std::string claimed(Policy policy, const Claim& claim) {
  return fmt::format("{} ({})", label(claim.id), work(policy, claim.left));
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

std::string counted(std::int64_t count, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", count, count == 1 ? one : many);
}

std::string_view policyName(Policy policy) {
  switch (policy) {
    case Policy::kSjf:
      return "SJF";
    case Policy::kSrtf:
      return "SRTF";
    case Policy::kUnknown:
      break;
  }
  return {};
}

std::string runTitle(const RunSummary& run, Naming naming) {
  const bool full = naming == Naming::kFull;
  std::string_view policy;
  switch (run.policy) {
    case Policy::kSjf:
      policy = full ? "SJF (shortest job first)" : "SJF";
      break;
    case Policy::kSrtf:
      policy = full ? "SRTF (shortest remaining time first)" : "SRTF";
      break;
    case Policy::kUnknown:
      policy = full ? "Policy unknown (the trace starts at the listing)" : "Policy unknown";
      break;
  }
  const auto processes = static_cast<std::int64_t>(run.processes.size());
  const std::string_view rules = run.rules == Rules::kTextbook ? ", textbook rules" : "";
  std::string title =
      fmt::format("{}{}: {}, ", policy, rules, counted(processes, "process", "processes"));
  if (run.complete()) {
    title += counted(run.ticks, "tick", "ticks");
  } else if (!run.listingComplete) {
    title += "the trace stops inside the listing";
  } else {
    title += fmt::format("{} of {} (the trace stops early)", run.ticks,
                         counted(run.expectedTicks, "tick", "ticks"));
  }
  return title;
}

std::string stopsEarly(const RunSummary& run) {
  if (!run.listingComplete) {
    return fmt::format(
        "the trace stops inside the listing, after {}: no tick was seen",
        counted(static_cast<std::int64_t>(run.processes.size()), "process", "processes"));
  }
  if (run.ticks < run.expectedTicks) {
    return fmt::format("the trace stops early: {} of {} seen", run.ticks,
                       counted(run.expectedTicks, "tick", "ticks"));
  }
  return {};
}

std::string csvHeader() {
  std::string header;
  for (const ColumnWords& c : kColumns) {
    if (!header.empty()) header += ',';
    header += c.key;
  }
  return header + '\n';
}

std::string reportDefinitions(bool idleTicks) {
  std::string text = processDefinitions();
  text +=
      "  A context switch is a tick whose running process differs from the previous\n"
      "  tick's; a preemption is a switch away from a process that still had work left.\n";
  if (idleTicks) {
    text +=
        "  Idle ticks, on which no process has arrived with work left, count as no\n"
        "  process: a switch is counted from the process before them to the one after.\n";
  }
  return text;
}

std::string sheetDefinitions() {
  return processDefinitions() +
         defined(kAveragesHeading, "the sum over the processes divided by their number, to two") +
         std::string(2 + kDefinedWidth + 2, ' ') + "decimal places\n";
}

}  // namespace report
