/*
 * Builds the sentences a report uses about a run: plural-aware counts, the policy's name, a run's
 * title and the warning for a trace that stops early. runTitle names the policy in full or short
 * form according to Naming, adds ", textbook rules" and the process count, then describes the
 * ticks in one of three ways. stopsEarly gives empty text for a whole trace.
 */
#include "run_wording.h"

#include <fmt/core.h>

#include <cstdint>

namespace report {

std::string counted(std::int64_t count, std::string_view one, std::string_view many) {
  // Only exactly 1 takes the singular noun, so 0 and negative counts take the plural, e.g. "0
  // processes".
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
  // kUnknown, and any value outside the enum, falls through to an empty view.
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
  // A complete run gives "7 ticks"; a run cut off before its first tick says so; otherwise, with 2
  // of 7 ticks seen, it gives "2 of 7 ticks (the trace stops early)".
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
  // An unfinished listing is tested first, so it wins even when the tick counts would also show
  // the trace as short.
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

}  // namespace report
