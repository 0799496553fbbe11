#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "run_summary.h"

// The run told as events, for a learner: arrivals, who runs and why, and
// completions, in time order.
namespace report {

struct Event {
  // Their order within a tick. kIdle: the processor idles, from `tick` to
  // `until`, under the textbook rules.
  enum class Kind { kCompletion, kArrival, kDispatch, kIdle };
  Kind kind;
  std::int64_t tick;
  const ProcessRun* process;  // none for kIdle
  const Dispatch* dispatch;   // kDispatch only; valid during the call that gives the event
  std::int64_t until = 0;     // kIdle only
};

// Calls `onEvent` for every event of `run` in time order. Needs the run read
// with its dispatches kept. A trace cut short stops at its last tick.
void forEachEvent(const RunSummary& run, const std::function<void(const Event&)>& onEvent);

// How a dispatch came about.
enum class DispatchKind { kFirstRun, kAfterCompletion, kPreemption };
DispatchKind kindOf(const Dispatch& d);
const char* kindName(DispatchKind kind);  // "first run", "after completion", "preemption"

// The event in words, without its tick, e.g. "P6 (8 left) takes over from P2
// (8 left): equal time left, a tie: the queue's order puts P6 first".
std::string describe(const RunSummary& run, const Event& event);

}  // namespace report
