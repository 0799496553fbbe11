#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "run_summary.h"

// The run told as events, for a learner: arrivals, who runs and why, who
// keeps the processor when others arrive, round robin's quanta running out,
// and completions, in time order.
namespace report {

// What a tick decided while its process went on, or as a quantum ran out.
struct Decision {
  int left = 0;  // the process's work left as the tick starts
  // The tick's arrivals that have work left, the process itself aside, in the
  // order they arrive.
  const std::vector<Claim>* arrivals = nullptr;
  // Round robin: the last in the ready queue before the tick's arrivals; 0
  // when it was empty.
  int behind = 0;
  int used = 0;        // kKeeps under round robin: the ticks of its quantum run so far
  bool fresh = false;  // kQuantumEnd: it goes on, on a fresh quantum
};

struct Event {
  // Their order within a tick. kKeeps: the running process goes on although
  // others arrived. kQuantumEnd: round robin's quantum runs out for a process
  // with work left. kIdle: the processor idles, from `tick` to `until`, under
  // the textbook rules.
  enum class Kind { kCompletion, kArrival, kKeeps, kQuantumEnd, kDispatch, kIdle };
  Kind kind;
  std::int64_t tick;
  const ProcessRun* process;           // none for kIdle
  const Dispatch* dispatch;            // kDispatch only; valid during the call that gives the event
  std::int64_t until = 0;              // kIdle only
  const Decision* decision = nullptr;  // kKeeps and kQuantumEnd; valid during the call
};

// Calls `onEvent` for every event of `run` in time order. Needs the run read
// with its dispatches kept. A trace cut short stops at its last tick.
void forEachEvent(const RunSummary& run, const std::function<void(const Event&)>& onEvent);

// How a dispatch came about.
enum class DispatchKind { kFirstRun, kAfterCompletion, kPreemption };
DispatchKind kindOf(const Dispatch& d);
const char* kindName(DispatchKind kind);  // "first run", "after completion", "preemption"

// Where a process whose quantum ran out goes in round robin's ready queue:
// right behind `behind` and right ahead of `aheadOf` (0 when none).
struct Requeued {
  int behind = 0;
  int aheadOf = 0;
};
Requeued requeuedAt(const RunSummary& run, const Decision& d);

// The event in words, without its tick, e.g. "P6 (8 left) takes over from P2
// (8 left): equal time left, a tie: the queue's order puts P6 first".
std::string describe(const RunSummary& run, const Event& event);

}  // namespace report
