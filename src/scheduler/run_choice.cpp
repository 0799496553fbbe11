#include "run_choice.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "stream_error.h"
#include "tick_loop.h"
#include "trace_format.h"

namespace {

struct Row {
  Rules rules;
  Origin origin;
  RunChoice run;
};

using trace::kHeadingSjf;
using trace::kHeadingSrtf;
constexpr Rules kProgram = Rules::kProgram;
constexpr Rules kTextbook = Rules::kTextbook;
constexpr Origin kSession = Origin::kSession;
constexpr Origin kOptions = Origin::kOptions;

// Every run the program can make, one row each. The session writes its
// prompts and, for SRTF, a prompt of its own in place of a heading; its SJF
// workloads all arrive at 0, which the loop of readyJF assumes. A run with
// options names its policy and rules in a heading. Under the textbook's rules
// every policy runs in the one loop of tick_loop.h.
const Row kRows[] = {
    {kProgram, kSession, {trace::kSrtfPrompt, readyRT, Policy::kSrtf}},
    {kProgram, kSession, {"", readyJF, Policy::kSjf}},
    {kProgram, kOptions, {kHeadingSrtf, readyRT, Policy::kSrtf}},
    {kProgram, kOptions, {kHeadingSjf, readyJFWithArrivals, Policy::kSjf}},
    {kTextbook, kOptions, {nullptr, nullptr, Policy::kSrtf}},
    {kTextbook, kOptions, {nullptr, nullptr, Policy::kSjf}},
    {kTextbook, kOptions, {nullptr, nullptr, Policy::kFcfs}},
    {kTextbook, kOptions, {nullptr, nullptr, Policy::kRoundRobin}},
    {kTextbook, kOptions, {nullptr, nullptr, Policy::kPriority}},
    {kTextbook, kOptions, {nullptr, nullptr, Policy::kPriorityPreemptive}},
};

// The words of a policy under the textbook's rules, with its settings, before
// the rules are named.
std::string namedHeading(Policy policy, const PolicySettings& settings) {
  const char* first = settings.order == PriorityOrder::kLowFirst ? "lower" : "higher";
  switch (policy) {
    case Policy::kSjf:
      return kHeadingSjf;
    case Policy::kSrtf:
      return kHeadingSrtf;
    case Policy::kFcfs:
      return trace::kHeadingFcfs;
    case Policy::kRoundRobin:
      return fmt::format(trace::kHeadingRoundRobinFormat, settings.quantum,
                         settings.requeue == Requeue::kAfterArrivals ? "after" : "before");
    case Policy::kPriority:
      return fmt::format(trace::kHeadingPriorityFormat, first);
    case Policy::kPriorityPreemptive:
      return fmt::format(trace::kHeadingPriorityPreemptiveFormat, first);
  }
  return {};
}

}  // namespace

const RunChoice& chooseRun(Policy policy, Rules rules, Origin origin) {
  const Row* row = std::find_if(std::begin(kRows), std::end(kRows), [&](const Row& r) {
    return r.run.policy == policy && r.rules == rules && r.origin == origin;
  });
  if (row == std::end(kRows)) {
    throw std::invalid_argument("no run for this policy, rules and origin");
  }
  return row->run;
}

std::string headingOf(const RunChoice& choice, const PolicySettings& settings,
                      std::optional<std::uint64_t> seed) {
  std::string heading = choice.heading != nullptr
                            ? std::string(choice.heading)
                            : namedHeading(choice.policy, settings) + trace::kTextbookRules;
  if (seed) heading += fmt::format(trace::kSeedFormat, *seed);
  return heading;
}

void writeChosenRun(const RunChoice& choice, const Workload& jobs, const PolicySettings& settings,
                    std::optional<std::uint64_t> seed) {
  // The listing starts with a line break, which ends the heading.
  requireWritten(std::fputs(headingOf(choice, settings, seed).c_str(), stdout) != EOF);
  if (choice.loop != nullptr) {
    writeRun(jobs, choice.loop);
    return;
  }
  PolicySettings given = settings;
  given.priorities.clear();
  for (const Job& job : jobs) given.priorities.push_back(job.priority);
  writeRun(jobs, [&](int ticks) { runPolicyTicks(0, ticks, choice.policy, given); });
}
