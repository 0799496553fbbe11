// scheduler-report as a user runs it: after the simulator in a pipe, on
// files, and with options or traces it cannot use.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "json_doc.h"
#include "made_up_trace.h"
#include "program_paths.h"
#include "report_command.h"
#include "scratch_files.h"
#include "write_run.h"

namespace {

// What must hold of any whole run, whatever the generator drew.
void checkPipeline(const std::string& count, const std::string& choice) {
  SCOPED_TRACE("count " + count + ", choice " + choice);
  const Result result = run("printf '" + count + "\\n" + choice +
                            "\\n' | \"$SCHEDULER\" | \"$REPORT\" --format json");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const JsonDoc report(result.out);
  EXPECT_EQ(report["/policy"], choice == "2" ? "\"SRTF\"" : "\"SJF\"");
  EXPECT_EQ(report["/complete"], "true");
  std::map<std::int64_t, std::int64_t> ran;
  std::int64_t covered = 0;
  for (std::size_t i = 0; i < report.size("/segments"); ++i) {
    const std::string segment = "/segments/" + std::to_string(i);
    EXPECT_EQ(report.integer(segment + "/start"), covered);  // no gap, no overlap
    covered = report.integer(segment + "/end");
    ran[report.integer(segment + "/id")] += covered - report.integer(segment + "/start");
  }
  EXPECT_EQ(covered, report.integer("/ticks"));
  std::int64_t ticks = 0;
  for (std::size_t i = 0; i < report.size("/processes"); ++i) {
    const auto figure = [&report, i](const char* name) {
      return report.integer("/processes/" + std::to_string(i) + "/" + name);
    };
    const std::int64_t id = figure("id");
    const std::int64_t burst = figure("burst");
    ticks += burst;
    EXPECT_EQ(ran[id], burst) << "process " << id;
    EXPECT_EQ(figure("waiting"), figure("turnaround") - burst) << "process " << id;
    EXPECT_EQ(figure("turnaround"), figure("completion") - figure("arrival"));
    EXPECT_EQ(figure("response"), figure("first_run") - figure("arrival"));
    if (choice == "1") {
      EXPECT_EQ(figure("waiting"), figure("response")) << "shortest job first never preempts";
    }
  }
  EXPECT_EQ(ticks, report.integer("/ticks"));
  EXPECT_EQ(report.size("/processes"), static_cast<std::size_t>(std::stoi(count)));
}

TEST(ReportCommand, PipelineOnRandomRunsOfBothPolicies) {
  for (const char* choice : {"1", "2"}) {
    for (const char* count : {"1", "5", "40", "150"}) checkPipeline(count, choice);
  }
}

// The report's completions and waits for the textbook's tables, every policy
// run by the simulator and read back.
TEST(ReportCommand, PublishedTablesThroughThePipeline) {
  struct Case {
    std::string options;
    std::string column;  // "completion" or "waiting"
    std::vector<std::string> expected;
  };
  const std::string five = " --processes 0:3,2:6,4:4,6:5,8:2";
  const std::string convoy = " --processes 0:24,0:3,0:3";
  const std::vector<Case> cases = {
      {"fcfs" + five, "completion", {"3", "9", "13", "18", "20"}},
      {"rr --quantum 1" + five, "completion", {"4", "18", "17", "20", "15"}},
      {"rr --quantum 4" + five, "completion", {"3", "17", "11", "20", "19"}},
      {"sjf" + five, "completion", {"3", "9", "15", "20", "11"}},
      {"srtf" + five, "completion", {"3", "15", "8", "20", "10"}},
      {"fcfs" + convoy, "waiting", {"0", "24", "27"}},
      {"rr --quantum 4" + convoy, "waiting", {"6", "4", "7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Result r = run("\"$SCHEDULER\" --policy " + c.options + " | \"$REPORT\" --format csv");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header;
    std::getline(lines, header);
    EXPECT_EQ(header, "id,arrival,burst,first_run,completion,turnaround,waiting,response");
    const std::size_t at = c.column == "completion" ? 4 : 6;
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream cells(line);
      std::string cell;
      for (std::size_t i = 0; i <= at; ++i) std::getline(cells, cell, ',');
      found.push_back(cell);
    }
    EXPECT_EQ(found, c.expected);
  }
  // The comparison sets the five policies' completions side by side, as the
  // table does; a run cut short shows "-" for a process that had not finished.
  const std::string dir = scratchPath("five-policies");
  const Result side =
      run("rm -rf '" + dir + "' && mkdir '" + dir + "' && cd '" + dir +
          "' && for p in fcfs 'rr -q 1' 'rr -q 4' sjf srtf; do "
          "\"$SCHEDULER\" --policy $p" +
          five +
          " > \"run $p.txt\"; done && "
          "head -n 30 'run srtf.txt' > cut.txt && \"$REPORT\" 'run fcfs.txt' "
          "'run rr -q 1.txt' 'run rr -q 4.txt' 'run sjf.txt' 'run srtf.txt' cut.txt");
  ASSERT_EQ(side.status, 0) << side.err;
  const std::string block = side.out.substr(side.out.find("\nCompletion of each process"));
  EXPECT_EQ(block,
            "\nCompletion of each process\n\n"
            "P1                              3                4                3            3      "
            "       3         3\n"
            "P2                              9               18               17            9      "
            "      15         -\n"
            "P3                             13               17               11           15      "
            "       8         -\n"
            "P4                             18               20               20           20      "
            "      20         -\n"
            "P5                             20               15               19           11      "
            "      10         -\n");

  // Priorities without preemption: the listed priority after the burst, and
  // an average wait of 8.2.
  const Result priority =
      run("\"$SCHEDULER\" --policy priority --processes 0:10:3,0:1:1,0:2:4,0:1:5,0:5:2 | "
          "\"$REPORT\" --format csv");
  ASSERT_EQ(priority.status, 0) << priority.err;
  EXPECT_EQ(priority.out,
            "id,arrival,burst,priority,first_run,completion,turnaround,waiting,response\n"
            "1,0,10,3,6,16,16,6,6\n2,0,1,1,0,1,1,0,0\n3,0,2,4,16,18,18,16,16\n"
            "4,0,1,5,18,19,19,18,18\n5,0,5,2,1,6,6,1,1\n");
  const Result text = run(
      "\"$SCHEDULER\" --policy priority --processes 0:10:3,0:1:1,0:2:4,0:1:5,0:5:2 | \"$REPORT\"");
  EXPECT_NE(text.out.find("waiting     41 / 5 = 8.20"), std::string::npos) << text.out;
}

// Every heading the simulator writes, a drawn workload's seed at its end
// included, is read with its settings.
TEST(ReportCommand, ReadsEveryPolicysHeading) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"fcfs", "FCFS (first come, first served), textbook rules: 6 processes"},
      {"sjf", "SJF (shortest job first), textbook rules: 6 processes"},
      {"srtf", "SRTF (shortest remaining time first), textbook rules: 6 processes"},
      {"sjf --rules program", "SJF (shortest job first): 6 processes"},
      {"rr --quantum 3 --requeue before-arrivals",
       "RR (round robin, quantum 3, requeue before arrivals), textbook rules: 6 processes"},
      {"priority --priority-order high-first",
       "priority (without preemption, higher number first), textbook rules: 6 processes"},
      {"priority-preemptive",
       "priority (preemptive, lower number first), textbook rules: 6 processes"},
  };
  for (const auto& [options, title] : cases) {
    SCOPED_TRACE(options);
    const Result r = run("\"$SCHEDULER\" --policy " + options +
                         " --count 6 --seed 18446744073709551615 | "
                         "\"$REPORT\"");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')).substr(0, title.size()), title);
  }
  const Result json =
      run("\"$SCHEDULER\" --policy rr --quantum 2 --count 4 --seed 1 | \"$REPORT\" --format json");
  const JsonDoc report(json.out);
  EXPECT_EQ(report["/policy"], "\"RR\"");
  EXPECT_EQ(report["/quantum"], "2");
  EXPECT_EQ(report["/requeue"], "\"after-arrivals\"");
  // A seed past 64 bits is no seed: the heading is refused.
  const Result refused =
      run("printf 'Policy: FCFS (first come, first served), textbook rules, seed "
          "18446744073709551616\\nGiven processes with their id\\n' | \"$REPORT\"");
  EXPECT_EQ(refused.status, 1) << refused.out;
  EXPECT_NE(refused.err.find("standard input:1: expected"), std::string::npos) << refused.err;
}

// A run of FCFS, round robin or priority with one tick changed is refused at
// that tick's line, by the rule it breaks; the run itself is accepted.
TEST(ReportCommand, EveryPolicysTicksAreHeldToItsRules) {
  struct Case {
    std::string options;
    std::vector<std::pair<std::size_t, std::string>> lines;  // line number, new text
    std::string message;                                     // after "file:line: "
  };
  const std::string fcfs = "fcfs --processes 0:2,1:2,1:1";
  const std::string rr = "rr --quantum 1 --processes 0:3,0:3,1:1";
  const std::vector<Case> cases = {
      {fcfs,
       {{13, "Running Process:2"}, {14, "Ready Queue:  1 | 3 |"}},
       "13: tick 1 runs P2, but P1 has not finished (1 left): FCFS lets a process that starts "
       "run to its end"},
      {fcfs,
       {{16, "Running Process:3"}, {17, "Ready Queue:  2 |"}},
       "16: tick 2 runs P3, but P2 is first in the ready queue"},
      {fcfs,
       {{14, "Ready Queue:  3 | 2 |"}},
       "14: the ready queue of tick 1 lists P3 where P2 stands: the queue is in the order of "
       "entering it"},
      {"rr --quantum 1 --processes 0:2,0:2",
       {{11, "Running Process:1"}, {12, "Ready Queue:  2 |"}},
       "11: tick 1 runs P1 for a 2nd tick on end, past its quantum of 1, while P2 waits"},
      {"rr --quantum 2 --processes 0:3,0:3",
       {{11, "Running Process:2"}, {12, "Ready Queue:  1 |"}},
       "11: tick 1 runs P2, but P1 has run 1 tick of its quantum of 2 and has 2 left"},
      {rr,
       {{14, "Ready Queue:  1 | 3 |"}},
       "14: the ready queue of tick 1 lists P1 where P3 stands: the queue is in the order of "
       "entering it, and a process whose quantum ran out enters behind the tick's arrivals"},
      {"rr --quantum 1 --requeue before-arrivals --processes 0:3,0:3,1:1",
       {{14, "Ready Queue:  3 | 1 |"}},
       "14: the ready queue of tick 1 lists P3 where P1 stands: the queue is in the order of "
       "entering it, and a process whose quantum ran out enters ahead of the tick's arrivals"},
      {"priority-preemptive --processes 0:3:2,1:2:1",
       {{11, "Running Process:1"}, {12, "Ready Queue:  2 |"}},
       "11: tick 1 runs P1 (priority 2) while P2 (priority 1) waits: a higher priority takes "
       "the processor"},
      {"priority-preemptive --processes 0:3:2,1:2:2",
       {{11, "Running Process:2"}, {12, "Ready Queue:  1 |"}},
       "11: tick 1 runs P2, but P1 (priority 2) has not finished (2 left) and nobody waiting has "
       "a higher priority: only a higher priority takes the processor"},
      {"priority --processes 0:3:2,1:2:1",
       {{11, "Running Process:2"}, {12, "Ready Queue:  1 |"}},
       "11: tick 1 runs P2, but P1 has not finished (2 left): priority without preemption lets "
       "a process that starts run to its end"},
      {"priority --processes 0:3:1,1:1:3,1:1:2",
       {{14, "Ready Queue:  2 | 3 |"}},
       "14: the ready queue of tick 1 lists P2 where P3 stands (priority 2, arrived at 1): the "
       "queue is in order of priority, then earlier arrival, then lower id"},
  };
  const std::string path = scratchPath("policy-fault.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options + " / " + c.message);
    const Result trace = run("\"$SCHEDULER\" --policy " + c.options);
    ASSERT_EQ(trace.status, 0) << trace.err;
    writeFile(path, trace.out);
    EXPECT_EQ(run("\"$REPORT\" '" + path + "'").status, 0);
    std::vector<std::string> lines;
    std::istringstream in(trace.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const auto& [number, text] : c.lines) lines.at(number - 1) = text;
    std::string changed;
    for (const std::string& line : lines) changed += line + "\n";
    writeFile(path, changed);
    const Result r = run("\"$REPORT\" '" + path + "'");
    EXPECT_EQ(r.status, 1);
    // The message names the line and the rule; some go on to say what the rule wanted.
    const std::string expected = "scheduler-report: " + path + ":" + c.message;
    EXPECT_EQ(r.err.substr(0, expected.size()), expected) << r.err;
  }
}

// Every policy's exercise sheet states its rules with its settings, and the
// report's own figures check as all right: its CSV, the listed priority
// included, with the averages and the chart from its JSON; a priority that
// is not the trace's is refused.
TEST(ReportCommand, ExercisesAndChecksForEveryPolicy) {
  const std::string trace = scratchPath("policy-exercise.txt");
  const std::string answers = scratchPath("policy-answers.csv");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"fcfs --processes 0:3,2:6,4:4", "entered the ready queue\n  first starts"},
      {"rr --quantum 2 --requeue before-arrivals --processes 0:3,2:6,4:4",
       "quantum of\n  2 ticks; when the quantum runs out and another process waits, it goes to "
       "the\n"
       "  tail of the queue, ahead of the processes that arrive at that tick"},
      {"priority --priority-order high-first --processes 0:3:1,2:6:2,4:4:3",
       "the higher number is the\n  higher priority"},
      {"priority-preemptive --processes 0:3:1,2:6:2,4:4:3",
       "takes the processor only with\n  a strictly higher priority"},
  };
  for (const auto& [options, rules] : cases) {
    SCOPED_TRACE(options);
    ASSERT_EQ(run("\"$SCHEDULER\" --policy " + options + " > '" + trace + "'").status, 0);
    const std::string picture = scratchPath("policy-exercise.svg");
    const Result sheet = run("\"$REPORT\" --exercise --svg '" + picture + "' '" + trace + "'");
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_NE(sheet.out.find(rules), std::string::npos) << sheet.out;
    // With the sheet, a blank chart to draw on.
    const std::string blankChart = readFile(picture);
    EXPECT_NE(blankChart.find(">Gantt chart to draw: "), std::string::npos);
    EXPECT_EQ(blankChart.find("class=\"run\""), std::string::npos);
    std::remove(picture.c_str());
    const Result csv = run("\"$REPORT\" --format csv '" + trace + "'");
    const JsonDoc report(run("\"$REPORT\" --format json '" + trace + "'").out);
    std::string chart;
    for (std::size_t i = 0; i < report.size("/segments"); ++i) {
      const std::string at = "/segments/" + std::to_string(i);
      const std::int64_t id = report.integer(at + "/id");
      chart += (i > 0 ? ", " : "") + (id == 0 ? std::string("idle") : "P" + std::to_string(id)) +
               " " + report[at + "/start"] + "-" + report[at + "/end"];
    }
    // The avg row's cells stand under the last three columns.
    const std::string header = csv.out.substr(0, csv.out.find('\n'));
    const std::string before(
        static_cast<std::size_t>(std::count(header.begin(), header.end(), ',')) - 2, ',');
    writeFile(answers, csv.out + "avg" + before + report["/averages/turnaround"] + "," +
                           report["/averages/waiting"] + "," + report["/averages/response"] +
                           "\ngantt,\"" + chart + "\"\n");
    const Result check = run("\"$REPORT\" --check '" + answers + "' '" + trace + "'");
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("19 of 19 right"), std::string::npos) << check.out;
  }
  const Result blank = run("\"$REPORT\" --exercise --format csv '" + trace + "'");
  EXPECT_EQ(blank.out,
            "id,arrival,burst,priority,first_run,completion,turnaround,waiting,response\n"
            "1,0,3,1,,,,,\n2,2,6,2,,,,,\n3,4,4,3,,,,,\navg,,,,,,,,\ngantt,\n");
  writeFile(answers, "id,priority,completion\n1,1,3\n2,5,9\n");
  const Result wrong = run("\"$REPORT\" --check '" + answers + "' '" + trace + "'");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err, "scheduler-report: " + answers +
                           ":3: P2 has priority 2 in the trace, not \"5\": are these the answers "
                           "to another exercise?\n");
}

// --explain tells why a process runs by the run's own policy: round robin's
// quantum, priority, the ready queue's first.
TEST(ReportCommand, ExplainsEachPolicysChoices) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"rr --quantum 2 --processes 0:3,2:6",
       "tick 2: P2 (6 left) takes over from P1 (1 left): the quantum of 2 ticks ran out\n"
       "    for P1, and P2 is first in the ready queue"},
      {"priority-preemptive --processes 0:3:2,1:2:1",
       "tick 1: P2 (2 left) takes over from P1 (2 left): priority 1, higher than P1's 2"},
      {"priority --processes 0:3:1,1:1:3,1:1:2", "P3 (1 left) starts: the highest priority, 2"},
      {"fcfs --processes 0:2,1:2,1:1", "tick 2: P2 (2 left) starts: the first in the ready queue"},
  };
  for (const auto& [options, line] : cases) {
    SCOPED_TRACE(options);
    const Result r = run("\"$SCHEDULER\" --policy " + options + " | \"$REPORT\" --explain");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  }
}

TEST(ReportCommand, ReadsAFileOrStandardInputAlike) {
  const std::string trace = traceOf({{2, 3, 1}, {0, 4, 2}, {1, 1, 3}});
  const std::string path = scratchPath("trace.txt");
  writeFile(path, trace);
  const Result fromFile = run("\"$REPORT\" --format csv '" + path + "'");
  const Result fromDash = run("\"$REPORT\" --format csv -", trace);
  const Result fromPipe = run("\"$REPORT\" --format csv", trace);
  EXPECT_EQ(fromFile.status, 0);
  EXPECT_EQ(fromFile.out, readFile(std::string(GOLDEN_DIR) + "/worked.csv"));
  EXPECT_EQ(fromDash.out, fromFile.out);
  EXPECT_EQ(fromPipe.out, fromFile.out);
  // Not a terminal: the text report folds to 80 columns unless told otherwise.
  EXPECT_EQ(run("\"$REPORT\" '" + path + "'").out,
            run("\"$REPORT\" --width 80 '" + path + "'").out);

  const std::string svg = scratchPath("run.svg");
  const Result drawn = run("\"$REPORT\" --svg '" + svg + "' '" + path + "'");
  EXPECT_EQ(drawn.status, 0);
  EXPECT_EQ(drawn.out, run("\"$REPORT\" '" + path + "'").out);
  EXPECT_EQ(readFile(svg).rfind("<?xml", 0), 0u);
  for (const std::string& p : {path, svg}) std::remove(p.c_str());
}

struct Refusal {
  const char* command;
  std::string input;
  int status;
  const char* firstLine;  // the start of what standard error says
};

TEST(ReportCommand, RefusalsSayWhyOnStandardErrorOnly) {
  const std::string good = traceOf({{2, 3, 1}, {0, 4, 2}, {1, 1, 3}});
  std::string bad = good;
  bad.replace(bad.find("Running Process:3"), 17, "Running Process:7");
  const std::vector<Refusal> cases = {
      {"\"$REPORT\"", bad, 1,
       "scheduler-report: standard input:17: tick 1 runs process 7, which is not listed"},
      {"\"$REPORT\"", "", 1, "scheduler-report: standard input: the input is empty"},
      {"printf '4\\n3\\n' | \"$SCHEDULER\" | \"$REPORT\"", "", 1,
       "scheduler-report: standard input: no simulation in this trace: the run ended at the menu "
       "(EXIT)"},
      {"printf '4\\n9\\n' | \"$SCHEDULER\" | \"$REPORT\"", "", 1,
       "scheduler-report: standard input: no simulation in this trace: the run ended at an invalid "
       "menu choice"},
      {"printf '100001\\n1\\n' | \"$SCHEDULER\" | \"$REPORT\"", "", 1,
       "scheduler-report: standard input: no simulation in this trace: the run refused the process "
       "count"},
      {"\"$REPORT\" /nonexistent/trace.txt", "", 1,
       "scheduler-report: cannot open /nonexistent/trace.txt: No such file or directory"},
      {"\"$REPORT\" --svg /nonexistent/run.svg", good, 1, "scheduler-report: cannot write"},
      {"\"$REPORT\" /", "", 1, "scheduler-report: cannot read /: Is a directory"},
      // Inputs that cannot be read are told alike under --check, with its status.
      {"\"$REPORT\" --check - /", "", 2, "scheduler-report: cannot read /: Is a directory"},
      {"\"$REPORT\" --check /nonexistent/answers.csv -", good, 2,
       "scheduler-report: cannot open /nonexistent/answers.csv: No such file or directory"},
      {"\"$REPORT\" --check - -", "", 2,
       "scheduler-report: --check: the answers and the trace cannot both be standard input"},
      {"\"$REPORT\" --svg /dev/full", good, 1,
       "scheduler-report: cannot write /dev/full: No space left on device"},
      {"\"$REPORT\" > /dev/full", good, 1,
       "scheduler-report: write error: No space left on device"},
      {"\"$REPORT\" --help > /dev/full", "", 1,
       "scheduler-report: write error: No space left on device"},
      {"\"$REPORT\" --version > /dev/full", "", 1,
       "scheduler-report: write error: No space left on device"},
      {"\"$REPORT\" --format csv --timeline", good, 2,
       "scheduler-report: --timeline and --width go with --format text"},
      {"\"$REPORT\" --format csv --explain", good, 2,
       "scheduler-report: --explain goes with --format text or json"},
      {"\"$REPORT\" --svg t.txt t.txt", "", 2,
       "scheduler-report: --svg t.txt: the picture would overwrite the trace it is drawn from"},
      {"\"$REPORT\" --svg -", good, 2,
       "scheduler-report: --svg -: the SVG needs a file, not standard output"},
      {"\"$REPORT\" --svg ''", good, 2, "scheduler-report: --svg: the SVG needs a file name"},
      {"\"$REPORT\" --html /nonexistent/run.html", good, 1, "scheduler-report: cannot write"},
      {"\"$REPORT\" --html t.txt t.txt", "", 2,
       "scheduler-report: --html t.txt: the page would overwrite the trace it is made from"},
      {"\"$REPORT\" --html -", good, 2,
       "scheduler-report: --html -: the page needs a file, not standard output"},
      {"\"$REPORT\" --html ''", good, 2, "scheduler-report: --html: the page needs a file name"},
      {"\"$REPORT\" --svg run.x --html run.x", good, 2,
       "scheduler-report: --svg and --html name the same file, run.x"},
      {"\"$REPORT\" --check a.csv --html run.html", good, 2,
       "scheduler-report: --html goes with the report or --exercise, not with --check"},
      {"\"$REPORT\" --check a.csv --svg a.svg", good, 2,
       "scheduler-report: --svg goes with the report or --exercise, not with --check"},
      {"\"$REPORT\" --exercise --timeline", good, 2,
       "scheduler-report: --timeline, --width and --explain go with the report, not with "
       "--exercise or --check"},
  };
  for (const Refusal& c : cases) {
    const Result result = run(c.command, c.input);
    EXPECT_EQ(result.status, c.status) << c.command << "\n" << result.err;
    EXPECT_EQ(result.out, "") << c.command;
    EXPECT_EQ(result.err.rfind(c.firstLine, 0), 0u) << c.command << "\n" << result.err;
  }
}

// The picture replaces its file whole or not at all, and never the trace.
TEST(ReportCommand, SvgNeverReplacesTheTraceAndLeavesNoPartFile) {
  const std::string dir = scratchPath("svg");
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir '" + dir + "'").c_str()), 0);
  const std::string trace = dir + "/t.txt";
  const std::string svg = dir + "/run.svg";
  const std::string good = traceOf({{2, 3, 1}, {0, 4, 2}, {1, 1, 3}});
  writeFile(trace, good);
  const std::string report = "\"$REPORT\" --svg ";

  // The same file under another name, or as standard input.
  for (const std::string& command : {report + "'" + dir + "/./t.txt' '" + trace + "'",
                                     report + "'" + trace + "' < '" + trace + "'"}) {
    const Result result = run(command);
    EXPECT_EQ(result.status, 2) << command;
    EXPECT_NE(result.err.find("would overwrite the trace"), std::string::npos) << result.err;
  }
  EXPECT_EQ(readFile(trace), good);

  // A write that fails half way (past the limit on file sizes, which does not
  // kill the report) keeps the old picture and leaves nothing beside it.
  writeFile(svg, "old");
  ASSERT_EQ(std::system(("chmod 640 '" + svg + "'").c_str()), 0);
  const Result failed = run("ulimit -f 1; " + report + "'" + svg + "' '" + trace + "'");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "scheduler-report: cannot write " + svg + ": File too large\n");
  EXPECT_EQ(readFile(svg), "old");
  EXPECT_EQ(run("ls -A '" + dir + "'").out, "run.svg\nt.txt\n");

  // A good one replaces it, with the permissions it had.
  EXPECT_EQ(run(report + "'" + svg + "' '" + trace + "'").status, 0);
  EXPECT_EQ(readFile(svg).rfind("<?xml", 0), 0u);
  EXPECT_EQ(run("stat -c %a '" + svg + "'").out, "640\n");
  EXPECT_EQ(run("ls -A '" + dir + "'").out, "run.svg\nt.txt\n");
  EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// What a directory holds, hidden files included: the names in order, each
// ending in a line break.
std::string namesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& name : names) out += name + "\n";
  return out;
}

// Names the picture may not replace, and names it writes that a temporary
// name beside them could have made too long.
TEST(ReportCommand, SvgRefusesReadOnlyFilesAndLinksAndTakesAnyNameThatFits) {
  const std::string dir = scratchPath("targets");
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir '" + dir + "'").c_str()), 0);
  const std::string trace = scratchPath("targets.txt");
  writeFile(trace, traceOf({{2, 3, 1}, {0, 4, 2}, {1, 1, 3}}));
  const std::string in = "cd '" + dir + "' && ";
  const std::string draw = "\"$REPORT\" '" + trace + "' --svg ";

  struct Refused {
    const char* setUp;  // makes the target, run.svg, in the directory
    const char* why;
    const char* left;  // the directory's names afterwards: none added
    const char* kept;  // a shell test that the target is as it was
  };
  const char* const kLink = "the name is a symbolic link; expected a plain file or a new name";
  const std::vector<Refused> refusals = {
      {"echo old > run.svg && chmod 444 run.svg",
       "the file is read-only; expected a writable file or a new name", "run.svg\n",
       "test \"$(cat run.svg)\" = old"},
      {"echo old > old.svg && ln -s old.svg run.svg", kLink, "old.svg\nrun.svg\n",
       "test -L run.svg && test \"$(cat old.svg)\" = old"},
      {"ln -s nowhere.svg run.svg", kLink, "run.svg\n", "test -L run.svg && test ! -e nowhere.svg"},
  };
  for (const Refused& c : refusals) {
    SCOPED_TRACE(c.setUp);
    ASSERT_EQ(run("rm -rf '" + dir + "'/* && " + in + c.setUp).status, 0);
    const Result result = run(in + draw + "run.svg");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("scheduler-report: cannot write run.svg: ") + c.why + "\n");
    EXPECT_EQ(namesIn(dir), c.left);
    EXPECT_EQ(run(in + c.kept).status, 0);
  }

  // A link to a device is written through, as the device itself is.
  ASSERT_EQ(run("rm -rf '" + dir + "'/* && " + in + "ln -s /dev/null null.svg").status, 0);
  EXPECT_EQ(run(in + draw + "null.svg > /dev/null").status, 0);
  EXPECT_EQ(run(in + "find . -type l").out, "./null.svg\n");

  // The longest name a file may have, and one past it.
  const std::string longest(251, 'n');  // with ".svg", 255 bytes
  const Result written = run(in + draw + longest + ".svg > /dev/null");
  EXPECT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(readFile(dir + "/" + longest + ".svg").rfind("<?xml", 0), 0u);
  const Result tooLong = run(in + draw + longest + "n.svg > /dev/null");
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_EQ(tooLong.err,
            "scheduler-report: cannot write " + longest + "n.svg: File name too long\n");
  EXPECT_EQ(namesIn(dir), longest + ".svg\nnull.svg\n");
  std::remove(trace.c_str());
  EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

// A signal that ends the report while it holds the picture's temporary file
// takes the file with it, and ends the report as it would have. The trace
// comes through a pipe this test holds open, so the report waits with the
// file made.
TEST(ReportCommand, ASignalLeavesNoTemporaryFileBehind) {
  const std::string dir = scratchPath("signals");
  const std::string svg = dir + "/run.svg";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir '" + dir + "'").c_str()), 0);
    int trace[2];
    ASSERT_EQ(pipe(trace), 0);
    const pid_t child = fork();
    if (child == 0) {
      // As from a shell at a terminal: the signals at their default, none
      // blocked.
      dup2(trace[0], STDIN_FILENO);
      close(trace[0]);
      close(trace[1]);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
      execl(REPORT_PATH, REPORT_PATH, "--svg", svg.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(trace[0]);
    bool made = false;
    for (int waited = 0; waited < 10000 && !made; ++waited) {
      made = !namesIn(dir).empty();
      if (!made) usleep(1000);
    }
    EXPECT_TRUE(made) << "no temporary file while the trace is read";
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    close(trace[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(namesIn(dir), "");
  }
  EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

struct Measured {
  int status;
  long peakKiB;  // the most memory the report held at once
  std::string err;
};

// Runs the report on `args` with standard output thrown away, and with at
// most `addressSpace` bytes of memory when it is not 0.
Measured measure(std::vector<std::string> args, rlim_t addressSpace = 0) {
  const std::string err = scratchPath("measure.err");
  const pid_t child = fork();
  if (child == 0) {
    const rlimit limit{addressSpace, addressSpace};
    if (addressSpace != 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
    args.insert(args.begin(), REPORT_PATH);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(REPORT_PATH, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Measured measured{WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss, readFile(err)};
  std::remove(err.c_str());
  return measured;
}

// A listing of `processes` processes and no tick, written a line at a time:
// this process stays small, as the peak of a child may count what it shares
// with this one when it starts.
void writeListing(const std::string& path, int processes) {
  std::ofstream file(path, std::ios::binary);
  file << trace::kListingHeaderLine;
  for (int id = 1; id <= processes; ++id) file << "\n0 " << 1 + id % 10 << ' ' << id << "\n";
  file << "\n\n";
}

// The report's memory grows with the processes, by no more than the bytes a
// process that bench/README.md gives, and not with what it writes: its peak
// grows from 25,000 processes to 100,000, the largest run the simulator
// makes, by that much a process, in every format. (Four times as many, so
// that every table that doubles in steps grows alike.) Where memory runs
// out, it says so in one line naming the trace.
TEST(ReportCommand, MemoryGrowsByTheDocumentedBytesAProcess) {
  if (program_paths::sanitized) {
    GTEST_SKIP() << "the sanitizer's own memory would be measured with the report's";
  }
  constexpr int kFew = 25000;
  constexpr int kMany = 100000;
  constexpr double kDocumentedBytes = 160;
  constexpr double kMargin = 1.15;
  const std::string few = scratchPath("few.txt");
  const std::string many = scratchPath("many.txt");
  writeListing(few, kFew);
  writeListing(many, kMany);
  for (const char* format : {"text", "csv", "json"}) {
    SCOPED_TRACE(format);
    const Measured small = measure({"--format", format, few});
    const Measured large = measure({"--format", format, many});
    EXPECT_EQ(small.status, 0) << small.err;
    EXPECT_EQ(large.status, 0) << large.err;
    const double perProcess =
        static_cast<double>(large.peakKiB - small.peakKiB) * 1024 / (kMany - kFew);
    EXPECT_LT(perProcess, kDocumentedBytes * kMargin)
        << "peaks of " << small.peakKiB << " and " << large.peakKiB << " KiB";
  }

  // Too little memory for the run: one line, status 1 (2 under --check).
  const Measured starved = measure({many}, rlim_t{16} << 20);
  EXPECT_EQ(starved.status, 1);
  EXPECT_EQ(starved.err, "scheduler-report: " + many + ": out of memory\n");
  const Measured checked = measure({"--check", "/dev/null", many}, rlim_t{16} << 20);
  EXPECT_EQ(checked.status, 2);
  EXPECT_EQ(checked.err, "scheduler-report: " + many + ": out of memory\n");
  std::remove(few.c_str());
  std::remove(many.c_str());
}

// Ten times the ticks cost no more memory, on a run whose segments do not
// grow: the first of two processes runs 10,000 or 100,000 ticks with the
// other in every ready queue, then the other runs to its end.
TEST(ReportCommand, MemoryDoesNotGrowWithTicks) {
  if (program_paths::sanitized) {
    GTEST_SKIP() << "the sanitizer's own memory would be measured with the report's";
  }
  constexpr long kMarginKiB = 512;
  const std::string shorter = scratchPath("shorter.txt");
  const std::string longer = scratchPath("longer.txt");
  ASSERT_EQ(run("\"$SCHEDULER\" -p srtf -l 0:10000,0:10001 > '" + shorter + "' && " +
                "\"$SCHEDULER\" -p srtf -l 0:100000,0:100001 > '" + longer + "'")
                .status,
            0);
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--explain"}, {"--format", "json", "--explain"}}) {
    SCOPED_TRACE(options.size() == 1 ? "text" : "json");
    std::vector<std::string> args = options;
    args.push_back(shorter);
    const Measured small = measure(args);
    args.back() = longer;
    const Measured large = measure(args);
    EXPECT_EQ(small.status, 0) << small.err;
    EXPECT_EQ(large.status, 0) << large.err;
    EXPECT_LT(std::abs(large.peakKiB - small.peakKiB), kMarginKiB)
        << "peaks of " << small.peakKiB << " and " << large.peakKiB << " KiB";
  }
  std::remove(shorter.c_str());
  std::remove(longer.c_str());
}

// A trace that names no policy and switches process on nearly every tick:
// its segments past a bound wait in a temporary file, which nothing leaves
// behind; where none can be made, the report says so and writes nothing.
TEST(ReportCommand, ALongRunNamingNoPolicyUsesATemporaryFile) {
  const std::string trace = scratchPath("turns.txt");
  const std::string dir = scratchPath("tmp");
  writeFile(trace, madeUp("", {{0, 50000}, {0, 50000}}, takingTurns(50000)));
  ASSERT_EQ(run("mkdir '" + dir + "'").status, 0);
  const Result kept = run("TMPDIR='" + dir + "' \"$REPORT\" --format csv '" + trace + "'");
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(kept.out.rfind("id,arrival,burst,", 0), 0u) << kept.out.substr(0, 80);
  EXPECT_EQ(run("ls -A '" + dir + "'").out, "");

  // The same words, and --check's status, when answers are to be checked.
  const std::string why = "scheduler-report: " + trace +
                          ": cannot keep the run's segments in a temporary file in " + dir +
                          "/none: No such file or directory\n";
  const Result refused = run("TMPDIR='" + dir + "/none' \"$REPORT\" '" + trace + "'");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, why);
  const Result unchecked =
      run("TMPDIR='" + dir + "/none' \"$REPORT\" --check /dev/null '" + trace + "'");
  EXPECT_EQ(unchecked.status, 2);
  EXPECT_EQ(unchecked.out, "");
  EXPECT_EQ(unchecked.err, why);
  std::remove(trace.c_str());
  EXPECT_EQ(run("rmdir '" + dir + "'").status, 0);
}

TEST(ReportCommand, ATraceCutShortIsReportedWithAWarning) {
  const Result result =
      run("printf '30\\n2\\n' | \"$SCHEDULER\" | head -c 5000 | \"$REPORT\" --format csv");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      result.err.rfind("scheduler-report: standard input: warning: the trace stops early: ", 0), 0u)
      << result.err;
  EXPECT_NE(result.out.find(",,,"), std::string::npos) << "unfinished processes have no completion";
}

// SJF and SRTF on one workload, and a third run of another: each format
// gives a row per run, and tells which runs share a workload.
TEST(ReportCommand, PutsRunsSideBySide) {
  const std::string dir = scratchPath("side");
  ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir '" + dir + "'").c_str()), 0);
  const std::string in = "cd '" + dir + "' && ";
  ASSERT_EQ(run(in + "\"$SCHEDULER\" -p sjf -r program -l 0:8,1:4,2:9,3:5 > sjf.txt && "
                     "\"$SCHEDULER\" -p srtf -r program -l 0:8,1:4,2:9,3:5 > srtf.txt && "
                     "\"$SCHEDULER\" -p srtf -r program -l 0:3,0:1 > other.txt")
                .status,
            0);

  const Result two = run(in + "\"$REPORT\" sjf.txt srtf.txt");
  ASSERT_EQ(two.status, 0) << two.err;
  for (const char* part :
       {"sjf.txt: SJF (shortest job first): 4 processes, 26 ticks", "| P1 | P2 | P4 | P1 | P3 |",
        "average waiting         7.75      6.50", "preemptions                0         1",
        "The runs have the same workload: the same 4 processes"}) {
    EXPECT_NE(two.out.find(part), std::string::npos) << part << "\n" << two.out;
  }

  const Result csv = run(in + "\"$REPORT\" --format csv sjf.txt srtf.txt - < other.txt");
  EXPECT_EQ(csv.out,
            "file,policy,processes,ticks,turnaround,waiting,response,context_switches,"
            "preemptions,ran_before_arrival,workload\n"
            "sjf.txt,SJF,4,26,14.25,7.75,7.75,3,0,0,1\n"
            "srtf.txt,SRTF,4,26,13.00,6.50,4.25,4,1,0,1\n"
            "standard input,SRTF,2,4,2.50,0.50,0.50,1,0,0,2\n");

  const Result json = run(in + "\"$REPORT\" --format json --explain sjf.txt srtf.txt other.txt");
  ASSERT_EQ(json.status, 0) << json.err;
  const JsonDoc doc(json.out);
  EXPECT_EQ(doc.size("/runs"), 3u);
  EXPECT_EQ(doc["/runs/1/file"], "\"srtf.txt\"");
  EXPECT_EQ(doc["/runs/1/preemptions"], "1");
  EXPECT_EQ(doc["/runs/1/events/3/kind"], "\"preemption\"");
  EXPECT_EQ(doc["/comparison/same_workload"], "false");
  EXPECT_EQ(doc["/comparison/runs/2/workload"], "2");
  EXPECT_EQ(doc["/comparison/runs/0/waiting"], "7.75");

  const Result drawn = run(in + "\"$REPORT\" --svg both.svg sjf.txt srtf.txt > /dev/null");
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  const std::string svg = readFile(dir + "/both.svg");
  for (const char* part : {">sjf.txt (SJF)</text>", ">srtf.txt (SRTF)</text>",
                           "<title>P1 runs from tick 10 to 17</title>", ">26</text>"}) {
    EXPECT_NE(svg.find(part), std::string::npos) << part;
  }

  // Errors name the file and the line; standard input is read once at most.
  const Result bad = run(in +
                         "sed 's/^Running Process:3$/Running Process:2/' srtf.txt > b.txt && "
                         "\"$REPORT\" sjf.txt b.txt");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err.rfind("scheduler-report: b.txt:", 0), 0u) << bad.err;
  const Result twice = run(in + "\"$REPORT\" - sjf.txt -");
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "scheduler-report: standard input (-) can be read only once\n");
  EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(ReportCommand, HelpAndVersionGoToStandardOutput) {
  const Result help = run("\"$REPORT\" --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* option :
       {"--format", "--width", "--timeline", "--explain", "--svg", "--version", "FILE"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Result version = run("\"$REPORT\" --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "scheduler-report " SCHEDULER_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

}  // namespace

// A dispatch names those waiting in the order they would run: the queue's
// order, not the least work left, under FCFS, round robin and priority;
// under priority by their priorities.
TEST(ReportCommand, ExplainsTheWaitingInTheQueuesOrder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"fcfs -l 0:3,0:5,0:1",
       "runs first: the first in the ready queue; waiting: P2 (5 left) and P3"},
      {"priority -l 0:3:2,0:5:1,0:1:3",
       "runs first: the highest priority, 1; waiting: P1 (priority 2) and P3 (priority 3)"},
      {"rr -q 2 -l 0:3,1:4,2:2", "first in the ready queue; waiting: P3 (2 left) and P1 (1"},
  };
  for (const auto& [options, line] : cases) {
    SCOPED_TRACE(options);
    const Result r = run("\"$SCHEDULER\" -p " + options + " | \"$REPORT\" --explain --width 200");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  }
  const Result json =
      run("\"$SCHEDULER\" -p priority -l 0:3:2,0:5:1,0:1:3 | \"$REPORT\" --explain "
          "--format json");
  EXPECT_NE(json.out.find(R"("waiting": [
        {
          "id": 1,
          "left": 3,
          "priority": 2
        },)"),
            std::string::npos)
      << json.out;
}
