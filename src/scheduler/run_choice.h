#pragma once

#include "workload.h"

// The rules a run follows: the program's own (the session's, and the default
// with options), or the textbook's (see tick_loop.h).
enum class Rules { kProgram, kTextbook };

// Where a run's workload comes from: the interactive session's own draws, or
// the options (drawn with --count, or given). The session's SJF workloads all
// arrive at 0; a workload of the options may arrive at any time.
enum class Origin { kSession, kOptions };

// What a run writes before its listing, and the loop that writes its ticks.
struct RunChoice {
  const char* heading;  // the session's SRTF prompt, or the options' heading
  void (*loop)(int ticks);
};

// The run for a policy under `rules` from `origin`: the one place that pairs
// them, for the session and the options alike. Every pairing the program can
// make has one; there is none for the session under the textbook's rules.
// Throws std::invalid_argument for a pairing that has none.
const RunChoice& chooseRun(Policy policy, Rules rules, Origin origin);

// Writes `choice`'s heading, then the run over `jobs` (see writeRun). Throws
// WriteError when standard output cannot be written.
void writeChosenRun(const RunChoice& choice, const Workload& jobs);
