#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run_summary.h"

// What the report says about a run, in one place, so that the reader's
// messages, the text, the picture, the CSV, the JSON, the exercise sheet and
// the check say it in the same words.
namespace report {

// A process as every text names it: "P3". The second form takes an id as
// written, which may be too large for a number.
std::string label(int id);
std::string label(std::string_view id);

// Work as the policy counts it: SJF ranks by burst, which is what a process
// that has not started has left ("burst 5"), SRTF by the time left ("5 left").
std::string work(Policy policy, int left);

// A process and its work, as a dispatch saw it: "P3 (5 left)".
std::string claimed(Policy policy, const Claim& claim);

// Why a policy without preemption lets the running process go on: "FCFS lets
// a process that starts run to its end"; SJF, FCFS and priority only.
std::string runsToItsEnd(Policy policy);

// How the textbook's rules settle a tie with the running process.
inline constexpr std::string_view kTieKeeps = "on a tie the running process keeps the processor";

// Items as a sentence lists them: "P1, P2 and P4".
std::string joined(const std::vector<std::string>& items);

// Appends `number` in decimal to `text`: in place of a format string where
// --explain writes a line for every tick (only for speed).
void appendNumber(std::string& text, std::int64_t number);

// A count and its noun: "1 tick", "2 ticks", "1 process", "0 processes".
std::string counted(std::int64_t count, std::string_view one, std::string_view many);

// "SJF", "SRTF", "FCFS", "RR", "priority" or "priority-preemptive"; empty
// when the trace does not say.
std::string_view policyName(Policy policy);

// Round robin's requeue rule and the priority order as the simulator's
// options name them: "after-arrivals", "low-first".
std::string_view requeueName(Requeue requeue);
std::string_view orderName(PriorityOrder order);

// How a title names the policy: in full for the text report, short where
// room is scarce (the picture).
enum class Naming { kFull, kShort };

// The policy with its settings: "RR (round robin, quantum 2, requeue after
// arrivals)" in full, "RR, quantum 2" short.
std::string policyTitle(const RunSummary& run, Naming naming = Naming::kFull);

// The policy, its process count and how many ticks the trace shows, e.g.
// "SRTF (shortest remaining time first): 5 processes, 39 ticks" or
// "SJF: 3 processes, 4 of 9 ticks (the trace stops early)".
std::string runTitle(const RunSummary& run, Naming naming = Naming::kFull);

// How far a trace that stops early goes, e.g. "the trace stops early: 4 of
// 9 ticks seen"; empty when the trace is whole.
std::string stopsEarly(const RunSummary& run);

// The columns of a process's figures, in the order every table lists them.
// Arrival and burst are as listed; the others come from the run, and those
// from turnaround on are measured from the arrival, and averaged.
namespace column {
inline constexpr std::size_t kId = 0;
inline constexpr std::size_t kArrival = 1;
inline constexpr std::size_t kBurst = 2;
inline constexpr std::size_t kFirstRun = 3;
inline constexpr std::size_t kCompletion = 4;
inline constexpr std::size_t kTurnaround = 5;
inline constexpr std::size_t kWaiting = 6;
inline constexpr std::size_t kResponse = 7;
inline constexpr std::size_t kCount = 8;
}  // namespace column

// A column's words: its key, which the CSV header, the JSON objects and an
// answer file use; its heading in the text table, the picture and the
// exercise sheet; and, for a figure from the run, its definition.
struct ColumnWords {
  std::string_view key;
  std::string_view heading;
  std::string_view definition;
};
inline constexpr std::array<ColumnWords, column::kCount> kColumns = {{
    {"id", "id", {}},
    {"arrival", "arrival", {}},
    {"burst", "burst", {}},
    {"first_run", "first run", "the tick of the first \"Running Process\" line naming the process"},
    {"completion", "completion", "its last tick + 1"},
    {"turnaround", "turnaround", "completion - arrival"},
    {"waiting", "waiting", "turnaround - burst"},
    {"response", "response", "first run - arrival"},
}};

// The row of averages, in a table and in an answer file.
inline constexpr std::string_view kAveragesKey = "avg";
inline constexpr std::string_view kAveragesHeading = "average";

// The listed priority's key: a column after the burst when the listing gives
// priorities.
inline constexpr std::string_view kPriorityKey = "priority";

// The CSV header of the report, which answer files share: every column's
// key, with the priority after the burst when the run has priorities, and
// its line break.
std::string csvHeader(bool priorities = false);

// The definitions of the figures, each line indented by two spaces: those of
// a process from the run, then what the report counts of the whole run
// (context switches, preemptions, and idle ticks when there are some).
std::string reportDefinitions(bool idleTicks);

// The same for an exercise sheet: a process's figures, then the averages.
std::string sheetDefinitions();

}  // namespace report
