#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "workload.h"

// The rules a run follows: the interactive session's own (its SJF and SRTF),
// or the textbook's (see tick_loop.h), the default of a run with options.
enum class Rules { kProgram, kTextbook };

// Where a run's workload comes from: the interactive session's own draws, or
// the options (drawn with --count, or given). The session's SJF workloads all
// arrive at 0; a workload of the options may arrive at any time.
enum class Origin { kSession, kOptions };

// What a run writes before its listing, and the loop that writes its ticks.
struct RunChoice {
  // The session's SRTF prompt, or the heading of the program's rules; null
  // under the textbook's rules, whose heading is made from the settings.
  const char* heading;
  void (*loop)(int ticks);  // null: the textbook's loop for `policy`
  Policy policy;
};

// The run for a policy under `rules` from `origin`: the one place that pairs
// them, for the session and the options alike. Every pairing the program can
// make has one; there is none for the session under the textbook's rules, nor
// for the policies other than SJF and SRTF under the program's.
// Throws std::invalid_argument for a pairing that has none.
const RunChoice& chooseRun(Policy policy, Rules rules, Origin origin);

// The heading of `choice` run with `settings`, naming `seed` when the
// workload was drawn from one.
std::string headingOf(const RunChoice& choice, const PolicySettings& settings,
                      std::optional<std::uint64_t> seed);

// Writes `choice`'s heading, then the run over `jobs` (see writeRun), with
// `settings` and the workload's priorities. Throws WriteError when standard
// output cannot be written.
void writeChosenRun(const RunChoice& choice, const Workload& jobs,
                    const PolicySettings& settings = {},
                    std::optional<std::uint64_t> seed = std::nullopt);
