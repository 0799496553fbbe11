#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "compare.h"
#include "output.h"
#include "tick_log.h"

// One web page that steps through runs tick by tick: its script, its style
// and the runs' data inline, nothing loaded from elsewhere.
namespace report {

// What one page holds at most: the bytes of its runs' ticks (their ready
// queues, run segments and events, shared out evenly among the runs), and the
// processes of each run, past which a chart of a row per process no longer
// serves.
inline constexpr std::size_t kPageTickBytes = std::size_t{8} << 20;
inline constexpr std::size_t kPageProcesses = 10000;

// The bytes of ticks each of `runs` runs may keep: the TickLog's budget.
inline std::size_t pageTickBytes(std::size_t runs) {
  return kPageTickBytes / (runs == 0 ? 1 : runs);
}

// A run read for the page, with its ticks as they were kept.
struct PageRun {
  const NamedRun& named;
  const TickLog& ticks;
};

// Why no page can be made of `runs` (too many processes), naming the run and
// the limit; empty when one can.
std::string pageRefusal(const std::vector<NamedRun>& runs);

// The page. With `practice`, of one run whose policy is known: the exercise
// with its key, the run shown only once asked for. Each run shows its ticks
// up to `tickBytes` of them (pageTickBytes()), and says what it left out.
void renderPage(Output& out, const std::vector<PageRun>& runs, bool practice,
                std::size_t tickBytes);

}  // namespace report
