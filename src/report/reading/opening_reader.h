#pragma once

#include <string_view>

#include "run_summary.h"

namespace report {

// The lines a trace opens with, up to its listing of processes: an interactive
// run's prompts and menu, the heading of a run started with options, or none
// when the trace starts at the listing. They tell the policy, or that the run
// simulated nothing.
class OpeningReader {
 public:
  // The step of the opening that the last line read completed (the reader's
  // own state, named here for the table of lines behind it).
  enum class Step {
    kStart,
    kCount,
    kMenu2,
    kMenu3,
    kGap,
    kChoice,
    kSrtfChoice,
    kRefused,
    kHeading,
    kBreak,
    kDone
  };

  // Reads one whole line. Returns true when it is the listing's first line,
  // which ends the opening; policy() then tells what the lines before named.
  // Throws LineError for a line the opening cannot have here.
  bool line(std::string_view text);

  Policy policy() const { return policy_; }
  Rules rules() const { return rules_; }
  const PolicySettings& settings() const { return settings_; }

  // For a trace that ends inside its opening, `partial` being its last line
  // when no line break ends it: why there is no simulation. Throws LineError
  // when `partial` cannot start the line that comes next.
  std::string_view noSimulation(std::string_view partial) const;

 private:
  Step at_ = Step::kStart;
  Policy policy_ = Policy::kUnknown;
  Rules rules_ = Rules::kProgram;
  PolicySettings settings_;
};

}  // namespace report
