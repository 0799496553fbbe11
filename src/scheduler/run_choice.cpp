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

using trace::kHeadingSjf;
using trace::kHeadingSjfTextbook;
using trace::kHeadingSrtf;
using trace::kHeadingSrtfTextbook;
constexpr Rules kProgram = Rules::kProgram;
constexpr Rules kTextbook = Rules::kTextbook;
constexpr Origin kSession = Origin::kSession;
constexpr Origin kOptions = Origin::kOptions;

// Every run the program can make, one row each. The session writes its
// prompts and, for SRTF, a prompt of its own in place of a heading; its SJF
// workloads all arrive at 0, which the loop of readyJF assumes. A run with
// options names its policy and rules in a heading.
const Row kRows[] = {
    {Policy::kSrtf, kProgram, kSession, {trace::kSrtfPrompt, readyRT}},
    {Policy::kSjf, kProgram, kSession, {"", readyJF}},
    {Policy::kSrtf, kProgram, kOptions, {kHeadingSrtf, readyRT}},
    {Policy::kSjf, kProgram, kOptions, {kHeadingSjf, readyJFWithArrivals}},
    {Policy::kSrtf, kTextbook, kOptions, {kHeadingSrtfTextbook, readyRTTextbook}},
    {Policy::kSjf, kTextbook, kOptions, {kHeadingSjfTextbook, readyJFTextbook}},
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
