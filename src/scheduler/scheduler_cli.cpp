// The options of `scheduler`: with the shared option texts, the one source
// that includes CLI11, as it is slow to compile.
#include "scheduler_cli.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console.h"
#include "option_text.h"
#include "run_choice.h"
#include "stream_error.h"
#include "trace_format.h"
#include "workload.h"
#include "workload_reader.h"

namespace {

// Exit status when a workload file cannot be opened or read, or when standard output cannot be
// written (WriteError).
constexpr int kFailed = 1;
// Exit status for refused options and for a WorkloadError; CLI11's own parse errors take whatever
// status option_text::parse gives.
constexpr int kUsage = 2;
// Round robin's longest quantum: the longest burst a workload may give.
constexpr int kMaxQuantum = workload_limits::kMaxBurst;

// Options that cannot be used (status 2), or a workload file that cannot be
// opened or read (status 1): the message says what is wrong.
struct Refusal {
  std::string message;
  // Most refusals keep this default; only givenWorkload's open and read failures set kFailed.
  int status = kUsage;
};

void complain(const std::string& message) {
  std::fprintf(stderr, "scheduler: %s\n", message.c_str());
}

// The value of a whole number option from `low` to `high`.
std::uint64_t wholeNumber(const std::string& option, const std::string& text, std::uint64_t low,
                          std::uint64_t high) {
  const std::optional<std::uint64_t> value = option_text::wholeNumber(text, low, high);
  if (!value) throw Refusal{option_text::wholeNumberRefusal(option, text, low, high)};
  return *value;
}

// An option's word in lower case: words are taken in any case.
std::string lowered(std::string text) {
  // std::tolower needs a value in unsigned char's range, so each byte is converted first; a byte
  // above 127 in a signed char would otherwise be negative.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// What the command line asks for.
struct Request {
  std::optional<Policy> policy;
  std::optional<int> count;
  std::optional<std::uint64_t> seed;
  std::optional<std::string> list;  // --processes
  std::optional<std::string> file;  // --workload
  bool printWorkload = false;
  // Kept apart from `rules` because `rules` defaults to the textbook's; the checks need to know
  // whether --rules was named at all, even as "textbook".
  bool rulesGiven = false;
  Rules rules = Rules::kTextbook;
  PolicySettings settings;
  // These flags record which switches were named, since `settings` holds defaults either way;
  // checkSwitches refuses a named switch whose policy is not chosen.
  bool quantumGiven = false;
  bool requeueGiven = false;
  bool orderGiven = false;
  DrawRanges ranges;
  // Filled in the order of the `ranges` table in runScheduler (arrivals, bursts, priorities), so
  // checkRanges names the first one given.
  std::vector<std::string> rangesGiven;  // the range options given, in the help's order
};

// The policies by the names --policy takes, in the order the help lists them.
struct PolicyName {
  const char* name;
  Policy policy;
};
// runScheduler matches --policy against these names and lists them all when the word is refused;
// nameOf searches the same table.
constexpr PolicyName kPolicyNames[] = {
    {"fcfs", Policy::kFcfs},         {"sjf", Policy::kSjf},
    {"srtf", Policy::kSrtf},         {"rr", Policy::kRoundRobin},
    {"priority", Policy::kPriority}, {"priority-preemptive", Policy::kPriorityPreemptive},
};

const char* nameOf(Policy policy) {
  for (const PolicyName& p : kPolicyNames) {
    if (p.policy == policy) return p.name;
  }
  // A policy missing from the table gets empty text.
  return "";
}

// Refuses the switches of one policy given with another, or with none.
void checkSwitches(const Request& r) {
  // Comparing an empty optional with a policy gives false, so with no --policy both round robin
  // switches are refused.
  const bool rr = r.policy == Policy::kRoundRobin;
  if (r.quantumGiven && !rr) throw Refusal{"--quantum needs --policy rr"};
  if (r.requeueGiven && !rr) throw Refusal{"--requeue needs --policy rr"};
  if (r.orderGiven && !(r.policy && usesPriorities(*r.policy))) {
    throw Refusal{"--priority-order needs --policy priority or priority-preemptive"};
  }
  // Only "--rules program" is limited here; with no policy at all, check refuses --rules later
  // with its own message.
  if (r.rulesGiven && r.rules == Rules::kProgram && r.policy && *r.policy != Policy::kSjf &&
      *r.policy != Policy::kSrtf) {
    throw Refusal{fmt::format(
        "--rules program is for sjf and srtf only, the interactive session's policies: {} "
        "follows the textbook's rules",
        nameOf(*r.policy))};
  }
}

// Refuses ranges that draw nothing the options can run.
void checkRanges(const Request& r) {
  if (r.rangesGiven.empty()) return;
  const std::string& first = r.rangesGiven.front();
  // For example, --bursts 2-9 without --count is refused naming --bursts.
  if (!r.count) throw Refusal{first + " needs --count: only a drawn workload has ranges"};
  // `rules` is kProgram only when --rules program was named, since the default is the textbook's.
  if (r.rules == Rules::kProgram) {
    throw Refusal{first +
                  " goes with the textbook's rules: --rules program draws as the interactive "
                  "session does"};
  }
  // An arrivals or bursts range suits any policy; a priorities range only suits a policy that uses
  // priorities.
  const bool priorities =
      std::find(r.rangesGiven.begin(), r.rangesGiven.end(), "--priorities") != r.rangesGiven.end();
  if (priorities && !(r.policy && usesPriorities(*r.policy))) {
    throw Refusal{"--priorities needs --policy priority or priority-preemptive"};
  }
  // The bursts add up to at most INT_MAX ticks, the longest run a loop counts.
  const long long most = static_cast<long long>(*r.count) * r.ranges.burstHigh;
  if (most > INT_MAX) {
    throw Refusal{fmt::format(
        "--count {} with bursts up to {} could add up to {} ticks: a run is at most {} ticks",
        *r.count, r.ranges.burstHigh, most, INT_MAX)};
  }
}

// Refuses the combinations that make no run; the order of the checks decides
// which fault is named when there are several.
void check(const Request& r) {
  const bool given = r.list || r.file;
  // A workload is either drawn or given, and this is checked first: with --count, --processes and
  // --workload together, the message names --count and --processes.
  if (r.count && given) {
    throw Refusal{
        fmt::format("--count and {} cannot be used together: a workload is either "
                    "drawn or given",
                    r.list ? "--processes" : "--workload")};
  }
  if (r.list && r.file) throw Refusal{"--processes and --workload cannot be used together"};
  // With no --count, a seed can only go with a drawn session, so a seed beside a given workload is
  // refused.
  if (r.seed && given) {
    throw Refusal{
        fmt::format("--seed and {} cannot be used together: a given workload is not "
                    "drawn",
                    r.list ? "--processes" : "--workload")};
  }
  // Switches are checked before ranges, so --quantum without rr and --bursts without --count
  // together report --quantum.
  checkSwitches(r);
  checkRanges(r);
  if (r.rulesGiven && r.printWorkload && !r.count) {
    throw Refusal{
        "--rules and --print-workload cannot be used together on a given workload: only draws "
        "follow rules"};
  }
  // Printing a given workload needs no policy; only a draw does, as the policy decides what is
  // drawn.
  if (r.printWorkload) {
    if (r.count && !r.policy) throw Refusal{"--count needs --policy, which decides the draws"};
    if (!r.count && !given) {
      throw Refusal{
          "--print-workload needs a workload: --count with --policy, --processes or "
          "--workload"};
    }
    // Returning here skips the run's checks below, which would demand a policy for a given
    // workload.
    return;
  }
  if (r.rulesGiven && !r.policy) throw Refusal{"--rules needs --policy and a workload"};
  if (r.policy && !r.count && !given) {
    throw Refusal{"--policy needs a workload: --count, --processes or --workload"};
  }
  // When several workload options are present the message names --count first, then --processes.
  if (!r.policy && (r.count || given)) {
    throw Refusal{fmt::format("{} needs --policy", r.count  ? "--count"
                                                   : r.list ? "--processes"
                                                            : "--workload")};
  }
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The workload the request gives or draws, read and checked whole, and the
// seed it was drawn from, if any.
struct Drawn {
  Workload jobs;
  std::optional<std::uint64_t> seed;
};

// Refuses a workload without priorities for a policy that needs them.
Workload checkedPriorities(const Request& r, Workload jobs) {
  // Only a given workload is checked (workloadOf calls this only without --count); printing a
  // workload needs no priorities.
  if (r.policy && usesPriorities(*r.policy) && !r.printWorkload && !hasPriorities(jobs)) {
    throw Refusal{fmt::format(
        "--policy {} needs a priority for every process: arrival:burst:priority items, a "
        "third column, or a priority column",
        nameOf(*r.policy))};
  }
  return jobs;
}

Workload givenWorkload(const Request& r) {
  // check has already refused --processes with --workload, so at most one of these branches
  // applies.
  if (r.list) return readProcessList(*r.list, "--processes");
  if (r.file) {
    // For "-" the holder keeps a null pointer, and unique_ptr calls no deleter on null, so
    // standard input is never closed.
    const bool standardInput = *r.file == "-";
    const std::string name = standardInput ? "standard input" : *r.file;
    File opened(standardInput ? nullptr : std::fopen(r.file->c_str(), "rb"), std::fclose);
    if (!standardInput && !opened) {
      // errno here is the one left by std::fopen.
      throw Refusal{fmt::format("cannot open {}: {}", name, std::strerror(errno)), kFailed};
    }
    try {
      // Only ReadError is caught here; anything else thrown passes up to runScheduler's handlers.
      return readWorkloadFile(standardInput ? stdin : opened.get(), name);
    } catch (const ReadError& e) {
      throw Refusal{fmt::format("cannot read {}: {}", name, e.what()), kFailed};
    }
  }
  return {};
}

Drawn workloadOf(const Request& r) {
  // A given workload carries no seed, so its heading names none.
  if (!r.count) return {checkedPriorities(r, givenWorkload(r)), std::nullopt};
  // check required --policy whenever --count is given, so *r.policy is set in both draw paths
  // below.
  if (r.rules == Rules::kProgram) {
    // The interactive session's draws: rand() unless a seed is given.
    Draws draws = r.seed ? Draws::seeded(*r.seed) : Draws::unseeded();
    return {drawWorkload(*r.policy, *r.count, draws), r.seed};
  }
  // The textbook's draws are always seeded: without --seed a fresh one is taken and named in the
  // heading, so the same workload can be drawn again with --seed.
  const std::uint64_t seed = r.seed ? *r.seed : freshSeed();
  Draws draws = Draws::seeded(seed);
  return {drawTextbookWorkload(*r.count, usesPriorities(*r.policy), draws, r.ranges), seed};
}

// Writes what the request asks for: the workload, or the heading and the run.
void write(const Request& r, const Drawn& drawn) {
  if (r.printWorkload) {
    // The seed is passed by address, or null when the workload was given.
    writeWorkload(drawn.jobs, drawn.seed ? &*drawn.seed : nullptr);
  } else {
    // checkSwitches allows --rules program only with sjf and srtf, and every policy has a textbook
    // row, so chooseRun finds a run here instead of throwing.
    writeChosenRun(chooseRun(*r.policy, r.rules, Origin::kOptions), drawn.jobs, r.settings,
                   drawn.seed);
  }
  // Flushing before returning lets a failed write surface as WriteError, giving status 1 rather
  // than an unnoticed loss.
  requireWritten(std::fflush(stdout) == 0);
}

}  // namespace

int runScheduler(int argc, char** argv) {
  // With no arguments at all, CLI11 is never set up.
  if (argc <= 1) return runConsole();

  CLI::App app{
      "Simulates the scheduling of processes on one processor and writes the run tick\n"
      "by tick: first come, first served (FCFS), shortest job first (SJF), shortest\n"
      "remaining time first (SRTF), round robin (RR) or priority. Without options it\n"
      "asks for the number of processes and SJF or SRTF, and draws the processes at\n"
      "random. With --policy and a workload (--count, --processes or --workload) it\n"
      "runs without asking, under the textbook's rules.",
      "scheduler"};
  option_text::setUp(app, "scheduler " SCHEDULER_VERSION);
  // Each option is taken as text and converted below, so every refusal is worded by option_text
  // and this file.
  std::string policy;
  std::string count;
  std::string seed;
  std::string list;
  std::string file;
  std::string rules;
  std::string quantum;
  std::string requeue;
  std::string order;
  std::string arrivals;
  std::string bursts;
  std::string priorities;
  Request request;
  auto* policyOption =
      app.add_option("-p,--policy", policy, "fcfs, sjf, srtf, rr, priority or priority-preemptive")
          ->type_name("POLICY");
  auto* countOption =
      app.add_option("-n,--count", count, "Draw N processes (1 to 100000)")->type_name("N");
  auto* seedOption = app.add_option("-s,--seed", seed,
                                    "Draw from the generator seeded with N (default: a fresh "
                                    "seed, named in the heading)")
                         ->type_name("N");
  auto* listOption = app.add_option("-l,--processes", list,
                                    "Run these processes: arrival:burst,... (or burst), or "
                                    "arrival:burst:priority,...")
                         ->type_name("LIST");
  auto* fileOption =
      app.add_option("-w,--workload", file, "Run the processes of FILE (- for standard input)")
          ->type_name("FILE");
  auto* rulesOption = app.add_option("-r,--rules", rules,
                                     "textbook (default) or program: the interactive "
                                     "session's rules, for sjf and srtf")
                          ->type_name("RULES");
  auto* quantumOption =
      app.add_option("-q,--quantum", quantum, "Round robin's quantum: N ticks (default 1)")
          ->type_name("N");
  auto* requeueOption = app.add_option("--requeue", requeue,
                                       "after-arrivals (default) or before-arrivals: where a "
                                       "process whose quantum ran out goes")
                            ->type_name("RULE");
  auto* orderOption = app.add_option("--priority-order", order,
                                     "low-first (default: a lower number is a higher "
                                     "priority) or high-first")
                          ->type_name("ORDER");
  auto* arrivalsOption = app.add_option("--arrivals", arrivals,
                                        "With --count: draw arrivals from LO to HI (default 0-8)")
                             ->type_name("LO-HI");
  auto* burstsOption =
      app.add_option("--bursts", bursts, "With --count: draw bursts from LO to HI (default 1-15)")
          ->type_name("LO-HI");
  auto* prioritiesOption =
      app.add_option("--priorities", priorities,
                     "With --count: draw priorities from LO to HI (default 1-5)")
          ->type_name("LO-HI");
  // The flag writes straight into the request, which the checks read as-is.
  app.add_flag("--print-workload", request.printWorkload,
               "Write the workload as a --workload file and stop");
  app.footer(
      "Examples:\n"
      "  scheduler --policy srtf --processes 0:8,1:4,2:9,3:5\n"
      "  scheduler --policy rr --quantum 4 --processes 0:3,2:6,4:4,6:5,8:2\n"
      "  scheduler --policy priority --processes 0:10:3,0:1:1,0:2:4,0:1:5,0:5:2\n"
      "  scheduler --policy srtf --count 6 --seed 42 > run.txt\n"
      "  scheduler --policy srtf --count 6 --arrivals 0-4 --bursts 2-9 > run.txt\n"
      "  scheduler --policy sjf --count 6 --seed 42 --print-workload > exercise.txt\n"
      "  scheduler --policy sjf --workload exercise.txt | scheduler-report");

  // When parsing yields a status, the command ends with it before any option is converted.
  if (const std::optional<int> status = option_text::parse(app, argc, argv)) return *status;
  try {
    if (policyOption->count() > 0) {
      const std::string name = lowered(policy);
      std::vector<std::string> names;
      for (const PolicyName& p : kPolicyNames) {
        names.emplace_back(p.name);
        // Every name is collected even after a match, as the refusal lists them all.
        if (name == p.name) request.policy = p.policy;
      }
      if (!request.policy) throw Refusal{option_text::wordRefusal("--policy", names, policy)};
    }
    if (countOption->count() > 0) {
      // The upper bound keeps the value within int, so the cast cannot overflow.
      request.count = static_cast<int>(
          wholeNumber("--count", count, 1, static_cast<std::uint64_t>(trace::kMaxProcesses)));
    }
    if (seedOption->count() > 0) {
      // Any 64-bit value is a seed, including 0.
      request.seed = wholeNumber("--seed", seed, 0, UINT64_MAX);
    }
    if (rulesOption->count() > 0) {
      const std::string name = lowered(rules);
      if (name != "program" && name != "textbook") {
        throw Refusal{option_text::wordRefusal("--rules", {"textbook", "program"}, rules)};
      }
      request.rulesGiven = true;
      request.rules = name == "textbook" ? Rules::kTextbook : Rules::kProgram;
    }
    if (quantumOption->count() > 0) {
      request.quantumGiven = true;
      // A quantum runs from 1 tick up to the longest burst a workload may give.
      request.settings.quantum = static_cast<int>(
          wholeNumber("--quantum", quantum, 1, static_cast<std::uint64_t>(kMaxQuantum)));
    }
    if (requeueOption->count() > 0) {
      const std::string name = lowered(requeue);
      if (name != "after-arrivals" && name != "before-arrivals") {
        throw Refusal{
            option_text::wordRefusal("--requeue", {"after-arrivals", "before-arrivals"}, requeue)};
      }
      request.requeueGiven = true;
      request.settings.requeue =
          name == "after-arrivals" ? Requeue::kAfterArrivals : Requeue::kBeforeArrivals;
    }
    if (orderOption->count() > 0) {
      const std::string name = lowered(order);
      if (name != "low-first" && name != "high-first") {
        throw Refusal{
            option_text::wordRefusal("--priority-order", {"low-first", "high-first"}, order)};
      }
      request.orderGiven = true;
      request.settings.order =
          name == "low-first" ? PriorityOrder::kLowFirst : PriorityOrder::kHighFirst;
    }
    // Each range from the lowest to the highest value a workload may give.
    const struct {
      // Each row binds an option to its text and to the two request fields it sets, so the loop
      // below converts all three ranges alike; priorities may start at 0, arrivals at 0 and bursts
      // at 1.
      CLI::Option* option;
      const std::string& text;
      int low;
      int high;
      int& first;
      int& last;
    } ranges[] = {
        {arrivalsOption, arrivals, 0, workload_limits::kMaxArrival, request.ranges.arrivalLow,
         request.ranges.arrivalHigh},
        {burstsOption, bursts, 1, workload_limits::kMaxBurst, request.ranges.burstLow,
         request.ranges.burstHigh},
        {prioritiesOption, priorities, 0, workload_limits::kMaxPriority, request.ranges.priorityLow,
         request.ranges.priorityHigh},
    };
    for (const auto& range : ranges) {
      if (range.option->count() == 0) continue;
      const std::string name = range.option->get_name();
      const auto low = static_cast<std::uint64_t>(range.low);
      const auto high = static_cast<std::uint64_t>(range.high);
      const std::optional<option_text::Range> given = option_text::range(range.text, low, high);
      if (!given) throw Refusal{option_text::rangeRefusal(name, range.text, low, high)};
      // A range such as 9-2 parses within the bounds but runs backwards, and gets a message of its
      // own.
      if (given->low > given->high) {
        throw Refusal{option_text::backwardsRangeRefusal(name, range.text)};
      }
      range.first = static_cast<int>(given->low);
      range.last = static_cast<int>(given->high);
      // The name pushed here is what checkRanges compares with "--priorities".
      request.rangesGiven.push_back(name);
    }
    // These are set whenever the option was named, so even an empty list counts as a given
    // workload.
    if (listOption->count() > 0) request.list = list;
    if (fileOption->count() > 0) request.file = file;
    check(request);

    // Only --seed, or no option at all, reaches the session; --print-workload alone was already
    // refused by check.
    if (!request.policy && !request.count && !request.list && !request.file &&
        !request.rulesGiven && !request.quantumGiven && !request.requeueGiven &&
        !request.orderGiven && request.rangesGiven.empty()) {
      // The interactive session, with --seed or with no option at all ("--").
      return runConsole(request.seed ? Draws::seeded(*request.seed) : Draws::unseeded());
    }
    // The workload is read or drawn whole before anything is written, so a refused workload leaves
    // standard output empty.
    write(request, workloadOf(request));
  } catch (const Refusal& e) {
    complain(e.message);
    return e.status;
  } catch (const WorkloadError& e) {
    // A WorkloadError counts as unusable input, status 2, like a refusal.
    complain(e.what());
    return kUsage;
  } catch (const WriteError& e) {
    // A write failure is reported in the trace's own format rather than through complain.
    std::fprintf(stderr, trace::kWriteErrorFormat, e.what());
    return kFailed;
  }
  return 0;
}
