#include "report_cli.h"

#include <fmt/core.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "check_command.h"
#include "command_io.h"
#include "compare.h"
#include "exercise.h"
#include "metrics.h"
#include "option_text.h"
#include "render.h"
#include "render_page.h"
#include "run_wording.h"
#include "safe_file.h"
#include "spill_list.h"
#include "tick_log.h"
#include "trace_reader.h"

namespace {

using report::complain;

constexpr int kReportFailed = 1;
constexpr int kUsage = 2;
constexpr int kDefaultWidth = 80;

// What the command line asks for.
struct Request {
  std::vector<std::string> inputs;  // the traces; "-" alone when none is named
  std::string format = "text";
  std::optional<int> width;
  bool timeline = false;
  bool explain = false;
  std::optional<std::string> svg;
  std::optional<std::string> html;
  bool exercise = false;
  std::optional<std::string> answers;  // --check
};

// Reads the command line into `request`. Returns the status to exit with when
// the run ends here: --help or --version written (or failing to be), or
// options that cannot be parsed, each told by the shared option texts.
std::optional<int> parseCommandLine(int argc, char** argv, Request& request) {
  CLI::App app{
      "Reads the output of a run of the scheduler (its trace) and reports it: a Gantt\n"
      "chart and, for each process, the completion, turnaround, waiting and response\n"
      "times, with their averages. Checks that every tick follows the run's policy.\n"
      "Reads standard input when FILE is - or missing. Given several traces, shows\n"
      "each run's chart and then the runs side by side.",
      "scheduler-report"};
  option_text::setUp(app, "scheduler-report " SCHEDULER_VERSION);
  int width = 0;
  std::string svgPath;
  std::string htmlPath;
  std::string answersPath;
  app.add_option("FILE", request.inputs,
                 "The traces: each the whole output of one run (at most one -)");
  app.add_option("--format", request.format, "text (default), csv or json")
      ->check(option_text::oneOf({"text", "csv", "json"}));
  auto* widthOption = app.add_option("--width", width,
                                     "Columns to fold the text report to (default: the "
                                     "terminal's width, or 80)")
                          ->check(option_text::wholeNumberFrom(20, 100000))
                          ->type_name("N");
  app.add_flag("--timeline", request.timeline,
               "Add a row per process and a column per tick to the text report");
  app.add_flag("--explain", request.explain,
               "Tell every arrival, dispatch (and why), process that keeps the processor "
               "as others arrive, quantum's end and completion, tick by tick (in JSON: an "
               "events array)");
  auto* svgOption = app.add_option("--svg", svgPath,
                                   "Also draw the Gantt chart as an SVG picture in this file (with "
                                   "--exercise: a blank chart to draw on)")
                        ->type_name("FILE");
  auto* htmlOption =
      app.add_option("--html", htmlPath,
                     "Also write a web page in this file that steps through the run tick by "
                     "tick (with --exercise: a page to practise on)")
          ->type_name("FILE");
  app.add_flag("--exercise", request.exercise,
               "Write the run as an exercise: the processes and a table to fill in, without "
               "the answers (--format csv: the blank answer file)");
  auto* checkOption =
      app.add_option("--check", answersPath,
                     "Check a learner's answers (CSV, as --exercise --format csv writes them) "
                     "against the run")
          ->type_name("ANSWERS");
  if (const std::optional<int> status = option_text::parse(app, argc, argv)) return *status;
  if (request.inputs.empty()) request.inputs.emplace_back("-");
  if (widthOption->count() > 0) request.width = width;
  if (svgOption->count() > 0) request.svg = svgPath;
  if (htmlOption->count() > 0) request.html = htmlPath;
  if (checkOption->count() > 0) request.answers = answersPath;
  return std::nullopt;
}

// Whether `path` is the trace `input` under another name (a link, ./t.txt),
// or, for "-", the file on standard input.
bool isTraceFile(const std::string& path, const std::string& input) {
  struct stat named {};
  struct stat trace {};
  const bool known =
      input == "-" ? fstat(STDIN_FILENO, &trace) == 0 : ::stat(input.c_str(), &trace) == 0;
  return known && ::stat(path.c_str(), &named) == 0 && named.st_dev == trace.st_dev &&
         named.st_ino == trace.st_ino;
}

// Why `path` cannot take the picture of `inputs`, or the page with --html,
// or empty when it can: checked before anything is opened.
std::string fileRefusal(bool page, const std::string& path,
                        const std::vector<std::string>& inputs) {
  const char* const option = page ? "--html" : "--svg";
  if (path.empty()) {
    return fmt::format("{}: the {} needs a file name", option, page ? "page" : "SVG");
  }
  if (path == "-") {
    return fmt::format("{} -: the {} needs a file, not standard output", option,
                       page ? "page" : "SVG");
  }
  for (const std::string& input : inputs) {
    if (path == input || isTraceFile(path, input)) {
      return fmt::format("{} {}: the {} would overwrite the trace it is {} from", option, path,
                         page ? "page" : "picture", page ? "made" : "drawn");
    }
  }
  return {};
}

// Why the options cannot be used together, or empty when they can. Each
// refusal is here once, in the order they are judged.
std::string usageRefusal(const Request& r) {
  const bool check = r.answers.has_value();
  const bool special = r.exercise || check;
  if (std::count(r.inputs.begin(), r.inputs.end(), "-") > 1) {
    return "standard input (-) can be read only once";
  }
  if (r.format != "text" && (r.timeline || r.width)) {
    return "--timeline and --width go with --format text";
  }
  if (r.format == "csv" && r.explain) return "--explain goes with --format text or json";
  if (r.exercise && check) return "--exercise and --check cannot be used together";
  if (check && r.html) return "--html goes with the report or --exercise, not with --check";
  if (check && r.svg) return "--svg goes with the report or --exercise, not with --check";
  if (special && r.inputs.size() > 1) {
    return r.exercise ? "--exercise takes one trace" : "--check takes one trace";
  }
  if (special && (r.timeline || r.width || r.explain)) {
    return "--timeline, --width and --explain go with the report, not with --exercise or --check";
  }
  if (r.exercise && r.format == "json") return "--exercise writes text or csv";
  if (check && r.format == "csv") return "--check writes text or json";
  if (check && *r.answers == "-" && r.inputs.front() == "-") {
    return "--check: the answers and the trace cannot both be standard input";
  }
  if (r.svg) {
    if (std::string refusal = fileRefusal(false, *r.svg, r.inputs); !refusal.empty()) {
      return refusal;
    }
  }
  if (r.html) {
    if (std::string refusal = fileRefusal(true, *r.html, r.inputs); !refusal.empty()) {
      return refusal;
    }
    if (r.svg && (*r.svg == *r.html || isTraceFile(*r.html, *r.svg))) {
      return fmt::format("--svg and --html name the same file, {}", *r.html);
    }
  }
  return {};
}

// The terminal's width when standard output is one, else the default.
int defaultWidth() {
  winsize size{};
  if (isatty(STDOUT_FILENO) != 0 && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
      size.ws_col > 0) {
    return size.ws_col;
  }
  return kDefaultWidth;
}

// Reads every trace the request names, with its figures, and for the page
// the ticks of each into `ticks`. Returns false, having said why, at the
// first that cannot be reported.
bool readRuns(const Request& request, std::vector<report::NamedRun>& runs,
              std::vector<std::unique_ptr<report::TickLog>>& ticks) {
  runs.resize(request.inputs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    report::NamedRun& r = runs[i];
    r.name = report::inputName(request.inputs[i]);
    if (request.html) {
      ticks.push_back(std::make_unique<report::TickLog>(report::pageTickBytes(runs.size())));
    }
    // The page tells every event, as --explain does.
    const bool explain = request.explain || request.html;
    const bool read = report::readInput(request.inputs[i], [&](report::NamedInput& input) {
      r.run = report::readTrace(input, explain, request.html ? ticks.back().get() : nullptr);
    });
    if (!read) return false;
    r.figures = report::computeFigures(r.run);
  }
  return true;
}

// Draws the runs, or with `exercise` the blank chart of the one run, into
// `picture`, put in place whole. Returns false, having
// said why, when it cannot be.
bool draw(report::SafeFile& picture, const std::vector<report::NamedRun>& runs, bool exercise) {
  try {
    const bool drawn = picture.write([&runs, exercise](std::FILE* file) {
      report::Output out(file);
      if (exercise) {
        report::renderSvgBlank(out, runs.front().run);
      } else if (runs.size() == 1) {
        report::renderSvg(out, runs.front().run, runs.front().figures);
      } else {
        report::renderSvgRuns(out, runs);
      }
      out.flush();
    });
    if (drawn) return true;
    complain(picture.failure());
  } catch (const report::SpillError& e) {
    complain(e.what());  // the picture's temporary file is removed on the way
  }
  return false;
}

// Writes the page of the runs into `page`, put in place whole. Returns false,
// having said why, when it cannot be.
bool writePage(report::SafeFile& page, const Request& request,
               const std::vector<report::NamedRun>& runs,
               const std::vector<std::unique_ptr<report::TickLog>>& ticks) {
  if (const std::string refusal = report::pageRefusal(runs); !refusal.empty()) {
    complain(fmt::format("--html {}: {}", *request.html, refusal));
    return false;
  }
  std::vector<report::PageRun> pageRuns;
  for (std::size_t i = 0; i < runs.size(); ++i) pageRuns.push_back({runs[i], *ticks[i]});
  try {
    const bool written = page.write([&](std::FILE* file) {
      report::Output out(file);
      report::renderPage(out, pageRuns, request.exercise, report::pageTickBytes(runs.size()));
      out.flush();
    });
    if (written) return true;
    complain(page.failure());
  } catch (const report::SpillError& e) {
    complain(e.what());  // the page's temporary file is removed on the way
  }
  return false;
}

// What goes to standard output: the exercise, the run's report, or the runs
// side by side.
void writeReport(report::Output& out, const Request& request,
                 const std::vector<report::NamedRun>& runs) {
  const report::TextOptions options{request.width.value_or(defaultWidth()), request.timeline,
                                    request.explain};
  if (runs.size() > 1) {
    const report::Comparison comparison = report::compareRuns(runs);
    if (request.format == "csv") {
      report::renderComparisonCsv(out, comparison);
    } else if (request.format == "json") {
      report::renderJsonRuns(out, runs, comparison, request.explain);
    } else {
      for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i > 0) out.write("\n");
        report::renderTextBrief(out, runs[i].name, runs[i].run, options);
      }
      report::renderComparisonText(out, comparison);
    }
    return;
  }
  const report::NamedRun& r = runs.front();
  if (request.exercise && request.format == "csv") {
    report::renderBlankAnswers(out, r.run);
  } else if (request.exercise) {
    report::renderExercise(out, r.run);
  } else if (request.format == "csv") {
    report::renderCsv(out, r.run);
  } else if (request.format == "json") {
    report::renderJson(out, r.run, r.figures, request.explain);
  } else {
    report::renderText(out, r.run, r.figures, options);
  }
}

// The report, the exercise, or the runs side by side, of options that can be
// used together.
int reportRuns(const Request& request) {
  // The picture's and the page's files are made at once (under temporary
  // names), so that one that cannot be written is refused before a long
  // trace is read.
  std::optional<report::SafeFile> picture;
  std::optional<report::SafeFile> page;
  for (auto [file, path] : {std::pair(&picture, &request.svg), std::pair(&page, &request.html)}) {
    if (!*path) continue;
    file->emplace(**path);
    if (!(*file)->failure().empty()) {
      complain((*file)->failure());
      return kReportFailed;
    }
  }
  std::vector<report::NamedRun> runs;
  std::vector<std::unique_ptr<report::TickLog>> ticks;
  if (!readRuns(request, runs, ticks)) return kReportFailed;
  const std::string_view exerciseRefused =
      request.exercise ? report::exerciseRefusal(runs.front().run) : std::string_view();
  // The picture and the page are written whole before anything goes to
  // standard output; no picture or page is made of an exercise that cannot
  // be.
  if (picture && exerciseRefused.empty() && !draw(*picture, runs, request.exercise)) {
    return kReportFailed;
  }
  if (page && exerciseRefused.empty() && !writePage(*page, request, runs, ticks)) {
    return kReportFailed;
  }
  for (const report::NamedRun& r : runs) {
    const std::string warning = report::stopsEarly(r.run);
    if (!warning.empty()) complain(fmt::format("{}: warning: {}", r.name, warning));
  }
  if (!exerciseRefused.empty()) {
    complain(fmt::format("{}: {}", runs.front().name, exerciseRefused));
    return kReportFailed;
  }
  return report::writeOutput([&](report::Output& out) { writeReport(out, request, runs); })
             ? 0
             : kReportFailed;
}

int reportMain(int argc, char** argv) {
  Request request;
  if (const std::optional<int> status = parseCommandLine(argc, argv, request)) return *status;
  if (const std::string refusal = usageRefusal(request); !refusal.empty()) {
    complain(refusal);
    return kUsage;
  }
  if (request.answers) {
    return report::runCheck(*request.answers, request.inputs.front(), request.format == "json");
  }
  return reportRuns(request);
}

}  // namespace

int runReport(int argc, char** argv) {
  // Past a limit on file sizes a write fails, with its message and status 1,
  // rather than the process being killed half way through a picture.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return reportMain(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("scheduler-report: out of memory\n", stderr);
    return kReportFailed;
  }
}
