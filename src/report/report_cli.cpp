/*
 * Reads one or more scheduler traces into NamedRun values and writes a report on them as text,
 * CSV, JSON or an exercise, or checks a learner's answers against one trace. reportMain first
 * refuses option combinations that cannot go together, with status 2, and hands --check straight
 * to runCheck. Otherwise it makes the SVG's SafeFile before any trace is read, then reads every
 * trace, stopping at the first one that fails. It writes the picture, warns about traces that stop
 * early, and only then writes the report to standard output. runReport wraps it, ignoring SIGXFSZ
 * and turning an escaped bad_alloc into status 1.
 */
#include "report_cli.h"

#include <fmt/core.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "check.h"
#include "compare.h"
#include "exercise.h"
#include "metrics.h"
#include "option_text.h"
#include "render.h"
#include "run_wording.h"
#include "safe_file.h"
#include "trace_reader.h"

namespace {

// Exit statuses: 1 when a trace, the picture or the report cannot be read or written, 2 for
// options that cannot be used together or an --svg name that is refused.
constexpr int kReportFailed = 1;
constexpr int kUsage = 2;
constexpr int kDefaultWidth = 80;

// The terminal's width when standard output is one, else the default.
int defaultWidth() {
  // TIOCGWINSZ fills ws_col; when standard output is not a terminal, the query fails, or the width
  // is 0, the width is 80.
  winsize size{};
  if (isatty(STDOUT_FILENO) != 0 && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
      size.ws_col > 0) {
    return size.ws_col;
  }
  return kDefaultWidth;
}

void complain(const std::string& message) {
  // Standard output is flushed first so that report text already buffered comes before the message
  // when both streams go to the same place.
  std::fflush(stdout);
  std::fprintf(stderr, "scheduler-report: %s\n", message.c_str());
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Draws the runs into `file`. Throws std::system_error when it cannot be
// written.
void drawInto(std::FILE* file, const std::vector<report::NamedRun>& runs) {
  report::Output picture(file);
  // A single run gets the picture with its figures; several runs go together to renderSvgRuns.
  if (runs.size() == 1) {
    report::renderSvg(picture, runs.front().run, runs.front().figures);
  } else {
    report::renderSvgRuns(picture, runs);
  }
  // Flushing here makes a write failure surface inside SafeFile::write's fill, which turns the
  // std::system_error into its error code.
  picture.flush();
}

std::string overwriteRefusal(const std::string& path) {
  return fmt::format("--svg {}: the picture would overwrite the trace it is drawn from", path);
}

// Why `path` cannot take the picture, or empty when it can: checked on the
// names, before anything is opened.
std::string svgNameRefusal(const std::string& path, const std::string& input) {
  // Only names are compared here, so "t.txt" and "./t.txt" pass; isTraceFile catches those
  // afterwards by device and inode.
  if (path.empty()) return "--svg: the SVG needs a file name";
  if (path == "-") return "--svg -: the SVG needs a file, not standard output";
  if (path == input) return overwriteRefusal(path);
  return {};
}

// Whether `path` is the trace `input` under another name (a link, ./t.txt),
// or, for "-", the file on standard input.
bool isTraceFile(const std::string& path, const std::string& input) {
  // Two paths name the same file exactly when device and inode match; if either stat fails, as for
  // an SVG name that does not exist yet, the answer is false and the name is allowed.
  struct stat named {};
  struct stat trace {};
  const bool known =
      input == "-" ? fstat(STDIN_FILENO, &trace) == 0 : ::stat(input.c_str(), &trace) == 0;
  return known && ::stat(path.c_str(), &named) == 0 && named.st_dev == trace.st_dev &&
         named.st_ino == trace.st_ino;
}

// Reads the trace `input` names ("-": standard input). Returns false, having
// said why, when it cannot.
struct ReadResult {
  // ok is false when the trace could not be read, and status is then the exit status to return; a
  // good read gives true and 0.
  bool ok = false;
  int status = 0;
};

ReadResult readOne(const std::string& input, bool explain, report::NamedRun& into) {
  // The fclose deleter closes an opened trace on every return; for "-" the pointer stays null, so
  // stdin is never closed.
  File file(nullptr, std::fclose);
  std::FILE* in = stdin;
  if (input != "-") {
    file.reset(std::fopen(input.c_str(), "rb"));
    if (!file) {
      complain(fmt::format("cannot open {}: {}", input, std::strerror(errno)));
      return {false, kReportFailed};
    }
    in = file.get();
  }
  try {
    into.run = report::readTrace(in, explain);
  } catch (const report::TraceError& e) {
    // A TraceError with a line number is shown as "name:line: message", e.g. "t.txt:12: ...",
    // otherwise as "name: message".
    complain(e.line() > 0 ? fmt::format("{}:{}: {}", into.name, e.line(), e.what())
                          : fmt::format("{}: {}", into.name, e.what()));
    return {false, kReportFailed};
  } catch (const report::SpillError& e) {
    complain(fmt::format("{}: {}", into.name, e.what()));
    return {false, kReportFailed};
  } catch (const std::system_error& e) {
    complain(fmt::format("cannot read {}: {}", into.name, e.code().message()));
    return {false, kReportFailed};
  }
  // Figures are computed only after the whole trace has been read.
  into.figures = report::computeFigures(into.run);
  return {true, 0};
}

int reportMain(int argc, char** argv) {
  CLI::App app{
      "Reads the output of a run of the scheduler (its trace) and reports it: a Gantt\n"
      "chart and, for each process, the completion, turnaround, waiting and response\n"
      "times, with their averages. Checks that every tick follows the run's policy.\n"
      "Reads standard input when FILE is - or missing. Given several traces, shows\n"
      "each run's chart and then the runs side by side.",
      "scheduler-report"};
  option_text::setUp(app, "scheduler-report " SCHEDULER_VERSION);
  std::vector<std::string> inputs;
  std::string format = "text";
  int width = 0;
  bool withTimeline = false;
  bool explain = false;
  std::string svgPath;
  app.add_option("FILE", inputs, "The traces: each the whole output of one run (at most one -)");
  app.add_option("--format", format, "text (default), csv or json")
      ->check(option_text::oneOf({"text", "csv", "json"}));
  auto* widthOption = app.add_option("--width", width,
                                     "Columns to fold the text report to (default: the "
                                     "terminal's width, or 80)")
                          ->check(option_text::wholeNumberFrom(20, 100000))
                          ->type_name("N");
  app.add_flag("--timeline", withTimeline,
               "Add a row per process and a column per tick to the text report");
  app.add_flag("--explain", explain,
               "Tell every arrival, dispatch (and why) and completion, tick by tick "
               "(in JSON: an events array)");
  auto* svgOption =
      app.add_option("--svg", svgPath, "Also draw the Gantt chart as an SVG picture in this file")
          ->type_name("FILE");
  bool exercise = false;
  std::string answersPath;
  app.add_flag("--exercise", exercise,
               "Write the run as an exercise: the processes and a table to fill in, without "
               "the answers (--format csv: the blank answer file)");
  auto* checkOption =
      app.add_option("--check", answersPath,
                     "Check a learner's answers (CSV, as --exercise --format csv writes them) "
                     "against the run")
          ->type_name("ANSWERS");
  // When parse returns a value, the command ends with that status before any trace is read.
  if (const std::optional<int> status = option_text::parse(app, argc, argv)) return *status;
  if (inputs.empty()) inputs.emplace_back("-");
  // Standard input can be consumed only once, so a second "-" would have nothing left to read.
  if (std::count(inputs.begin(), inputs.end(), "-") > 1) {
    complain("standard input (-) can be read only once");
    return kUsage;
  }
  // count() detects an explicit --width even when it equals the default, which the value alone
  // could not.
  if (format != "text" && (withTimeline || widthOption->count() > 0)) {
    complain("--timeline and --width go with --format text");
    return kUsage;
  }
  if (format == "csv" && explain) {
    complain("--explain goes with --format text or json");
    return kUsage;
  }
  if (exercise || checkOption->count() > 0) {
    // The conditions are tried in order and only the first conflict is reported, e.g. "--check
    // a.csv t1 t2 --svg x" gets "--check takes one trace".
    const char* refusal =
        exercise && checkOption->count() > 0 ? "--exercise and --check cannot be used together"
        : inputs.size() > 1 ? (exercise ? "--exercise takes one trace" : "--check takes one trace")
        : withTimeline || widthOption->count() > 0 || svgOption->count() > 0 || explain
            ? "--timeline, --width, --svg and --explain go with the report, not with --exercise "
              "or --check"
        : exercise && format == "json" ? "--exercise writes text or csv"
        : !exercise && format == "csv" ? "--check writes text or json"
                                       : nullptr;
    if (refusal != nullptr) {
      complain(refusal);
      return kUsage;
    }
    if (checkOption->count() > 0) {
      // --check ends the command with runCheck's status; --exercise continues to read the trace
      // and is rendered below.
      return report::runCheck(answersPath, inputs.front(), format == "json");
    }
  }
  const bool drawing = svgOption->count() > 0;
  // The picture's file is made at once (under a temporary name), so that one
  // that cannot be written is refused before a long trace is read.
  std::optional<report::SafeFile> picture;
  if (drawing) {
    // Every input is checked before the SafeFile is made, so a refused name leaves no temporary
    // file behind.
    for (const std::string& input : inputs) {
      std::string refusal = svgNameRefusal(svgPath, input);
      if (refusal.empty() && isTraceFile(svgPath, input)) refusal = overwriteRefusal(svgPath);
      if (!refusal.empty()) {
        complain(refusal);
        return kUsage;
      }
    }
    // SafeFile creates its temporary file now, so an unwritable directory fails with status 1
    // before any trace is read.
    picture.emplace(svgPath);
    if (!picture->failure().empty()) {
      complain(picture->failure());
      return kReportFailed;
    }
  }

  std::vector<report::NamedRun> runs(inputs.size());
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // This name is used in every message about the trace and in the rendered output.
    runs[i].name = inputs[i] == "-" ? "standard input" : inputs[i];
    try {
      const ReadResult read = readOne(inputs[i], explain, runs[i]);
      // Returning here destroys the SafeFile, whose destructor removes the temporary picture file.
      if (!read.ok) return read.status;
    } catch (const std::bad_alloc&) {
      // What the trace took has been freed on the way here; the message
      // needs no memory.
      std::fflush(stdout);
      // Written with fprintf rather than complain, since building the message with fmt::format
      // would need memory.
      std::fprintf(stderr, "scheduler-report: %s: out of memory\n", runs[i].name.c_str());
      return kReportFailed;
    }
  }
  const bool single = runs.size() == 1;

  // The picture is written whole before anything goes to standard output.
  if (picture) {
    try {
      // write renames the temporary file onto the --svg name only when drawing, flushing and
      // closing all succeed; otherwise failure() holds the reason.
      if (!picture->write([&runs](std::FILE* file) { drawInto(file, runs); })) {
        complain(picture->failure());
        return kReportFailed;
      }
    } catch (const report::SpillError& e) {
      complain(e.what());  // the picture's temporary file is removed on the way
      return kReportFailed;
    }
  }

  // Warnings go to standard error after the picture and before the report, which is still produced
  // with status 0.
  for (const report::NamedRun& r : runs) {
    const std::string warning = report::stopsEarly(r.run);
    if (!warning.empty()) complain(fmt::format("{}: warning: {}", r.name, warning));
  }

  try {
    report::Output out(stdout);
    // An explicit --width wins; otherwise the terminal is asked only now.
    const report::TextOptions options{widthOption->count() > 0 ? width : defaultWidth(),
                                      withTimeline, explain};
    if (single) {
      const report::NamedRun& r = runs.front();
      // Only one trace reaches here with --exercise, since several were refused earlier.
      if (exercise) {
        if (format == "csv") {
          report::renderBlankAnswers(out, r.run);
        } else {
          report::renderExercise(out, r.run);
        }
      } else if (format == "csv") {
        report::renderCsv(out, r.run);
      } else if (format == "json") {
        report::renderJson(out, r.run, r.figures, explain);
      } else {
        report::renderText(out, r.run, r.figures, options);
      }
    } else {
      // With several runs, the text output shows each run briefly, separated by blank lines, then
      // the comparison.
      const report::Comparison comparison = report::compareRuns(runs);
      if (format == "csv") {
        report::renderComparisonCsv(out, comparison);
      } else if (format == "json") {
        report::renderJsonRuns(out, runs, comparison, explain);
      } else {
        for (std::size_t i = 0; i < runs.size(); ++i) {
          if (i > 0) out.write("\n");
          report::renderTextBrief(out, runs[i].name, runs[i].run, options);
        }
        report::renderComparisonText(out, comparison);
      }
    }
    out.flush();
  } catch (const std::system_error& e) {
    complain(fmt::format("write error: {}", e.code().message()));
    return kReportFailed;
  } catch (const report::SpillError& e) {
    complain(e.what());
    return kReportFailed;
  } catch (const std::invalid_argument& e) {
    complain(fmt::format("{}: {}", runs.front().name, e.what()));  // no exercise in this trace
    return kReportFailed;
  }
  // The status is 0 even when a trace stopped early and a warning was given.
  return 0;
}

}  // namespace

int runReport(int argc, char** argv) {
  // Past a limit on file sizes a write fails, with its message and status 1,
  // rather than the process being killed half way through a picture.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return reportMain(argc, argv);
  } catch (const std::bad_alloc&) {
    // A bad_alloc that escapes reportMain is reported with a fixed string, so that no memory is
    // needed to say it.
    std::fputs("scheduler-report: out of memory\n", stderr);
    return kReportFailed;
  }
}
