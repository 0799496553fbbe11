/*
 * Sets several runs side by side. compareRuns turns each NamedRun into a ComparisonRow and numbers
 * workloads so that runs with the same process listing share a number. It keeps each run's
 * completions only when every run shares one workload. comparisonSettings gives a row's policy
 * settings as text, in the order of kComparisonSettings.
 */
#include "compare.h"

#include <string>

namespace report {

namespace {

bool sameListing(const RunSummary& a, const RunSummary& b) {
  // Only arrivals and bursts at each position are compared; an incomplete listing matches no other
  // listing, so its run always gets a workload of its own.
  if (a.processes.size() != b.processes.size() || !a.listingComplete || !b.listingComplete) {
    return false;
  }
  for (std::size_t i = 0; i < a.processes.size(); ++i) {
    if (a.processes[i].arrival != b.processes[i].arrival ||
        a.processes[i].burst != b.processes[i].burst) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::array<std::string, kComparisonSettings.size()> comparisonSettings(const ComparisonRow& row) {
  std::array<std::string, kComparisonSettings.size()> s;
  // An unknown policy leaves all four settings empty, including the rules.
  if (row.policy == Policy::kUnknown) return s;
  s[0] = row.rules == Rules::kTextbook ? "textbook" : "program";
  if (row.policy == Policy::kRoundRobin) {
    s[1] = std::to_string(row.settings.quantum);
    s[2] = requeueName(row.settings.requeue);
  }
  if (row.policy == Policy::kPriority || row.policy == Policy::kPriorityPreemptive) {
    s[3] = orderName(row.settings.order);
  }
  return s;
}

Comparison compareRuns(const std::vector<NamedRun>& runs) {
  Comparison c;
  int workloads = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const NamedRun& r = runs[i];
    ComparisonRow row;
    row.name = r.name;
    row.policy = r.run.policy;
    row.rules = r.run.rules;
    row.settings = r.run.settings;
    // Once any run has a known policy other than SJF or SRTF, the flag stays on for the whole
    // comparison.
    c.settings = c.settings || (row.policy != Policy::kUnknown && row.policy != Policy::kSjf &&
                                row.policy != Policy::kSrtf);
    row.processes = static_cast<std::int64_t>(r.run.processes.size());
    row.ticks = r.run.ticks;
    row.turnaround = r.figures.turnaround.value();
    row.waiting = r.figures.waiting.value();
    row.response = r.figures.response.value();
    row.contextSwitches = r.figures.contextSwitches;
    row.preemptions = r.figures.preemptions;
    row.ranBeforeArrival = static_cast<std::int64_t>(r.figures.ranBeforeArrival.size());
    // The first earlier run with the same listing gives its number; otherwise the next new number,
    // from 1, is used. Listings A, B, A get workloads 1, 2, 1.
    for (std::size_t j = 0; j < i && row.workload == 0; ++j) {
      if (sameListing(runs[j].run, r.run)) row.workload = c.rows[j].workload;
    }
    if (row.workload == 0) row.workload = ++workloads;
    c.rows.push_back(row);
  }
  // A single run never counts as a shared workload, so its completions are not kept.
  c.sameWorkload = workloads == 1 && runs.size() > 1;
  if (c.sameWorkload) {
    // The ids come from the first run; every run's completions follow its own listing order, which
    // matches, since the listings are the same.
    for (const ProcessRun& p : runs.front().run.processes) c.ids.push_back(p.id);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      for (const ProcessRun& p : runs[i].run.processes)
        c.rows[i].completions.push_back(p.completion);
    }
  }
  return c;
}

}  // namespace report
