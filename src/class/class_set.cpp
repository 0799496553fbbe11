/*
 * Builds the exercises of a set. A variant's seed is drawn from the set's seed by SplitMix64
 * steps, and its workload is drawn from that seed. The simulator's own output is captured from
 * standard output and read back into a run summary. drawVariant repeats this with further seeds
 * until the run shows its policy's lesson. Where the lesson is an order, it compares against an
 * FCFS run of the same jobs. commandOf gives the scheduler command line that writes the same
 * trace, naming only settings and ranges that are not the defaults.
 */
#include "class_set.h"

#include <fmt/core.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include "input_text.h"
#include "metrics.h"
#include "run_choice.h"
#include "stream_error.h"
#include "trace_reader.h"

namespace classroom {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Standard output pointed at a temporary file while `write` runs, and what it
// wrote there. The simulator writes its runs on standard output, and nowhere
// else.
std::string captured(const std::function<void()>& write) {
  // One temporary file serves the whole process, truncated and rewound after each capture, so each
  // capture starts at offset 0. If tmpfile fails, the file stays null and every call throws.
  static const File file(std::tmpfile(), std::fclose);  // one for every run, emptied after each
  if (!file) throw WriteError(errno);
  const int fd = fileno(file.get());
  // Flushed first, so bytes already buffered go to the real standard output and not into the
  // capture.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);  // -1 when standard output is closed
  if (dup2(fd, STDOUT_FILENO) < 0) throw WriteError(errno);
  // Standard output goes back where it was, whatever `write` does.
  struct Restore {
    int saved;
    // Runs even when `write` throws. The flush and clearerr keep bytes and an error flag from the
    // capture off the restored stream. When standard output was closed to begin with, it is closed
    // again.
    ~Restore() {
      std::fflush(stdout);
      std::clearerr(stdout);
      if (saved >= 0) {
        dup2(saved, STDOUT_FILENO);
        close(saved);
      } else {
        close(STDOUT_FILENO);
      }
    }
  } restore{saved};
  write();
  // Everything still buffered must reach the file before its size is read.
  requireWritten(std::fflush(stdout) == 0);
  // The offset is the byte count written since the file was last emptied. pread reads from 0
  // without moving the offset; the file is then truncated and rewound for the next capture.
  std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_CUR)), '\0');
  if (pread(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
      ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
    throw WriteError(errno);
  }
  return text;
}

bool sameSegments(const report::RunSummary& a, const report::RunSummary& b) {
  if (a.segments.size() != b.segments.size()) return false;
  auto other = b.segments.begin();
  for (const report::Segment& s : a.segments) {
    const report::Segment& t = *other;
    // Compared pair by pair, in order: any difference in id, start or end, or in their count,
    // makes the runs differ.
    if (s.id != t.id || s.start != t.start || s.end != t.end) return false;
    ++other;
  }
  return true;
}

}  // namespace

Lesson lessonOf(::Policy policy) {
  switch (policy) {
    case ::Policy::kSjf:
    case ::Policy::kPriority:
      // Non-preemptive SJF and priority can only show themselves by running jobs in an order FCFS
      // would not.
      return Lesson::kOtherThanFcfs;
    case ::Policy::kSrtf:
    case ::Policy::kPriorityPreemptive:
      return Lesson::kPreemption;
    case ::Policy::kRoundRobin:
      return Lesson::kQuantumRunsOut;
    case ::Policy::kFcfs:
      break;
  }
  // FCFS has nothing to show, so each of its draws is accepted.
  return Lesson::kAnything;
}

std::string_view lessonWords(Lesson lesson) {
  switch (lesson) {
    case Lesson::kOtherThanFcfs:
      return "an order other than FCFS's";
    case Lesson::kPreemption:
      return "a preemption";
    case Lesson::kQuantumRunsOut:
      return "a quantum that runs out while another process waits";
    case Lesson::kAnything:
      break;
  }
  return "anything";
}

std::string_view policyOption(::Policy policy) {
  switch (policy) {
    case ::Policy::kFcfs:
      return "fcfs";
    case ::Policy::kSjf:
      return "sjf";
    case ::Policy::kSrtf:
      return "srtf";
    case ::Policy::kRoundRobin:
      return "rr";
    case ::Policy::kPriority:
      return "priority";
    case ::Policy::kPriorityPreemptive:
      break;
  }
  return "priority-preemptive";
}

std::uint64_t variantSeed(std::uint64_t setSeed, int position, int draw) {
  std::uint64_t state = setSeed;
  std::uint64_t seed = 0;
  // The state moves on `position` steps, so position 1 takes the generator's first output from the
  // set's seed.
  for (int i = 0; i < position; ++i) seed = splitMix64(state);
  // A second generator seeded with the variant's seed gives its redraws. Draw 0 is that seed
  // itself; draw 2 is the second output from it.
  std::uint64_t redraws = seed;
  for (int i = 0; i < draw; ++i) seed = splitMix64(redraws);
  return seed;
}

Workload drawnWorkload(const SetDesign& design, std::uint64_t seed) {
  Draws draws = Draws::seeded(seed);
  return drawTextbookWorkload(design.count, usesPriorities(design.policy), draws, design.ranges);
}

std::string simulatedTrace(const Workload& jobs, ::Policy policy, const ::PolicySettings& settings,
                           std::optional<std::uint64_t> seed) {
  return captured([&] {
    writeChosenRun(chooseRun(policy, Rules::kTextbook, Origin::kOptions), jobs, settings, seed);
  });
}

std::string variantTrace(const SetDesign& design, std::uint64_t seed) {
  return simulatedTrace(drawnWorkload(design, seed), design.policy, design.settings, seed);
}

std::string commandOf(const SetDesign& design, std::uint64_t seed) {
  std::string command = fmt::format("scheduler --policy {}", policyOption(design.policy));
  const ::PolicySettings& s = design.settings;
  // The quantum and requeue options are only for round robin; the priority order only for policies
  // with priorities.
  if (design.policy == ::Policy::kRoundRobin) {
    command += fmt::format(" --quantum {}", s.quantum);
    if (s.requeue == Requeue::kBeforeArrivals) command += " --requeue before-arrivals";
  }
  if (usesPriorities(design.policy) && s.order == PriorityOrder::kHighFirst) {
    command += " --priority-order high-first";
  }
  command += fmt::format(" --count {}", design.count);
  // Ranges are compared with a default DrawRanges, so default ranges are left out. Equal bounds
  // print one number, as "--bursts 5".
  const DrawRanges defaults;
  const DrawRanges& r = design.ranges;
  const auto range = [&command](const char* option, int low, int high) {
    command += low == high ? fmt::format(" {} {}", option, low)
                           : fmt::format(" {} {}-{}", option, low, high);
  };
  if (r.arrivalLow != defaults.arrivalLow || r.arrivalHigh != defaults.arrivalHigh) {
    range("--arrivals", r.arrivalLow, r.arrivalHigh);
  }
  if (r.burstLow != defaults.burstLow || r.burstHigh != defaults.burstHigh) {
    range("--bursts", r.burstLow, r.burstHigh);
  }
  if (usesPriorities(design.policy) &&
      (r.priorityLow != defaults.priorityLow || r.priorityHigh != defaults.priorityHigh)) {
    range("--priorities", r.priorityLow, r.priorityHigh);
  }
  return command + fmt::format(" --seed {}", seed);
}

report::RunSummary runOf(std::string_view trace) {
  report::TraceReader reader;
  reader.feed(trace);
  return reader.finish();
}

bool showsItsPolicy(const SetDesign& design, const Workload& jobs, const report::RunSummary& run) {
  switch (lessonOf(design.policy)) {
    case Lesson::kPreemption:
    case Lesson::kQuantumRunsOut:
      // Round robin gives the processor away from a process with work left
      // only when its quantum runs out while another waits.
      return report::computeFigures(run).preemptions > 0;
    case Lesson::kOtherThanFcfs:
      // The same jobs are run under FCFS with default settings. The same segments mean the draw
      // teaches nothing about this policy. This costs a second simulation per draw.
      return !sameSegments(run, runOf(simulatedTrace(jobs, ::Policy::kFcfs, {})));
    case Lesson::kAnything:
      break;
  }
  return true;
}

Variant drawVariant(const SetDesign& design, std::uint64_t setSeed, int position, std::string label,
                    std::string name) {
  Variant variant{std::move(label), std::move(name), position, 0, 0};
  // Draws count from 0; variant.draws records them from 1, so a first draw that shows the policy
  // gives 1.
  for (int draw = 0; draw < set_limits::kMostDraws; ++draw) {
    variant.seed = variantSeed(setSeed, position, draw);
    variant.draws = draw + 1;
    // With anyDraw, the variant is returned before any simulation, always on draw 0's seed.
    if (design.anyDraw) return variant;
    const Workload jobs = drawnWorkload(design, variant.seed);
    const std::string trace = simulatedTrace(jobs, design.policy, design.settings, variant.seed);
    if (showsItsPolicy(design, jobs, runOf(trace))) return variant;
  }
  // Reached only after every allowed draw failed; the message names the variant's label and what
  // it had to show.
  throw NoDrawShows(fmt::format(
      "none of {} draws for {} shows {} under {}: draw from other ranges, or take the draws as "
      "they come with --any-draw",
      set_limits::kMostDraws, input_text::quoted(variant.label),
      lessonWords(lessonOf(design.policy)), policyOption(design.policy)));
}

}  // namespace classroom
