#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "run_summary.h"
#include "workload.h"

// A class at a time: a set of exercises, one variant a learner, all drawn from
// one seed, each shown to teach its policy.
namespace classroom {

// What every variant of a set shares: the policy with its settings (its
// priorities are drawn), the count and the ranges of the draws.
struct SetDesign {
  ::Policy policy = ::Policy::kFcfs;
  ::PolicySettings settings;
  int count = 0;
  DrawRanges ranges;
  bool anyDraw = false;  // take each variant's first draw, whether it shows its policy or not
};

// The limits of a set: sheets to work by hand. A set of 1000 is more than a
// lecture hall; a run of 50 processes of up to 100 ticks each is already
// more than a sheet holds.
namespace set_limits {
inline constexpr int kMostVariants = 1000;
inline constexpr int kMostProcesses = 50;
inline constexpr int kMostArrival = 1000;
inline constexpr int kMostBurst = 100;
// The draws tried for one variant before the set is refused.
inline constexpr int kMostDraws = 1000;
}  // namespace set_limits

// What a variant must show of its policy to be handed out: FCFS anything; SJF
// and priority an order other than FCFS's; SRTF and priority with preemption
// a preemption; round robin a quantum that runs out while another process
// waits.
enum class Lesson { kAnything, kOtherThanFcfs, kPreemption, kQuantumRunsOut };

Lesson lessonOf(::Policy policy);

// The lesson in words: "a preemption", "a quantum that runs out while another
// process waits", "an order other than FCFS's".
std::string_view lessonWords(Lesson lesson);

// The policy as --policy names it: "fcfs", "rr", "priority-preemptive".
std::string_view policyOption(::Policy policy);

// The seed of the variant at `position` (from 1) of a set drawn from
// `setSeed`: SplitMix64's output number `position` from the set's seed. Its
// draw number `draw` (from 0) is tried under that seed when it is 0, and
// under the generator's output number `draw` from it after that.
std::uint64_t variantSeed(std::uint64_t setSeed, int position, int draw = 0);

// The workload `design` draws from `seed`, as `scheduler --count` draws it.
Workload drawnWorkload(const SetDesign& design, std::uint64_t seed);

// The trace `scheduler` writes for `jobs` under `policy` and `settings`, with
// the heading naming `seed` when there is one: the simulator's own run,
// byte for byte. Throws StreamError (WriteError) when the temporary file that
// takes it cannot be written.
std::string simulatedTrace(const Workload& jobs, ::Policy policy, const ::PolicySettings& settings,
                           std::optional<std::uint64_t> seed = std::nullopt);

// The trace of `design` drawn from `seed`: what the command commandOf names
// writes.
std::string variantTrace(const SetDesign& design, std::uint64_t seed);

// The command that writes that trace: "scheduler --policy rr --quantum 2
// --count 6 --seed 123", with every setting and range that is not the
// default.
std::string commandOf(const SetDesign& design, std::uint64_t seed);

// A trace read back into the report's summary of its run.
report::RunSummary runOf(std::string_view trace);

// Whether the workload `jobs`, whose run under `design` is `run`, shows what
// its policy is about (see Lesson).
bool showsItsPolicy(const SetDesign& design, const Workload& jobs, const report::RunSummary& run);

// One variant of a set: its label and the learner's name (the label again
// when the set has no class list), its place in the set (from 1), the seed
// that draws it and how many draws were tried for it.
struct Variant {
  std::string label;
  std::string name;
  int position = 0;
  std::uint64_t seed = 0;
  int draws = 1;
};

// No draw of a variant showed its policy.
class NoDrawShows : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Draws the variant at `position` from `setSeed`: its first draw that shows
// its policy (or its first, with design.anyDraw). Throws NoDrawShows when
// none of set_limits::kMostDraws does, naming the lesson.
Variant drawVariant(const SetDesign& design, std::uint64_t setSeed, int position, std::string label,
                    std::string name);

}  // namespace classroom
