// The options of `scheduler-class`: with the shared option texts, the one
// source of the command that includes CLI11, as it is slow to compile.
#include "class_cli.h"

#include <fmt/core.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "class_list.h"
#include "class_set.h"
#include "gradebook.h"
#include "input_error.h"
#include "named_input.h"
#include "option_text.h"
#include "output.h"
#include "run_wording.h"
#include "safe_file.h"
#include "set_folder.h"
#include "stream_error.h"
#include "workload_reader.h"

namespace {

// Status 1 is for input or output that fails (an unreadable file, a write error); status 2, which
// every Refusal takes unless it says otherwise, is for options that cannot be used.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Options that cannot be used, or a file that cannot: the message and the
// status.
struct Refusal {
  // The text alone; complain puts the command's name before it.
  std::string message;
  int status = kUsage;
};

// Standard output is flushed first, so that anything already printed comes before the message when
// both streams go to one terminal.
void complain(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "scheduler-class: %s\n", message.c_str());
}

std::string lowered(std::string text) {
  // The cast to unsigned char keeps std::tolower defined for bytes above 127, which a plain char
  // would pass as negative.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::uint64_t wholeNumber(const std::string& option, const std::string& text, std::uint64_t low,
                          std::uint64_t high) {
  // The value must be digits within low to high; otherwise the refusal names the option, the text
  // and both bounds, with status 2.
  const std::optional<std::uint64_t> value = option_text::wholeNumber(text, low, high);
  if (!value) throw Refusal{option_text::wholeNumberRefusal(option, text, low, high)};
  return *value;
}

// A word of `words`, in any case, as the option's value.
std::string word(const std::string& option, const std::string& text,
                 const std::vector<std::string>& words) {
  // Matching is done on the lowered text and the entry of `words` is returned, so `--policy SRTF`
  // yields "srtf".
  const std::string name = lowered(text);
  for (const std::string& w : words) {
    if (w == name) return w;
  }
  throw Refusal{option_text::wordRefusal(option, words, text)};
}

// The range an option gives, within `low` to `high`.
std::pair<int, int> range(const std::string& option, const std::string& text, int low, int high) {
  const auto lowest = static_cast<std::uint64_t>(low);
  const auto highest = static_cast<std::uint64_t>(high);
  const std::optional<option_text::Range> given = option_text::range(text, lowest, highest);
  if (!given) throw Refusal{option_text::rangeRefusal(option, text, lowest, highest)};
  // A range that parses but runs downward, such as 8-2, gets its own message rather than the
  // out-of-bounds one.
  if (given->low > given->high) throw Refusal{option_text::backwardsRangeRefusal(option, text)};
  return {static_cast<int>(given->low), static_cast<int>(given->high)};
}

// What `set` is given, as typed.
struct SetOptions {
  // Each value is kept as the text typed, so that this file checks it and words the refusal
  // itself, in the order setRequest keeps.
  std::string dir;
  std::string policy;
  std::string count;
  std::string quantum;
  std::string requeue;
  std::string order;
  std::string arrivals;
  std::string bursts;
  std::string priorities;
  std::string seed;
  std::string variants;
  std::string classList;
  bool anyDraw = false;
  bool force = false;
};

// The order must match the `policies` array in setRequest index by index, as the word is turned
// into a Policy by its position here.
constexpr const char* kPolicies[] = {"fcfs", "sjf",      "srtf",
                                     "rr",   "priority", "priority-preemptive"};

// The class list's learners, read from `path` (- for standard input).
std::vector<classroom::Learner> learnersOf(const std::string& path) {
  // Far past any class list: the most names, each on the longest line.
  constexpr std::size_t kMostBytes = std::size_t{1} << 20;
  // The input's name for messages, with a line number where the list gives one.
  const std::string name = report::inputName(path);
  try {
    std::string text;
    report::NamedInput input(path);
    // The list is read in pieces of 16 KiB, and reading stops with an error as soon as the text
    // passes 1 MiB rather than after all of it.
    input.read(std::size_t{1} << 14, [&](std::string_view bytes) {
      text.append(bytes);
      if (text.size() > kMostBytes) {
        throw classroom::ClassListError(
            0, fmt::format("more than {} bytes: expected a name a line", kMostBytes));
      }
    });
    return classroom::readClassList(text);
  } catch (const report::UnreadableInput& e) {
    // A file that cannot be read is a failure of input, status 1, not a misuse of the options.
    throw Refusal{e.what(), kFailed};
  } catch (const classroom::ClassListError& e) {
    // A line of 0, as the size limit above gives, leaves the number out: "names.txt: ..." rather
    // than "names.txt:3: ...".
    throw Refusal{e.line() > 0 ? fmt::format("{}:{}: {}", name, e.line(), e.what())
                               : fmt::format("{}: {}", name, e.what())};
  }
}

// The set the options ask for; checks them in the order of the help.
classroom::SetRequest setRequest(const CLI::App& set, const SetOptions& o, bool& seedDrawn) {
  using classroom::set_limits::kMostArrival;
  using classroom::set_limits::kMostBurst;
  using classroom::set_limits::kMostProcesses;
  using classroom::set_limits::kMostVariants;
  // Whether the option was typed at all, which an empty string member cannot tell apart from an
  // empty value.
  const auto given = [&set](const char* name) { return set.get_option(name)->count() > 0; };
  classroom::SetRequest request;
  classroom::SetDesign& design = request.design;
  // Each check throws at once, so only the first problem, in the help's order, is reported.
  if (!given("DIR")) throw Refusal{"set needs DIR, the folder to write the set in"};
  request.dir = o.dir;
  if (!given("--policy")) {
    throw Refusal{"set needs --policy: fcfs, sjf, srtf, rr, priority or priority-preemptive"};
  }
  const std::string policy = word(
      "--policy", o.policy, std::vector<std::string>(std::begin(kPolicies), std::end(kPolicies)));
  // Parallel to kPolicies: the word found there picks the Policy at the same index.
  const ::Policy policies[] = {::Policy::kFcfs,     ::Policy::kSjf,
                               ::Policy::kSrtf,     ::Policy::kRoundRobin,
                               ::Policy::kPriority, ::Policy::kPriorityPreemptive};
  for (std::size_t i = 0; i < std::size(kPolicies); ++i) {
    if (policy == kPolicies[i]) design.policy = policies[i];
  }
  if (!given("--count")) {
    throw Refusal{
        fmt::format("set needs --count: each exercise's processes, 1 to {}", kMostProcesses)};
  }
  design.count = static_cast<int>(
      wholeNumber("--count", o.count, 1, static_cast<std::uint64_t>(kMostProcesses)));

  // Policy-specific options are refused under another policy even when their values are valid,
  // rather than ignored.
  const bool rr = design.policy == ::Policy::kRoundRobin;
  const bool priorities = usesPriorities(design.policy);
  if (given("--quantum")) {
    if (!rr) throw Refusal{"--quantum needs --policy rr"};
    design.settings.quantum = static_cast<int>(
        wholeNumber("--quantum", o.quantum, 1, static_cast<std::uint64_t>(kMostBurst)));
  }
  if (given("--requeue")) {
    if (!rr) throw Refusal{"--requeue needs --policy rr"};
    design.settings.requeue =
        word("--requeue", o.requeue, {"after-arrivals", "before-arrivals"}) == "after-arrivals"
            ? Requeue::kAfterArrivals
            : Requeue::kBeforeArrivals;
  }
  if (given("--priority-order")) {
    if (!priorities) {
      throw Refusal{"--priority-order needs --policy priority or priority-preemptive"};
    }
    design.settings.order =
        word("--priority-order", o.order, {"low-first", "high-first"}) == "low-first"
            ? PriorityOrder::kLowFirst
            : PriorityOrder::kHighFirst;
  }
  // A range left out keeps the default that DrawRanges holds.
  DrawRanges& r = design.ranges;
  if (given("--arrivals")) {
    std::tie(r.arrivalLow, r.arrivalHigh) = range("--arrivals", o.arrivals, 0, kMostArrival);
  }
  if (given("--bursts")) {
    std::tie(r.burstLow, r.burstHigh) = range("--bursts", o.bursts, 1, kMostBurst);
  }
  if (given("--priorities")) {
    if (!priorities) {
      throw Refusal{"--priorities needs --policy priority or priority-preemptive"};
    }
    std::tie(r.priorityLow, r.priorityHigh) =
        range("--priorities", o.priorities, 0, workload_limits::kMaxPriority);
  }
  // Told back to runSet, which then prints the seed as the way to make the same set again.
  seedDrawn = !given("--seed");
  request.seed = seedDrawn ? freshSeed() : wholeNumber("--seed", o.seed, 0, UINT64_MAX);

  const bool numbered = given("--variants");
  const bool listed = given("--class-list");
  // Exactly one of the two must be given: both is refused here, neither at the end.
  if (numbered && listed) {
    throw Refusal{
        "--variants and --class-list cannot be used together: the class list gives the variants"};
  }
  if (numbered) {
    request.labels = classroom::numberedLabels(static_cast<int>(
        wholeNumber("--variants", o.variants, 1, static_cast<std::uint64_t>(kMostVariants))));
    // Numbered exercises have no learner names, so each label stands as its name.
    request.names = request.labels;
  } else if (listed) {
    for (classroom::Learner& learner : learnersOf(o.classList)) {
      request.labels.push_back(std::move(learner.label));
      request.names.push_back(std::move(learner.name));
    }
  } else {
    throw Refusal{"set needs --variants N or --class-list FILE: the exercises to make"};
  }
  design.anyDraw = o.anyDraw;
  request.force = o.force;
  return request;
}

int runSet(const CLI::App& set, const SetOptions& options) {
  bool seedDrawn = false;
  // Every refusal of the options is thrown here, before writeSet makes anything in the folder.
  const classroom::SetRequest request = setRequest(set, options, seedDrawn);
  const std::vector<classroom::Variant> variants = classroom::writeSet(request);
  int redrawn = 0;
  // A variant with more than one draw was drawn again to show its policy's lesson.
  for (const classroom::Variant& v : variants) redrawn += v.draws > 1 ? 1 : 0;
  // For example "Wrote 30 exercises to class from seed 42." with the notes below added before the
  // full stop.
  std::string line = fmt::format(
      "Wrote {} to {} from seed {}",
      report::counted(static_cast<std::int64_t>(variants.size()), "exercise", "exercises"),
      request.dir, request.seed);
  if (seedDrawn) line += fmt::format(" (drawn fresh: --seed {} makes the same set)", request.seed);
  if (redrawn > 0) {
    line += fmt::format("; {} of them drawn again to show {}", redrawn,
                        classroom::lessonWords(classroom::lessonOf(request.design.policy)));
  }
  line += '.';
  // A failed print or flush becomes a StreamError from errno, which runClass reports as a write
  // error with status 1.
  if (std::printf("%s\n", line.c_str()) < 0 || std::fflush(stdout) != 0) {
    throw StreamError(errno);
  }
  return 0;
}

// What `grade` is given.
struct GradeOptions {
  std::string setDir;
  std::string answersDir;
  std::string output;
};

int runGrade(const CLI::App& grade, const GradeOptions& o) {
  // Only ANSWERSDIR is checked: positionals fill in order, so when it is given SETDIR is too.
  if (grade.get_option("ANSWERSDIR")->count() == 0) {
    throw Refusal{"grade needs SETDIR and ANSWERSDIR: the set, and the folder of answer files"};
  }
  // An output of "-" means standard output, like no --output at all.
  const bool toFile = grade.get_option("--output")->count() > 0 && o.output != "-";
  // An empty name is refused before any file is tried.
  if (grade.get_option("--output")->count() > 0 && o.output.empty()) {
    throw Refusal{"--output: the gradebook needs a file name"};
  }
  // The file is made first, so that a name that cannot be written is refused
  // before the answers are read.
  std::optional<report::SafeFile> file;
  if (toFile) {
    file.emplace(o.output);
    if (!file->failure().empty()) throw Refusal{file->failure(), kFailed};
  }
  const classroom::Gradebook book = classroom::gradeAnswers(o.setDir, o.answersDir);
  // Each answer file that could not be graded is reported on standard error, before the gradebook
  // is written.
  for (const std::string& message : book.notGraded) complain(message);
  // The same rendering serves the file and standard output.
  const auto write = [&book](std::FILE* out) {
    report::Output text(out);
    classroom::renderGradebook(text, book);
    text.flush();
  };
  if (file) {
    // SafeFile reports a failed write through failure(), which becomes the message with status 1.
    if (!file->write(write)) throw Refusal{file->failure(), kFailed};
  } else {
    try {
      write(stdout);
      if (std::fflush(stdout) != 0) throw StreamError(errno);
    } catch (const std::system_error& e) {
      throw Refusal{fmt::format("write error: {}", e.code().message()), kFailed};
    }
  }
  // The summary goes to standard error, so a gradebook piped to a file stays CSV alone.
  std::fputs(classroom::gradebookSummary(book).c_str(), stderr);
  // Nothing graded and nothing refused means the folder held no answer files.
  if (book.grades.empty() && book.notGraded.empty()) {
    complain(fmt::format("{} holds no answer files: expected LABEL.csv for each exercise",
                         o.answersDir));
    return kFailed;
  }
  // Status 0 needs at least one grade and no file left ungraded; either lack gives 1.
  return book.notGraded.empty() && !book.grades.empty() ? 0 : kFailed;
}

}  // namespace

int runClass(int argc, char** argv) {
  CLI::App app{
      "Makes a class's exercises from one seed, one for each learner, and grades the\n"
      "answers handed back. Each exercise is a run of the scheduler: a sheet, a blank\n"
      "answer file, a blank chart, a key, and questions of a quiz to import.",
      "scheduler-class"};
  // The shared setup takes the version line that --version prints.
  option_text::setUp(app, "scheduler-class " SCHEDULER_VERSION);
  app.footer(
      "Examples:\n"
      "  scheduler-class set class --policy srtf --count 5 --variants 30 --seed 42\n"
      "  scheduler-class grade class answers > grades.csv\n"
      "scheduler-class set --help and scheduler-class grade --help tell more.");

  SetOptions s;
  CLI::App* set = app.add_subcommand(
      "set", "Make a set of exercises in a folder, one for each learner, from one seed");
  set->group("Commands");
  set->footer(
      "The folder holds index.csv, quiz.xml, handouts/LABEL/ (sheet.txt, LABEL.csv,\n"
      "chart.svg), runs/LABEL.txt and keys/LABEL.csv.\n"
      "Examples:\n"
      "  scheduler-class set class --policy srtf --count 5 --variants 30 --seed 42\n"
      "  scheduler-class set class -p rr -q 2 -n 5 --class-list names.txt --seed 7");
  set->add_option("DIR", s.dir, "The folder to make: a new name, or an empty folder");
  set->add_option("-p,--policy", s.policy, "fcfs, sjf, srtf, rr, priority or priority-preemptive")
      ->type_name("POLICY");
  set->add_option("-n,--count", s.count, "Each exercise draws N processes (1 to 50)")
      ->type_name("N");
  set->add_option("-q,--quantum", s.quantum, "Round robin's quantum: N ticks (default 1)")
      ->type_name("N");
  set->add_option("--requeue", s.requeue,
                  "after-arrivals (default) or before-arrivals: round robin's requeue rule")
      ->type_name("RULE");
  set->add_option("--priority-order", s.order, "low-first (default) or high-first")
      ->type_name("ORDER");
  set->add_option("--arrivals", s.arrivals,
                  "Draw arrivals from LO to HI (default 0-8, at most 1000)")
      ->type_name("LO-HI");
  set->add_option("--bursts", s.bursts, "Draw bursts from LO to HI (default 1-15, at most 100)")
      ->type_name("LO-HI");
  set->add_option("--priorities", s.priorities, "Draw priorities from LO to HI (default 1-5)")
      ->type_name("LO-HI");
  set->add_option("-s,--seed", s.seed,
                  "The set's seed (default: a fresh one, named when the set is made)")
      ->type_name("N");
  set->add_option("--variants", s.variants, "Make N exercises, labelled 01 to N (1 to 1000)")
      ->type_name("N");
  set->add_option("--class-list", s.classList,
                  "Make one exercise for each name of FILE, one a line, labelled by the name")
      ->type_name("FILE");
  set->add_flag("--any-draw", s.anyDraw,
                "Take each exercise's first draw, whether it shows its policy or not");
  set->add_flag("--force", s.force, "Replace the set already in DIR");

  GradeOptions g;
  CLI::App* grade =
      app.add_subcommand("grade", "Grade a folder of answer files, LABEL.csv each, against a set");
  grade->group("Commands");
  grade->footer(
      "Writes a line of CSV for each answer file graded, and a summary on standard\n"
      "error. Example:\n"
      "  scheduler-class grade class answers > grades.csv");
  grade->add_option("SETDIR", g.setDir, "The set, as set made it");
  grade->add_option("ANSWERSDIR", g.answersDir, "The folder of answer files, LABEL.csv each");
  grade
      ->add_option("-o,--output", g.output,
                   "Write the gradebook to FILE (default: standard output)")
      ->type_name("FILE");

  // The command comes first; the parser would name anything else an argument.
  if (argc < 2) {
    // With no argument at all there is nothing to parse, and the message is the same as when
    // options alone are given.
    complain("a command is needed, set or grade: scheduler-class --help tells more");
    return kUsage;
  }
  const std::string first = argv[1];
  // A first argument that is neither a command nor an option is refused here; arguments beginning
  // with a dash, such as --help, are left to the parser.
  if (first != "set" && first != "grade" && first.rfind('-', 0) != 0) {
    complain(fmt::format("unknown command {}: expected set or grade", input_text::quoted(first)));
    return kUsage;
  }
  // A status means the parser has finished the run itself, as for help or a parse error; otherwise
  // a command runs.
  if (const std::optional<int> status = option_text::parse(app, argc, argv)) return *status;
  try {
    if (set->parsed()) return runSet(*set, s);
    if (grade->parsed()) return runGrade(*grade, g);
    // Reached when only options of the top level were parsed and no command.
    complain("a command is needed, set or grade: scheduler-class --help tells more");
    return kUsage;
  } catch (const Refusal& e) {
    complain(e.message);
    return e.status;
  } catch (const classroom::SetError& e) {
    complain(e.what());
    return e.status();
  } catch (const classroom::NoDrawShows& e) {
    complain(e.what());
    return kUsage;
  } catch (const StreamError& e) {
    complain(fmt::format("write error: {}", e.what()));
    return kFailed;
  } catch (const std::bad_alloc&) {
    // Written with fputs and a fixed text, so that reporting the lack of memory needs no new
    // string.
    std::fputs("scheduler-class: out of memory\n", stderr);
    return kFailed;
  } catch (const std::exception& e) {
    // A run of the simulator that its own report cannot read back, or a
    // temporary file that cannot hold a run: not the user's doing.
    complain(fmt::format("cannot make the set: {}", e.what()));
    // Everything else thrown while the set is made or graded is reported with status 1.
    return kFailed;
  }
}
