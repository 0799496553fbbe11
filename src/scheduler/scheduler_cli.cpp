// The options of `scheduler`: with the shared option texts, the one source
// that includes CLI11, as it is slow to compile.
#include "scheduler_cli.h"

#include <fmt/core.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "console.h"
#include "option_text.h"
#include "run_choice.h"
#include "stream_error.h"
#include "trace_format.h"
#include "workload.h"
#include "workload_reader.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Options that cannot be used (status 2), or a workload file that cannot be
// opened or read (status 1): the message says what is wrong.
struct Refusal {
  std::string message;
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
  bool rulesGiven = false;
  Rules rules = Rules::kProgram;
};

// Refuses the combinations that make no run; the order of the checks decides
// which fault is named when there are several.
void check(const Request& r) {
  const bool given = r.list || r.file;
  if (r.count && given) {
    throw Refusal{
        fmt::format("--count and {} cannot be used together: a workload is either "
                    "drawn or given",
                    r.list ? "--processes" : "--workload")};
  }
  if (r.list && r.file) throw Refusal{"--processes and --workload cannot be used together"};
  if (r.seed && given) {
    throw Refusal{
        fmt::format("--seed and {} cannot be used together: a given workload is not "
                    "drawn",
                    r.list ? "--processes" : "--workload")};
  }
  if (r.rulesGiven && r.printWorkload) {
    throw Refusal{"--rules and --print-workload cannot be used together: a workload has no rules"};
  }
  if (r.printWorkload) {
    if (r.count && !r.policy) throw Refusal{"--count needs --policy, which decides the draws"};
    if (!r.count && !given) {
      throw Refusal{
          "--print-workload needs a workload: --count with --policy, --processes or "
          "--workload"};
    }
    return;
  }
  if (r.rulesGiven && !r.policy) throw Refusal{"--rules needs --policy and a workload"};
  if (r.policy && !r.count && !given) {
    throw Refusal{"--policy needs a workload: --count, --processes or --workload"};
  }
  if (!r.policy && (r.count || given)) {
    throw Refusal{fmt::format("{} needs --policy", r.count  ? "--count"
                                                   : r.list ? "--processes"
                                                            : "--workload")};
  }
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The workload the request gives or draws, read and checked whole.
Workload workloadOf(const Request& r) {
  if (r.list) return readProcessList(*r.list, "--processes");
  if (r.file) {
    const bool standardInput = *r.file == "-";
    const std::string name = standardInput ? "standard input" : *r.file;
    File opened(standardInput ? nullptr : std::fopen(r.file->c_str(), "rb"), std::fclose);
    if (!standardInput && !opened) {
      throw Refusal{fmt::format("cannot open {}: {}", name, std::strerror(errno)), kFailed};
    }
    try {
      return readWorkloadFile(standardInput ? stdin : opened.get(), name);
    } catch (const ReadError& e) {
      throw Refusal{fmt::format("cannot read {}: {}", name, e.what()), kFailed};
    }
  }
  Draws draws = r.seed ? Draws::seeded(*r.seed) : Draws::unseeded();
  return drawWorkload(*r.policy, *r.count, draws);
}

// Writes what the request asks for: the workload, or the heading and the run.
void write(const Request& r, const Workload& jobs) {
  if (r.printWorkload) {
    writeWorkload(jobs);
  } else {
    writeChosenRun(chooseRun(*r.policy, r.rules, Origin::kOptions), jobs);
  }
  requireWritten(std::fflush(stdout) == 0);
}

}  // namespace

int runScheduler(int argc, char** argv) {
  if (argc <= 1) return runConsole();

  CLI::App app{
      "Simulates the scheduling of processes on one processor, shortest job first (SJF)\n"
      "or shortest remaining time first (SRTF), and writes the run tick by tick.\n"
      "Without options it asks for the number of processes and the policy, and draws\n"
      "the processes at random. With --policy and a workload (--count, --processes\n"
      "or --workload) it runs without asking.",
      "scheduler"};
  option_text::setUp(app, "scheduler " SCHEDULER_VERSION);
  std::string policy;
  std::string count;
  std::string seed;
  std::string list;
  std::string file;
  std::string rules;
  Request request;
  auto* policyOption =
      app.add_option("-p,--policy", policy, "sjf or srtf: shortest job or remaining time first")
          ->type_name("POLICY");
  auto* countOption =
      app.add_option("-n,--count", count, "Draw N processes (1 to 100000)")->type_name("N");
  auto* seedOption =
      app.add_option("-s,--seed", seed, "Draw from the generator seeded with N")->type_name("N");
  auto* listOption =
      app.add_option("-l,--processes", list, "Run these processes: arrival:burst,... (or burst)")
          ->type_name("LIST");
  auto* fileOption =
      app.add_option("-w,--workload", file, "Run the processes of FILE (- for standard input)")
          ->type_name("FILE");
  auto* rulesOption = app.add_option("-r,--rules", rules,
                                     "program (default) or textbook: the textbook idles "
                                     "before arrivals; the running process keeps ties")
                          ->type_name("RULES");
  app.add_flag("--print-workload", request.printWorkload,
               "Write the workload as a --workload file and stop");
  app.footer(
      "Examples:\n"
      "  scheduler --policy srtf --processes 0:8,1:4,2:9,3:5\n"
      "  scheduler --policy srtf --count 6 --seed 42 --rules textbook > run.txt\n"
      "  scheduler --policy sjf --count 6 --seed 42 --print-workload > exercise.txt\n"
      "  scheduler --policy sjf --workload exercise.txt | scheduler-report");

  if (const std::optional<int> status = option_text::parse(app, argc, argv)) return *status;
  try {
    if (policyOption->count() > 0) {
      const std::string name = lowered(policy);
      if (name != "sjf" && name != "srtf") {
        throw Refusal{option_text::wordRefusal("--policy", {"sjf", "srtf"}, policy)};
      }
      request.policy = name == "sjf" ? Policy::kSjf : Policy::kSrtf;
    }
    if (countOption->count() > 0) {
      request.count = static_cast<int>(
          wholeNumber("--count", count, 1, static_cast<std::uint64_t>(trace::kMaxProcesses)));
    }
    if (seedOption->count() > 0) {
      request.seed = wholeNumber("--seed", seed, 0, UINT64_MAX);
    }
    if (rulesOption->count() > 0) {
      const std::string name = lowered(rules);
      if (name != "program" && name != "textbook") {
        throw Refusal{option_text::wordRefusal("--rules", {"program", "textbook"}, rules)};
      }
      request.rulesGiven = true;
      request.rules = name == "textbook" ? Rules::kTextbook : Rules::kProgram;
    }
    if (listOption->count() > 0) request.list = list;
    if (fileOption->count() > 0) request.file = file;
    check(request);

    if (!request.policy && !request.count && !request.list && !request.file &&
        !request.rulesGiven) {
      // The interactive session, with --seed or with no option at all ("--").
      return runConsole(request.seed ? Draws::seeded(*request.seed) : Draws::unseeded());
    }
    const Workload jobs = workloadOf(request);
    write(request, jobs);
  } catch (const Refusal& e) {
    complain(e.message);
    return e.status;
  } catch (const WorkloadError& e) {
    complain(e.what());
    return kUsage;
  } catch (const WriteError& e) {
    std::fprintf(stderr, trace::kWriteErrorFormat, e.what());
    return kFailed;
  }
  return 0;
}
