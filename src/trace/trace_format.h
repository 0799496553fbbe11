#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string_view>

// The texts the simulator writes, in the order a run writes them. The report
// reads a run back by these same texts, so writer and reader cannot disagree.
namespace trace {

// Largest process count the program simulates. Far below what would overflow
// the tick count (at most 15 ticks a process) or strain memory; at this size a
// single run already writes hundreds of gigabytes.
inline constexpr int kMaxProcesses = 100000;

// The interactive session's prompts, as the program writes them: the count's
// prompt, the menu (written with puts, so a line break follows) and the
// choice's prompt, each before the number it reads.
inline constexpr char kCountPrompt[] = "Enter the no. of processes :";
inline constexpr char kMenu[] = " 1.SJF\n 2.SRTF\n 3.EXIT";
inline constexpr char kChoicePrompt[] = "\n Enter choice";
inline constexpr char kInvalidChoice[] = "\n Enter valid choice";
inline constexpr char kTooManyFormat[] = "\nToo many processes: at most %d can be simulated\n";
// Shortest remaining time first asks for the workload, then draws it at random.
inline constexpr char kSrtfPrompt[] = "Enter the arrival time and burst time of each process ";

// The same texts as lines, the way a reader of the output meets them: split at
// the line breaks, with what was typed not echoed. The last prompt line is
// followed by the SRTF prompt (SRTF), the listing (SJF), the invalid choice,
// the refusal of the count, or nothing (EXIT).
inline constexpr std::string_view kPromptLines[] = {"Enter the no. of processes : 1.SJF", " 2.SRTF",
                                                    " 3.EXIT", "", " Enter choice"};
inline constexpr std::string_view kSrtfChoiceLine =
    " Enter choiceEnter the arrival time and burst time of each process ";
inline constexpr std::string_view kInvalidChoiceLine = " Enter valid choice";
inline constexpr std::string_view kTooManyLine =
    "Too many processes: at most 100000 can be simulated";

// A run started with options, without prompts, writes one heading that names
// its policy in place of them; the listing's leading line break ends it.
inline constexpr char kHeadingSjf[] = "Policy: SJF (shortest job first)";
inline constexpr char kHeadingSrtf[] = "Policy: SRTF (shortest remaining time first)";
// A run under the textbook rules says so at the end of its heading.
inline constexpr char kHeadingSjfTextbook[] = "Policy: SJF (shortest job first), textbook rules";
inline constexpr char kHeadingSrtfTextbook[] =
    "Policy: SRTF (shortest remaining time first), textbook rules";

// The textbook's rules are the only ones of the other policies; their
// headings are made from these texts ({fmt} formats) and always end with
// kTextbookRules. Round robin names its quantum and where a process whose
// quantum ran out goes ("after" or "before" the tick's arrivals); priority
// names which number comes first ("lower" or "higher").
inline constexpr char kHeadingFcfs[] = "Policy: FCFS (first come, first served)";
inline constexpr char kHeadingRoundRobinFormat[] =
    "Policy: RR (round robin, quantum {}, requeue {} arrivals)";
inline constexpr char kHeadingPriorityFormat[] =
    "Policy: priority (without preemption, {} number first)";
inline constexpr char kHeadingPriorityPreemptiveFormat[] =
    "Policy: priority (preemptive, {} number first)";
inline constexpr char kTextbookRules[] = ", textbook rules";
// A run whose workload was drawn names the seed last, so that `--seed N`
// repeats it: "Policy: SJF (shortest job first), textbook rules, seed 42".
// Without a seed the heading is as above, as it has always been.
inline constexpr char kSeedFormat[] = ", seed {}";
// The first line of a drawn workload written with --print-workload: a comment
// to the workload reader.
inline constexpr char kWorkloadSeedFormat[] = "# seed {}";

inline constexpr char kListingHeader[] = "\nGiven processes with their id";
inline constexpr std::string_view kListingHeaderLine = "Given processes with their id";
// One listed process: arrival, burst, id.
inline constexpr char kListingEntryFormat[] = "\n%d %d %d\n";
// One listed process of a workload with priorities: arrival, burst, id,
// priority.
inline constexpr char kListingEntryWithPriorityFormat[] = "\n%d %d %d %d\n";
// Written with puts after the listing, so "\n\n" in all.
inline constexpr char kListingEnd[] = "\n";

// One tick: the running process, then the ones behind it, then an empty line.
inline constexpr char kRunning[] = "Running Process:";
inline constexpr char kReadyQueue[] = "Ready Queue: ";
inline constexpr char kReadyEntryBefore[] = " ";
inline constexpr char kReadyEntryAfter[] = " |";
inline constexpr char kTickEnd[] = "\n\n";
// Under the textbook rules, a tick on which no process with work left has
// arrived: this line in place of the running one, and no ready queue.
inline constexpr char kIdle[] = "Idle";

// The lengths of the tick's fixed texts, without their terminating nul.
inline constexpr std::size_t kRunningLength = sizeof kRunning - 1;
inline constexpr std::size_t kReadyQueueLength = sizeof kReadyQueue - 1;
inline constexpr std::size_t kReadyEntryBeforeLength = sizeof kReadyEntryBefore - 1;
inline constexpr std::size_t kReadyEntryAfterLength = sizeof kReadyEntryAfter - 1;
inline constexpr std::size_t kTickEndLength = sizeof kTickEnd - 1;

// Not part of a run: written on standard error when standard output cannot be
// written, or standard input cannot be read, followed by the reason.
inline constexpr char kWriteErrorFormat[] = "scheduler: write error: %s\n";
inline constexpr char kReadErrorFormat[] = "scheduler: read error: %s\n";

namespace check {

// Whether `text` is exactly `parts`, one after the other.
constexpr bool concatenates(std::string_view text, std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) {
    if (text.substr(0, part.size()) != part) return false;
    text.remove_prefix(part.size());
  }
  return text.empty();
}

// Whether `lines`, joined by line breaks, spell `text` exactly.
constexpr bool spells(const std::string_view* lines, std::size_t count, std::string_view text) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      if (text.empty() || text.front() != '\n') return false;
      text.remove_prefix(1);
    }
    if (text.substr(0, lines[i].size()) != lines[i]) return false;
    text.remove_prefix(lines[i].size());
  }
  return text.empty();
}

// The prompts as they stand in the output, spelled out once so that the
// written texts and the lines above are held to each other at compile time.
inline constexpr std::string_view kWrittenPrompts =
    "Enter the no. of processes : 1.SJF\n 2.SRTF\n 3.EXIT\n\n Enter choice";

}  // namespace check

static_assert(check::concatenates(check::kWrittenPrompts,
                                  {kCountPrompt, kMenu, "\n", kChoicePrompt}));
static_assert(check::spells(kPromptLines, std::size(kPromptLines), check::kWrittenPrompts));
static_assert(check::concatenates(kSrtfChoiceLine, {kPromptLines[4], kSrtfPrompt}));
static_assert(check::concatenates(kInvalidChoice, {"\n", kInvalidChoiceLine}));
static_assert(check::concatenates(kListingHeader, {"\n", kListingHeaderLine}));
static_assert(check::concatenates(kHeadingSjfTextbook, {kHeadingSjf, kTextbookRules}));
static_assert(check::concatenates(kHeadingSrtfTextbook, {kHeadingSrtf, kTextbookRules}));

}  // namespace trace
