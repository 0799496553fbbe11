#include "run_choice.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "stream_error.h"
#include "tick_loop.h"
#include "trace_format.h"

namespace {

struct Row {
  Policy policy;
  Rules rules;
  Origin origin;
  RunChoice run;
};

// Every run the program can make, one row each. The session writes its
// prompts and, for SRTF, a prompt of its own in place of a heading; its SJF
// workloads all arrive at 0, which the loop of readyJF assumes. A run with
// options names its policy and rules in a heading.
const Row kRows[] = {
    {Policy::kSrtf, Rules::kProgram, Origin::kSession, {trace::kSrtfPrompt, readyRT}},
    {Policy::kSjf, Rules::kProgram, Origin::kSession, {"", readyJF}},
    {Policy::kSrtf, Rules::kProgram, Origin::kOptions, {trace::kHeadingSrtf, readyRT}},
    {Policy::kSjf, Rules::kProgram, Origin::kOptions, {trace::kHeadingSjf, readyJFWithArrivals}},
    {Policy::kSrtf, Rules::kTextbook, Origin::kOptions,
     {trace::kHeadingSrtfTextbook, readyRTTextbook}},
    {Policy::kSjf, Rules::kTextbook, Origin::kOptions, {trace::kHeadingSjfTextbook, readyJFTextbook}},
};

}  // namespace

const RunChoice& chooseRun(Policy policy, Rules rules, Origin origin) {
  const Row* row = std::find_if(std::begin(kRows), std::end(kRows), [&](const Row& r) {
    return r.policy == policy && r.rules == rules && r.origin == origin;
  });
  if (row == std::end(kRows)) {
    throw std::invalid_argument("no run for this policy, rules and origin");
  }
  return row->run;
}

void writeChosenRun(const RunChoice& choice, const Workload& jobs) {
  // The listing starts with a line break, which ends the heading.
  requireWritten(std::fputs(choice.heading, stdout) != EOF);
  writeRun(jobs, choice.loop);
}
