#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run_summary.h"

// What the report says about a run, in one place, so that the text, the
// picture, the JSON and the command's warning say it in the same words.
namespace report {

// A count and its noun: "1 tick", "2 ticks", "1 process", "0 processes".
std::string counted(std::int64_t count, std::string_view one, std::string_view many);

// "SJF" or "SRTF"; empty when the trace does not say.
std::string_view policyName(Policy policy);

// How a title names the policy: in full for the text report, short where
// room is scarce (the picture).
enum class Naming { kFull, kShort };

// The policy, its process count and how many ticks the trace shows, e.g.
// "SRTF (shortest remaining time first): 5 processes, 39 ticks" or
// "SJF: 3 processes, 4 of 9 ticks (the trace stops early)".
std::string runTitle(const RunSummary& run, Naming naming = Naming::kFull);

// How far a trace that stops early goes, e.g. "the trace stops early: 4 of
// 9 ticks seen"; empty when the trace is whole.
std::string stopsEarly(const RunSummary& run);

}  // namespace report
