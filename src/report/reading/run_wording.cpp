/*
 * Builds the report's shared wording: process labels, work phrases, counted nouns, policy names
 * and titles, the CSV header and the definitions of the figures. The texts come from kColumns and
 * the trace headings, so renaming a column or heading changes every output that uses these
 * functions. The helpers called for every tick (label, work, claimed, counted) append digits
 * through appendNumber rather than formatting them; the rest use fmt::format. No state is kept
 * between calls.
 */
#include "run_wording.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>

#include "trace_format.h"

namespace report {

namespace {

// The headings of the definitions, as wide as the widest.
constexpr std::size_t kDefinedWidth = 10;
// Ties the width to the completion heading, one of the widest, so a heading that grows past it
// fails the build rather than pushing a definition out of line.
static_assert(kColumns[column::kCompletion].heading.size() == kDefinedWidth);

std::string defined(std::string_view heading, std::string_view definition) {
  // The heading is left-aligned in a field kDefinedWidth wide, with two spaces before and after
  // it, so every definition starts after 14 characters: "  completion  its last tick + 1".
  return fmt::format("  {:<{}}  {}\n", heading, kDefinedWidth, definition);
}

// A process's figures from the run.
std::string processDefinitions() {
  std::string text;
  // Starts at first run because id, arrival and burst have no definition, then goes through
  // response in table order.
  for (std::size_t c = column::kFirstRun; c < column::kCount; ++c) {
    text += defined(kColumns[c].heading, kColumns[c].definition);
  }
  return text;
}

}  // namespace

void appendNumber(std::string& text, std::int64_t number) {
  // An int64 takes at most 20 characters in decimal (19 digits and a sign), so to_chars always
  // fits and end.ptr marks the end of the digits.
  char digits[24];
  const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), number);
  text.append(digits, end.ptr);
}

// Only for speed: --explain makes the texts below several times for every
// tick, so they are put together by hand rather than through a format string.
std::string label(int id) {
  std::string text = "P";
  appendNumber(text, id);
  return text;
}

// The id stays text, so an id too large for int can still be labelled.
std::string label(std::string_view id) { return fmt::format("P{}", id); }

std::string work(Policy policy, int left) {
  const bool sjf = policy == Policy::kSjf;
  // SJF counts work as the burst, so left 5 gives "burst 5"; every other policy gives "5 left".
  std::string text = sjf ? "burst " : "";
  appendNumber(text, left);
  if (!sjf) text += " left";
  return text;
}

std::string claimed(Policy policy, const Claim& claim) {
  std::string text = label(claim.id);
  text += " (";
  text += work(policy, claim.left);
  text += ')';
  return text;
}

std::string runsToItsEnd(Policy policy) {
  // The short name "priority" does not say that it has no preemption, so this sentence spells that
  // out.
  const std::string_view name =
      policy == Policy::kPriority ? "priority without preemption" : policyName(policy);
  return fmt::format("{} lets a process that starts run to its end", name);
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator goes before item i: ", " between items and " and " before the last. {"P1",
    // "P2", "P4"} gives "P1, P2 and P4", one item gives that item alone, and none gives an empty
    // string.
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

std::string counted(std::int64_t count, std::string_view one, std::string_view many) {
  std::string text;
  appendNumber(text, count);
  text += ' ';
  // Only a count of exactly 1 takes the singular; 0 and negative counts take the plural.
  text += count == 1 ? one : many;
  return text;
}

std::string_view policyName(Policy policy) {
  switch (policy) {
    case Policy::kSjf:
      return "SJF";
    case Policy::kSrtf:
      return "SRTF";
    case Policy::kFcfs:
      return "FCFS";
    case Policy::kRoundRobin:
      return "RR";
    case Policy::kPriority:
      return "priority";
    case Policy::kPriorityPreemptive:
      return "priority-preemptive";
    case Policy::kUnknown:
      break;
  }
  // Reached for kUnknown and for any value outside the enum; the empty view means the trace does
  // not name the policy.
  return {};
}

std::string_view requeueName(Requeue requeue) {
  return requeue == Requeue::kAfterArrivals ? "after-arrivals" : "before-arrivals";
}

std::string_view orderName(PriorityOrder order) {
  return order == PriorityOrder::kLowFirst ? "low-first" : "high-first";
}

std::string policyTitle(const RunSummary& run, Naming naming) {
  const bool full = naming == Naming::kFull;
  // Only the priority policies use this word; it fills the {} of their heading formats and short
  // titles.
  const char* const first = run.settings.order == PriorityOrder::kLowFirst ? "lower" : "higher";
  // The full names are the headings' own, without "Policy: ".
  const auto named = [](const std::string& heading) {
    // Keeps what follows the first space, which drops "Policy:"; if there is no space, find
    // returns npos, npos + 1 wraps to 0, and the whole heading is kept.
    return heading.substr(heading.find(' ') + 1);
  };
  switch (run.policy) {
    case Policy::kSjf:
      return full ? named(trace::kHeadingSjf) : "SJF";
    case Policy::kSrtf:
      return full ? named(trace::kHeadingSrtf) : "SRTF";
    case Policy::kFcfs:
      return full ? named(trace::kHeadingFcfs) : "FCFS";
    case Policy::kRoundRobin:
      return full ? named(fmt::format(
                        trace::kHeadingRoundRobinFormat, run.settings.quantum,
                        run.settings.requeue == Requeue::kAfterArrivals ? "after" : "before"))
                  : fmt::format("RR, quantum {}", run.settings.quantum);
    case Policy::kPriority:
      return full ? named(fmt::format(trace::kHeadingPriorityFormat, first))
                  : fmt::format("priority, {} first", first);
    case Policy::kPriorityPreemptive:
      return full ? named(fmt::format(trace::kHeadingPriorityPreemptiveFormat, first))
                  : fmt::format("priority preemptive, {} first", first);
    case Policy::kUnknown:
      break;
  }
  return full ? "Policy unknown (the trace starts at the listing)" : "Policy unknown";
}

std::string runTitle(const RunSummary& run, Naming naming) {
  const std::string policy = policyTitle(run, naming);
  const auto processes = static_cast<std::int64_t>(run.processes.size());
  const std::string_view rules = run.rules == Rules::kTextbook ? ", textbook rules" : "";
  std::string title =
      fmt::format("{}{}: {}, ", policy, rules, counted(processes, "process", "processes"));
  // A whole run names its ticks. Otherwise a listing that stops early is reported before missing
  // ticks, because in that case no tick was read.
  if (run.complete()) {
    title += counted(run.ticks, "tick", "ticks");
  } else if (!run.listingComplete) {
    title += "the trace stops inside the listing";
  } else {
    // With 4 ticks seen of 9 expected this gives "4 of 9 ticks (the trace stops early)".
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
  // Only a trace with too few ticks gets text here; a whole one returns an empty string.
  if (run.ticks < run.expectedTicks) {
    return fmt::format("the trace stops early: {} of {} seen", run.ticks,
                       counted(run.expectedTicks, "tick", "ticks"));
  }
  return {};
}

std::string csvHeader(bool priorities) {
  std::string header;
  for (const ColumnWords& c : kColumns) {
    if (!header.empty()) header += ',';
    header += c.key;
    // The priority key goes in right after the burst key, giving
    // "id,arrival,burst,priority,first_run,completion,turnaround,waiting,response".
    if (priorities && c.key == kColumns[column::kBurst].key)
      header += fmt::format(",{}", kPriorityKey);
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
