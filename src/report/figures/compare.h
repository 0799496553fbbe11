#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "metrics.h"
#include "run_summary.h"
#include "run_wording.h"

// Several runs side by side.
namespace report {

// One trace read: its name as the messages give it, its run and figures.
struct NamedRun {
  std::string name;  // the file, or "standard input"
  RunSummary run;
  Figures figures;
};

// One run's line of the comparison, in the order every format lists it.
struct ComparisonRow {
  std::string name;
  Policy policy = Policy::kUnknown;
  Rules rules = Rules::kProgram;
  PolicySettings settings;
  std::int64_t processes = 0;
  std::int64_t ticks = 0;
  std::optional<double> turnaround;
  std::optional<double> waiting;
  std::optional<double> response;
  std::int64_t contextSwitches = 0;
  std::int64_t preemptions = 0;
  std::int64_t ranBeforeArrival = 0;
  int workload = 0;  // runs with the same listing of processes share it, from 1
  // Each process's completion in the order of the listing; -1 for one that
  // did not finish. Kept only when every run has the same workload, where the
  // text sets the runs' completions side by side.
  std::vector<std::int64_t> completions;
};

// The comparison's columns, in the order every format lists a run's row: the
// key names a column in the CSV header and the JSON objects, the heading is
// the name of a row of the text (where the runs are columns).
inline constexpr std::array<ColumnWords, 11> kComparisonColumns = {{
    {"file", "", {}},
    {"policy", "policy", {}},
    {"processes", "processes", {}},
    {"ticks", "ticks", {}},
    {kColumns[column::kTurnaround].key, "average turnaround", {}},
    {kColumns[column::kWaiting].key, "average waiting", {}},
    {kColumns[column::kResponse].key, "average response", {}},
    {"context_switches", "context switches", {}},
    {"preemptions", "preemptions", {}},
    {"ran_before_arrival", "ran before arriving", {}},
    {"workload", "workload", {}},
}};

// What the CSV and the JSON add after the policy when a run of FCFS, round
// robin or priority is among those compared, so that a row names the rules
// the run followed ("textbook" or "program"), round robin's quantum and
// requeue rule, the priority policies' order; empty (null) where the policy
// has none. Comparisons of SJF and SRTF alone are written as they always were.
inline constexpr std::array<std::string_view, 4> kComparisonSettings = {
    "rules", "quantum", "requeue", "priority_order"};

// A row's settings, in the order of kComparisonSettings; empty where the
// policy has none (the rules are empty only when the policy is unknown).
std::array<std::string, kComparisonSettings.size()> comparisonSettings(const ComparisonRow& row);

struct Comparison {
  std::vector<ComparisonRow> rows;
  bool sameWorkload = false;  // every run lists the same processes
  bool settings = false;      // the rows carry kComparisonSettings
  std::vector<int> ids;       // the processes' ids, in listing order, when sameWorkload
};

Comparison compareRuns(const std::vector<NamedRun>& runs);

}  // namespace report
