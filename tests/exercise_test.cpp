// Runs under the textbook rules, the exercise sheet and the checking of a
// learner's answers: hand-worked exercises kept as golden files, the two rule
// sets held to each other where they must agree, and the check's verdicts.
#include <fmt/core.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string_view>
#include <utility>

#include "answers.h"
#include "capture_output.h"
#include "check.h"
#include "input_text.h"
#include "made_up_trace.h"
#include "report_command.h"
#include "report_golden.h"
#include "scratch_files.h"
#include "tick_loop.h"
#include "trace_format.h"
#include "trace_reader.h"
#include "workload.h"

namespace {

std::string quotedScratch(const std::string& name) { return "'" + scratchPath(name) + "'"; }

// Hand-worked exercises: the textbook's four processes; ties when a process
// arrives with the running one's time left, and between two that wait; idle
// ticks at the start and in the middle, with processes arriving together.
struct Exercise {
  const char* name;
  const char* processes;
};
constexpr Exercise kExercises[] = {
    {"four", "0:8,1:4,2:9,3:5"},
    {"ties", "0:4,1:3,3:1,1:3"},
    {"gaps", "2:3,2:1,9:2,9:2,10:1"},
};

std::string traceOf(const char* policy, const char* processes) {
  const Result r = run(std::string("\"$SCHEDULER\" --rules textbook --policy ") + policy +
                       " --processes " + processes);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// The running process of every tick of a trace, 0 for an idle one.
std::vector<int> runningIds(const std::string& trace) {
  std::vector<int> ids;
  const std::string running = trace::kRunning;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(running, 0) == 0) ids.push_back(std::stoi(line.substr(running.size())));
    if (line == trace::kIdle) ids.push_back(0);
  }
  return ids;
}

// A run's schedule as a person writes it: "idle 0-2, P2 2-3, ...".
std::string scheduleOf(const std::vector<int>& ticks) {
  std::string schedule;
  for (std::size_t start = 0, end = 0; start < ticks.size(); start = end) {
    for (end = start; end < ticks.size() && ticks[end] == ticks[start];) ++end;
    if (!schedule.empty()) schedule += ", ";
    schedule += (ticks[start] == 0 ? std::string("idle") : "P" + std::to_string(ticks[start])) +
                " " + std::to_string(start) + "-" + std::to_string(end);
  }
  return schedule;
}

TEST(TextbookRules, HandWorkedExercisesMatchTheirTracesAndReports) {
  for (const Exercise& e : kExercises) {
    for (const char* policy : {"srtf", "sjf"}) {
      const std::string name = std::string("textbook_") + e.name + "_" + policy;
      SCOPED_TRACE(name);
      const std::string trace = traceOf(policy, e.processes);
      expectGolden(name + ".trace", trace);
      writeFile(scratchPath("run.txt"), trace);
      const Result report = run("\"$REPORT\" --timeline '" + scratchPath("run.txt") + "'");
      EXPECT_EQ(report.status, 0) << report.err;
      expectGolden(name + ".txt", report.out);
    }
  }
  // The averages the textbook gives for its exercise.
  writeFile(scratchPath("run.txt"), traceOf("srtf", kExercises[0].processes));
  EXPECT_NE(run("\"$REPORT\" '" + scratchPath("run.txt") + "'").out.find("26 / 4 = 6.50"),
            std::string::npos);
  writeFile(scratchPath("run.txt"), traceOf("sjf", kExercises[0].processes));
  EXPECT_NE(run("\"$REPORT\" '" + scratchPath("run.txt") + "'").out.find("31 / 4 = 7.75"),
            std::string::npos);
}

// The golden files above could be written anew from a faulty program's own
// output; these schedules and completions were worked by hand from the rules.
TEST(TextbookRules, HandWorkedSchedulesAndCompletions) {
  struct HandWorked {
    const char* processes;
    const char* policy;
    const char* schedule;
    const char* completions;  // the report's CSV column, P1 first
  };
  const HandWorked handWorked[] = {
      {"0:8,1:4,2:9,3:5", "srtf", "P1 0-1, P2 1-5, P4 5-10, P1 10-17, P3 17-26", "17 5 26 10"},
      {"0:8,1:4,2:9,3:5", "sjf", "P1 0-8, P2 8-12, P4 12-17, P3 17-26", "8 12 26 17"},
      // P1 keeps ties at ticks 1 and 3; P2 and P4 tie on everything but the id.
      {"0:4,1:3,3:1,1:3", "srtf", "P1 0-4, P3 4-5, P2 5-8, P4 8-11", "4 8 5 11"},
      {"0:4,1:3,3:1,1:3", "sjf", "P1 0-4, P3 4-5, P2 5-8, P4 8-11", "4 8 5 11"},
      // Idle before the first arrival and between 6 and 9; P3 keeps its tie with P5.
      {"2:3,2:1,9:2,9:2,10:1", "srtf",
       "idle 0-2, P2 2-3, P1 3-6, idle 6-9, P3 9-11, P5 11-12, P4 12-14", "6 3 11 14 12"},
      {"2:3,2:1,9:2,9:2,10:1", "sjf",
       "idle 0-2, P2 2-3, P1 3-6, idle 6-9, P3 9-11, P5 11-12, P4 12-14", "6 3 11 14 12"},
  };
  for (const HandWorked& w : handWorked) {
    SCOPED_TRACE(std::string(w.policy) + " " + w.processes);
    const std::string trace = traceOf(w.policy, w.processes);
    EXPECT_EQ(scheduleOf(runningIds(trace)), w.schedule);
    writeFile(scratchPath("run.txt"), trace);
    const Result csv = run("\"$REPORT\" --format csv '" + scratchPath("run.txt") +
                           "' | tail -n +2 | cut -d, -f5 | tr '\\n' ' '");
    EXPECT_EQ(csv.out, std::string(w.completions) + " ");
  }
}

// Whether, on every tick of the textbook's run, some process with work left
// has arrived and those that have all have different times left: where the
// two rule sets have nothing to break a tie on, and no reason to idle.
bool unambiguous(const Workload& jobs, const std::vector<int>& ticks) {
  std::vector<int> left;
  for (const Job& job : jobs) left.push_back(job.burst);
  for (std::size_t tick = 0; tick < ticks.size(); ++tick) {
    std::set<int> times;
    std::size_t arrived = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      if (left[i] > 0 && jobs[i].arrival <= static_cast<int>(tick)) {
        ++arrived;
        times.insert(left[i]);
      }
    }
    if (arrived == 0 || times.size() != arrived || ticks[tick] == 0) return false;
    --left[static_cast<std::size_t>(ticks[tick] - 1)];
  }
  return true;
}

TEST(TextbookRules, AgreeWithTheProgramsRulesTickByTickWhereNothingIsTied) {
  std::mt19937 draws(14);
  struct Loops {
    void (*program)(int);
    void (*textbook)(int);
  };
  for (const Loops loops :
       {Loops{readyRT, readyRTTextbook}, Loops{readyJFWithArrivals, readyJFTextbook}}) {
    int compared = 0;
    for (int attempt = 0; attempt < 400; ++attempt) {
      Workload jobs(2 + draws() % 7);
      for (Job& job : jobs)
        job = {static_cast<int>(draws() % 5), static_cast<int>(1 + draws() % 12)};
      const std::vector<int> textbook =
          runningIds(captureStdout([&] { writeRun(jobs, loops.textbook); }));
      if (!unambiguous(jobs, textbook)) continue;
      ++compared;
      EXPECT_EQ(runningIds(captureStdout([&] { writeRun(jobs, loops.program); })), textbook)
          << "workload of " << jobs.size() << " processes, attempt " << attempt;
    }
    EXPECT_GT(compared, 40) << "too few workloads kept to compare";
  }
}

// The trace under the textbook rules is read as a whole: its bookkeeping is
// held to those rules, with the line that breaks them named.
TEST(TextbookRules, TheReaderHoldsATraceToTheRules) {
  const std::string head = std::string(trace::kHeadingSrtfTextbook) +
                           "\nGiven processes with their id\n2 2 1\n\n0 3 2\n\n3 1 3\n\n\n";
  struct Case {
    const char* ticks;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"Idle\n\n\n", 10, "tick 0 is idle while process 2 has arrived with 3 left"},
      {"Running Process:1\n", 10, "tick 0 runs process 1 before its arrival at 2"},
      {"Running Process:2\n\n\nRunning Process:2\n\n\nRunning Process:2\nReady Queue:  1 |\n\n"
       "Running Process:1\nReady Queue:  1 | 3 |\n",
       20, "lists process 1, which is running"},
      {"Running Process:2\n\n\nRunning Process:2\n\n\nRunning Process:1\nReady Queue:  2 |\n", 16,
       "tick 2 runs P1 (2 left) while P2 has arrived with 1 left"},
      {"Running Process:2\n\n\nRunning Process:2\n\n\nRunning Process:1\n\n", 17,
       "(1 other arrived processes have work left)"},
      // As many entries as arrived processes, but one not arrived in place of
      // one that has.
      {"Running Process:2\n\n\nRunning Process:2\n\n\nRunning Process:2\nReady Queue:  3 |\n", 17,
       "lists process 3, which arrives at 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    report::TraceReader reader;
    try {
      reader.feed(head + c.ticks);
      reader.finish();
      ADD_FAILURE() << "accepted";
    } catch (const report::InputError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The ready queue in the order the processes would run: here P3 runs, then
  // P2 (2 left) before P1 (3 left).
  try {
    report::TraceReader reader;
    reader.feed(std::string(trace::kHeadingSrtfTextbook) +
                "\nGiven processes with their id\n0 3 1\n\n0 2 2\n\n0 1 3\n\n\n"
                "Running Process:3\nReady Queue:  1 | 2 |\n");
    ADD_FAILURE() << "accepted";
  } catch (const report::InputError& e) {
    EXPECT_EQ(e.line(), 11) << e.what();
    EXPECT_NE(std::string(e.what()).find("lists process 1 (3 left, arrived at 0) before process 2 "
                                         "(2 left, arrived at 0)"),
              std::string::npos)
        << e.what();
  }
  // The program's own rules never idle.
  report::TraceReader program;
  EXPECT_THROW(program.feed(std::string(trace::kHeadingSrtf) +
                            "\nGiven processes with their id\n2 2 1\n\n\nIdle\n"),
               report::InputError);
}

// Ties under the textbook rules, as the exercise sheet states them: the
// running process keeps the processor, then the earlier arrival runs, then
// the lower id. A tick that breaks one is refused on its "Running Process"
// line, saying what ran and what the rule wanted.
TEST(TextbookRules, TheReaderHoldsTiesToTheRules) {
  const std::string srtf = trace::kHeadingSrtfTextbook;
  const std::string sjf = trace::kHeadingSjfTextbook;
  // P2 arrives at 1 with the 2 ticks P1 has left.
  const std::vector<std::pair<int, int>> arrivesTied = {{0, 3}, {1, 2}};
  // P1 leaves P2 (arrived at 1) and P3 (at 0) tied at 3.
  const std::vector<std::pair<int, int>> waitTied = {{0, 2}, {1, 3}, {0, 3}};
  // P2 and P3 arrive together with 2 each.
  const std::vector<std::pair<int, int>> arriveTogether = {{0, 1}, {1, 2}, {1, 2}};
  struct Case {
    const char* name;
    std::string text;
    int tick;  // -1: accepted
    const char* message;
  };
  const Case cases[] = {
      {"SRTF: the arrival takes the processor on a tie",
       madeUpTextbook(srtf, arrivesTied, {1, 2, 2, 1, 1}), 1,
       "tick 1 runs P2 (2 left) in place of P1, which ran tick 0 and has 2 left too: on a tie "
       "the running process keeps the processor"},
      {"SRTF: the running process keeps a tie", madeUpTextbook(srtf, arrivesTied, {1, 1, 1, 2, 2}),
       -1, ""},
      {"SRTF: the later arrival of two tied",
       madeUpTextbook(srtf, waitTied, {1, 1, 2, 2, 2, 3, 3, 3}), 2,
       "tick 2 runs P2 (3 left, arrived at 1) while P3 has arrived earlier, at 0, with 3 left "
       "too: among equals the earlier arrival runs first"},
      {"SRTF: the earlier arrival of two tied",
       madeUpTextbook(srtf, waitTied, {1, 1, 3, 3, 3, 2, 2, 2}), -1, ""},
      {"SJF: the later arrival of two tied",
       madeUpTextbook(sjf, waitTied, {1, 1, 2, 2, 2, 3, 3, 3}), 2,
       "tick 2 starts P2 (burst 3, arrived at 1) while P3 has arrived earlier, at 0, with burst "
       "3 too: among equals the earlier arrival starts first"},
      {"SJF: the earlier arrival of two tied",
       madeUpTextbook(sjf, waitTied, {1, 1, 3, 3, 3, 2, 2, 2}), -1, ""},
      {"SRTF: the higher id of two arrived together",
       madeUpTextbook(srtf, arriveTogether, {1, 3, 3, 2, 2}), 1,
       "tick 1 runs P3 (2 left, arrived at 1) while P2, also arrived at 1, has 2 left too: among "
       "equals the lower id runs first"},
      {"SJF: the higher id of two arrived together",
       madeUpTextbook(sjf, arriveTogether, {1, 3, 3, 2, 2}), 1,
       "tick 1 starts P3 (burst 2, arrived at 1) while P2, also arrived at 1, has burst 2 too"},
      {"SJF: the lower id of two arrived together",
       madeUpTextbook(sjf, arriveTogether, {1, 2, 2, 3, 3}), -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report::TraceReader reader;
    if (c.tick < 0) {
      reader.feed(c.text);
      EXPECT_TRUE(reader.finish().complete());
      continue;
    }
    try {
      reader.feed(c.text);
      reader.finish();
      ADD_FAILURE() << "accepted";
    } catch (const report::InputError& e) {
      EXPECT_EQ(e.line(), lineOfTick(c.text, c.tick)) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Under the program's rules the same ticks are not judged on ties.
  for (const std::vector<int>& ticks :
       {std::vector<int>{1, 2, 2, 1, 1}, std::vector<int>{1, 1, 1, 2, 2}}) {
    report::TraceReader reader;
    EXPECT_NO_THROW(reader.feed(madeUp(trace::kHeadingSrtf, arrivesTied, ticks)));
    EXPECT_TRUE(reader.finish().complete());
  }
}

// Idle stretches are events of their own, a process alone among the arrived
// is told as such while others are still to come, and a comparison names
// the rules of each run.
TEST(TextbookRules, ExplanationsAndComparisonsSayWhatTheRulesDid) {
  const std::string runs =
      "\"$SCHEDULER\" -p srtf -l 3:2,9:1 --rules textbook > " + quotedScratch("textbook.txt") +
      " && \"$SCHEDULER\" -p srtf -l 3:2,9:1 -r program > " + quotedScratch("program.txt");
  ASSERT_EQ(run(runs).status, 0);
  const Result explained = run("\"$REPORT\" --explain " + quotedScratch("textbook.txt"));
  ASSERT_EQ(explained.status, 0) << explained.err;
  for (const char* line :
       {"tick 0: the processor idles until tick 3: no process with work left has arrived\n",
        "tick 3: P1 (2 left) runs first: the only process that has arrived\n",
        "tick 5: the processor idles until tick 9: no process with work left has arrived\n",
        "tick 9: P2 (1 left) starts: the only process with work left\n"}) {
    EXPECT_NE(explained.out.find(line), std::string::npos) << line << explained.out;
  }
  const Result compared =
      run("\"$REPORT\" " + quotedScratch("textbook.txt") + " " + quotedScratch("program.txt"));
  ASSERT_EQ(compared.status, 0) << compared.err;
  const std::size_t rules = compared.out.find("\nrules ");
  ASSERT_NE(rules, std::string::npos) << compared.out;
  const std::string rulesLine =
      compared.out.substr(rules + 1, compared.out.find('\n', rules + 1) - rules - 1);
  EXPECT_NE(rulesLine.find(" program"), std::string::npos) << rulesLine;
  EXPECT_LT(rulesLine.find(" textbook "), rulesLine.find(" program")) << rulesLine;
  std::remove(scratchPath("textbook.txt").c_str());
  std::remove(scratchPath("program.txt").c_str());
}

TEST(ExerciseSheet, GivesTheProcessesButNoFigureOfTheAnswers) {
  for (const Exercise& e : kExercises) {
    SCOPED_TRACE(e.name);
    writeFile(scratchPath("run.txt"), traceOf("srtf", e.processes));
    const Result sheet = run("\"$REPORT\" --exercise " + quotedScratch("run.txt"));
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    // Every number on the sheet is an id, an arrival, a burst, the count of
    // processes, or one of the definitions' 0, 1 and 2.
    std::set<std::string> allowed = {"0", "1", "2"};
    int count = 0;
    for (const char* p = e.processes; *p != '\0';) {
      char* end = nullptr;
      allowed.insert(std::to_string(std::strtol(p, &end, 10)));
      allowed.insert(std::to_string(std::strtol(end + 1, &end, 10)));
      allowed.insert(std::to_string(++count));
      p = *end == ',' ? end + 1 : end;
    }
    for (std::size_t at = 0;
         (at = sheet.out.find_first_of("0123456789", at)) != std::string::npos;) {
      const std::size_t end = sheet.out.find_first_not_of("0123456789.", at);
      const std::string shown = sheet.out.substr(at, end - at);
      EXPECT_TRUE(allowed.count(shown) > 0) << "the sheet shows " << shown;
      at = end;
    }
    EXPECT_NE(sheet.out.find("textbook rules"), std::string::npos);
    EXPECT_NE(sheet.out.find("each idle stretch as idle a-b, in time order, separated by commas\n"
                             "\ngantt: ____"),
              std::string::npos)
        << sheet.out;
    EXPECT_EQ(run("\"$REPORT\" --exercise --format csv " + quotedScratch("run.txt")).out,
              e.name == std::string("four")
                  ? "id,arrival,burst,first_run,completion,turnaround,waiting,response\n"
                    "1,0,8,,,,,\n2,1,4,,,,,\n3,2,9,,,,,\n4,3,5,,,,,\navg,,,,,,,\ngantt,\n"
                  : run("\"$REPORT\" --exercise --format csv " + quotedScratch("run.txt")).out);
  }
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

// Every cell right for the textbook's four processes under SRTF, the chart
// included.
constexpr const char* kRightAnswers =
    "id,first_run,completion,turnaround,waiting,response\n"
    "1,0,17,17,9,0\n2,1,5,4,0,0\n3,17,26,24,15,15\n4,5,10,7,2,2\navg,,,13,6.5,4.25\n"
    "gantt,\"P1 0-1, P2 1-5, P4 5-10, P1 10-17, P3 17-26\"\n";

TEST(CheckAnswers, ScoresEveryCellAndSaysWhatItCouldNotRead) {
  writeFile(scratchPath("run.txt"), traceOf("srtf", kExercises[0].processes));
  const std::string right = kRightAnswers;
  struct Case {
    const char* name;
    std::string answers;
    int status;
    const char* out;  // found in standard output
    const char* err;  // found in standard error
  };
  const Case cases[] = {
      {"all right", right, 0, "\ngantt: ok\n\n24 of 24 right\n", ""},
      {"a byte order mark, spaces, P ids, CR LF and close averages",
       "\xEF\xBB\xBF"
       "ID , Waiting\r\n P1 , 9 \r\np2,0\r\nP3,15\r\nP4,2\r\navg,6.509\r\n",
       1, "5 of 24 right (19 unanswered)\n", ""},
      {"one wrong", replaced(right, "3,17,26,24,15", "3,17,26,24,16"), 1, "16 wrong (15)", ""},
      {"an average off by more than 0.01", replaced(right, "6.5", "6.52"), 1, "6.52 wrong (6.50)",
       ""},
      {"a wrong chart", replaced(right, "P1 10-17", "P1 10-16"), 1,
       "gantt: segment 4 \"P1 10-16\" differs: the run has P1 from 10 to 17\n\n23 of 24 right "
       "(1 wrong)\n",
       ""},
      {"a chart that cannot be read", replaced(right, "P1 10-17", "P1 10 17"), 2, "",
       "answers.csv:7: gantt: segment 4 \"P1 10 17\" is not a segment: expected a process or idle "
       "and its ticks, such as \"P2 1-5\" or \"idle 5-6\""},
      {"unknown process", "id,waiting\n1,9\n9,0\n", 2, "",
       "answers.csv:3: the trace has no process P9"},
      {"not a number", "id,waiting\n1,nine\n", 2, "",
       "answers.csv:2: P1 waiting: \"nine\" is not a number"},
      {"no id column", "process,waiting\n1,9\n", 2, "",
       "answers.csv:1: the header has an unknown column"},
      {"too many cells", "id,waiting\n1,9,3\n", 2, "", "answers.csv:2: the row has 3 cells"},
      {"another exercise", "id,arrival,waiting\n2,0,0\n", 2, "", "answers.csv:2: P2 has arrival 1"},
      {"another exercise's burst", "id,burst,waiting\nP2,5,0\n", 2, "",
       "answers.csv:2: P2 has burst 4 in the trace, not 5"},
      {"a burst not whole", "id,burst,waiting\n1,8.5,9\n", 2, "",
       "answers.csv:2: P1 has burst 8 in the trace, not 8.5"},
      {"a row given twice", "id,waiting\n1,9\n2,0\nP1,9\n", 2, "",
       "answers.csv:4: a second row for P1"},
      {"two avg rows", "id,waiting\navg,6.5\n1,9\nAverage,6.5\n", 2, "",
       "answers.csv:4: a second avg row"},
      {"a label with a leading zero", "id,waiting\nP03,15\n", 2, "",
       "answers.csv:2: expected a process id (3 or P3) or avg in the id column, found \"P03\""},
      {"an id past any process", "id,waiting\n12345678901,0\n", 2, "",
       "answers.csv:2: the trace has no process P12345678901: its processes are P1 to P4"},
      {"a completion in the avg row", "id,completion,waiting\navg,13,6.5\n", 2, "",
       "answers.csv:2: the avg row has a completion: only turnaround, waiting and response"},
      {"a number too large", "id,waiting\n1,123456789012345678901234567890123\n", 2, "",
       "answers.csv:2: P1 waiting: \"123456789012345678901234567890123\" is out of range: "
       "expected a number from -2147483647 to 2147483647"},
      {"lines ended by CR alone", "id,waiting\r1,9\r2,0\r", 2, "",
       "answers.csv:1: the lines end in a carriage return alone (CR, no LF)"},
      {"a CR inside a column name", "id,wait\ring\n1,9\n", 2, "",
       "answers.csv:1: the header has an unknown column \"wait\\x0ding\""},
      {"an escape sequence for an id", "id,waiting\n\x1b[2J,9\n", 2, "",
       "answers.csv:2: expected a process id (3 or P3) or avg in the id column, found "
       "\"\\x1b[2J\""},
      {"a header without an answer column", "\n\nid,arrival\n1,0\n", 2, "",
       "answers.csv:3: the header has none of the columns to answer"},
      {"empty", "", 2, "", "answers.csv: the answers are empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(scratchPath("answers.csv"), c.answers);
    const Result r =
        run("\"$REPORT\" --check " + quotedScratch("answers.csv") + " " + quotedScratch("run.txt"));
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.status == 2) {
      EXPECT_EQ(r.out, "");
      // Nothing of the input reaches the terminal raw.
      EXPECT_EQ(r.err.find_first_of("\r\x1b"), std::string::npos) << r.err;
    }
  }

  // JSON gives the same verdicts, cell by cell, the unanswered ones too, and
  // the chart's.
  writeFile(scratchPath("answers.csv"), "id,waiting\n1,9\n3,16\ngantt,P1 0-1, P2 1-6\n");
  const Result json = run("\"$REPORT\" --check " + quotedScratch("answers.csv") +
                          " --format json " + quotedScratch("run.txt"));
  EXPECT_EQ(json.status, 1);
  for (const char* part :
       {"\"right\": 1,\n  \"wrong\": 2,\n  \"unanswered\": 21,\n  \"total\": 24",
        "\"id\": 3,\n      \"column\": \"waiting\",\n      \"result\": "
        "\"wrong\",\n      \"answer\": 16,\n      \"expected\": 15",
        "\"id\": \"avg\",\n      \"column\": \"response\",\n      \"result\": "
        "\"unanswered\",\n      \"answer\": null,\n      \"expected\": 4.25",
        "\"gantt\": {\n    \"result\": \"wrong\",\n    \"answer\": \"P1 0-1, P2 1-6\",\n    "
        "\"fault\": \"differs\",\n    \"segment\": 2,\n    \"message\": \"segment 2 \\\"P2 "
        "1-6\\\" differs: the run has P2 from 1 to 5\"\n  }",
        "\"No row for P2 and P4: their cells are unanswered.\""}) {
    EXPECT_NE(json.out.find(part), std::string::npos) << part << "\n" << json.out;
  }
  // A trace that cannot be read is named with its line.
  writeFile(scratchPath("bad.txt"), "Given processes with their id\n1 x 1\n");
  const Result bad =
      run("\"$REPORT\" --check " + quotedScratch("answers.csv") + " " + quotedScratch("bad.txt"));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("bad.txt:2: expected a listed process"), std::string::npos) << bad.err;
}

report::RunSummary runOf(const std::string& trace) {
  report::TraceReader reader;
  reader.feed(trace);
  return reader.finish();
}

// The cells answered right and wrong, those unanswered by name ("P3
// waiting", "avg response", "gantt") and the chart's verdict; or the
// refusal's line and message.
struct Checked {
  std::int64_t right = 0;
  std::int64_t wrong = 0;
  std::int64_t unanswered = 0;
  std::vector<std::string> unansweredCells;
  report::GanttCheck gantt;
  std::int64_t line = -1;  // -1: read
  std::string message;
};

// Reads `answers` for `run`, fed in pieces of `piece` bytes (0: whole), and
// checks them.
Checked checked(const std::string& answers, const report::RunSummary& run, std::size_t piece = 0) {
  Checked r;
  try {
    report::AnswersReader reader(run);
    const std::string_view text = answers;
    for (std::size_t at = 0; at < text.size(); at += piece == 0 ? text.size() : piece) {
      reader.feed(text.substr(at, piece == 0 ? text.size() : piece));
    }
    const report::CheckResult result = report::checkAnswers(reader.finish(), run);
    r.right = result.right;
    r.wrong = result.wrong;
    r.unanswered = result.unanswered;
    for (const report::CheckedCell& cell : result.cells) {
      if (cell.mark != report::Mark::kUnanswered) continue;
      r.unansweredCells.push_back((cell.average ? "avg" : "P" + std::to_string(cell.id)) + " " +
                                  std::string(report::kColumns[cell.column].key));
    }
    if (result.gantt.mark == report::Mark::kUnanswered) r.unansweredCells.emplace_back("gantt");
    r.gantt = result.gantt;
  } catch (const report::InputError& e) {
    r.line = e.line();
    r.message = e.what();
  }
  return r;
}

TEST(CheckAnswers, WholeNumbersAreExactAndAveragesCountWithinTheirTolerance) {
  // P1 runs tick 0, P2 tick 1: P2 waits 1 tick, and on average they wait 0.5
  // and turn around in 1.5.
  const report::RunSummary summary = runOf(traceOf("srtf", "0:1,0:1"));
  struct Case {
    const char* answers;
    bool right;
  };
  const Case cases[] = {
      // A whole number counts as written: equal forms of 1 are right, and no
      // more than 1 itself.
      {"id,waiting\n2,1\n", true},
      {"id,waiting\n2,+1\n", true},
      {"id,waiting\n2,01\n", true},
      {"id,waiting\n2,1.0\n", true},
      {"id,waiting\n2,1.\n", true},
      {"id,waiting\n2,1.0000000000000001\n", false},
      {"id,waiting\n2,0.99999999999999999\n", false},
      {"id,waiting\n2,-1\n", false},
      {"id,waiting\n2,1.5\n", false},
      // An average counts within 0.01 either side, its edges included.
      {"id,waiting\navg,0.5\n", true},
      {"id,waiting\navg,.505\n", true},
      {"id,waiting\navg,0.51\n", true},
      {"id,waiting\navg,0.49\n", true},
      {"id,turnaround\navg,1.51\n", true},
      {"id,waiting\navg,0.5101\n", false},
      {"id,waiting\navg,0.4899\n", false},
      {"id,turnaround\navg,1.52\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    const Checked r = checked(c.answers, summary);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.right, c.right ? 1 : 0);
    EXPECT_EQ(r.wrong, c.right ? 0 : 1);
  }
}

// What the reader takes and where it stops: lines up to their limit, blank
// lines up to theirs, line ends of LF or CR LF but not CR alone. Fed whole or
// in small pieces, the answers read alike.
TEST(CheckAnswers, TheReaderStopsAtItsLimitsWhereverThePiecesBreak) {
  const report::RunSummary summary = runOf(traceOf("srtf", kExercises[0].processes));
  const std::string longest = "1,9" + std::string(report::kLongestAnswerLine - 3, ' ');
  const std::string blanks(report::kMostBlankLines, '\n');
  const std::string tooLong =
      "line is too long: over 1024 bytes, the most a line of answers may hold";
  const std::string tooBlank =
      "more than 1000 blank lines: expected a header, a row per process and an avg row";
  struct Case {
    std::string name;
    std::string answers;
    std::int64_t line;  // -1: read, with one right
    std::string message;
  };
  const Case cases[] = {
      {"a line as long as it may be", "id,waiting\n" + longest + "\n", -1, ""},
      {"the same with CR LF", "id,waiting\r\n" + longest + "\r\n", -1, ""},
      {"the same as the last line", "id,waiting\n" + longest, -1, ""},
      {"a byte longer", "id,waiting\n" + longest + " \n", 2, tooLong},
      {"a byte longer as the last line", "id,waiting\n" + longest + " ", 2, tooLong},
      {"a byte longer with CR LF", "id,waiting\r\n" + longest + " \r\n", 2, tooLong},
      {"as many blank lines as may be", blanks + "id,waiting\n1,9\n", -1, ""},
      {"one more", "\n" + blanks + "id,waiting\n1,9\n", 1001, tooBlank},
      {"blank lines of spaces count", "id,waiting\n1,9\n" + std::string(1001, ' ') + "\n", -1, ""},
      {"a byte order mark and CR LF", "\xEF\xBB\xBFid,waiting\r\n1,9\r\n", -1, ""},
      {"a byte order mark before the longest line",
       "\xEF\xBB\xBF" + std::string(report::kLongestAnswerLine - 10, ' ') + "id,waiting\r\n1,9\n",
       -1, ""},
      {"a byte longer",
       "\xEF\xBB\xBF" + std::string(report::kLongestAnswerLine - 9, ' ') + "id,waiting\r\n1,9\n", 1,
       tooLong},
      {"the last line ends in CR alone", "id,waiting\n1,9\r", -1, ""},
      {"CR alone", "id,waiting\r1,9\r", 1, input_text::kCrOnly},
      {"a first line too long with a CR inside", "id,waiting\r" + longest + "\n1,9\n", 1,
       input_text::kCrOnly},
      {"a first line too long ending in CR LF", longest + "id,waiting\r\n1,9\n", 1, tooLong},
      {"a first line with a CR only past its limit", longest + "id,waiting\rx\n1,9\n", 1, tooLong},
      {"CR alone past a line's limit", "id,waiting\r" + longest + "\r" + longest + "\r", 1,
       input_text::kCrOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : {0U, 1U, 7U}) {
      SCOPED_TRACE(piece);
      const Checked r = checked(c.answers, summary, piece);
      EXPECT_EQ(r.line, c.line);
      EXPECT_EQ(r.message, c.message);
      if (c.line < 0) {
        EXPECT_EQ(r.right, 1);
      }
    }
  }
}

// Answers that go on past anything a run could need are refused at the line
// that shows it, without reading on: what writes them is cut off. A trace
// that stops early is no run to check against.
TEST(CheckAnswers, RefusesEndlessAnswersWithoutReadingOnAndACutTrace) {
  const std::string trace = traceOf("srtf", kExercises[0].processes);
  writeFile(scratchPath("run.txt"), trace);
  struct Case {
    const char* answers;  // a command that writes them
    const char* err;
  };
  const Case cases[] = {
      {"head -c 1000000 /dev/zero", "standard input:1: line is too long: over 1024 bytes"},
      {"yes '' | head -n 1000000", "standard input:1001: more than 1000 blank lines"},
      {"(echo id,waiting; yes 2,0) | head -n 200000", "standard input:3: a second row for P2"},
      {"(echo id,waiting; seq 1 200000)",
       "standard input:6: the trace has no process P5: its processes are P1 to P4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    const Result r = run(std::string("{ ") + c.answers + " || echo cut off >&2; } | \"$REPORT\" " +
                         "--check - " + quotedScratch("run.txt"));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cut off"), std::string::npos) << r.err;
  }

  writeFile(scratchPath("cut.txt"), trace.substr(0, trace.find("Running Process:3")));
  writeFile(scratchPath("answers.csv"), "id,waiting\n1,9\n");
  const Result cut =
      run("\"$REPORT\" --check " + quotedScratch("answers.csv") + " " + quotedScratch("cut.txt"));
  EXPECT_EQ(cut.status, 2);
  EXPECT_EQ(cut.out, "");
  EXPECT_NE(cut.err.find("cut.txt: the trace stops early: 17 of 26 ticks seen: answers cannot be "
                         "checked against it"),
            std::string::npos)
      << cut.err;
}

// Every cell the sheet asks for counts: whatever the answers leave out, an
// empty cell, a column, a row, the avg row or the chart, is unanswered, and
// nothing else changes.
TEST(CheckAnswers, EveryCellAskedCountsAndWhatIsLeftOutIsUnanswered) {
  const report::RunSummary summary = runOf(traceOf("srtf", kExercises[0].processes));
  const std::string right = kRightAnswers;
  struct Case {
    const char* name;
    std::string answers;
    std::int64_t wrong;
    std::vector<std::string> unanswered;
  };
  const Case cases[] = {
      {"all right", right, 0, {}},
      {"an empty cell",
       replaced(right, "3,17,26,24,15,15", "3,17,26,,15,15"),
       0,
       {"P3 turnaround"}},
      {"a column left out",
       "id,first_run,completion,turnaround,waiting\n"
       "1,0,17,17,9\n2,1,5,4,0\n3,17,26,24,15\n4,5,10,7,2\navg,,,13,6.5\n"
       "gantt,\"P1 0-1, P2 1-5, P4 5-10, P1 10-17, P3 17-26\"\n",
       0,
       {"P1 response", "P2 response", "P3 response", "P4 response", "avg response"}},
      {"a row left out",
       replaced(right, "2,1,5,4,0,0\n", ""),
       0,
       {"P2 first_run", "P2 completion", "P2 turnaround", "P2 waiting", "P2 response"}},
      {"no avg row",
       replaced(right, "avg,,,13,6.5,4.25\n", ""),
       0,
       {"avg turnaround", "avg waiting", "avg response"}},
      {"no chart",
       replaced(right, "gantt,\"P1 0-1, P2 1-5, P4 5-10, P1 10-17, P3 17-26\"\n", ""),
       0,
       {"gantt"}},
      {"the blank file's empty chart",
       replaced(right, "\"P1 0-1, P2 1-5, P4 5-10, P1 10-17, P3 17-26\"", ""),
       0,
       {"gantt"}},
      {"a row short of the header's last columns and a wrong cell",
       replaced(right, "4,5,10,7,2,2", "4,5,11"),
       1,
       {"P4 turnaround", "P4 waiting", "P4 response"}},
      {"only the chart and a header",
       "id,waiting\ngantt,P1 0-1, P2 1-5, P4 5-10, P1 10-17, P3 17-26\n",
       0,
       {"P1 first_run",   "P1 completion", "P1 turnaround", "P1 waiting", "P1 response",
        "P2 first_run",   "P2 completion", "P2 turnaround", "P2 waiting", "P2 response",
        "P3 first_run",   "P3 completion", "P3 turnaround", "P3 waiting", "P3 response",
        "P4 first_run",   "P4 completion", "P4 turnaround", "P4 waiting", "P4 response",
        "avg turnaround", "avg waiting",   "avg response"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Checked r = checked(c.answers, summary);
    ASSERT_EQ(r.message, "");
    EXPECT_EQ(r.unansweredCells, c.unanswered);
    EXPECT_EQ(r.wrong, c.wrong);
    EXPECT_EQ(r.unanswered, static_cast<std::int64_t>(c.unanswered.size()));
    // Every cell asked is counted once: five a process, three averages, the chart.
    EXPECT_EQ(r.right + r.wrong + r.unanswered, 24);
  }

  // The text says why, and the status tells a score that is not whole.
  writeFile(scratchPath("run.txt"), traceOf("srtf", kExercises[0].processes));
  writeFile(scratchPath("answers.csv"), "id,completion,waiting\n1,17,9\n3,26,15\n");
  const Result text =
      run("\"$REPORT\" --check " + quotedScratch("answers.csv") + " " + quotedScratch("run.txt"));
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("\ngantt: -\n\n4 of 24 right (20 unanswered)\n"
                          "A cell marked - was not answered.\n"
                          "No first_run, turnaround and response columns: their cells are "
                          "unanswered.\n"
                          "No row for P2 and P4: their cells are unanswered.\n"
                          "No avg row: the averages are unanswered.\n"
                          "No gantt row: the chart is unanswered.\n"),
            std::string::npos)
      << text.out;
}

// A learner's chart against the run's, which has idle stretches at the start
// and in the middle: a chart written as a learner would is right; the first
// segment that is not the run's is named, each fault in its own words.
TEST(CheckAnswers, AGanttChartNamesItsFirstSegmentThatIsNotTheRuns) {
  const report::RunSummary summary = runOf(traceOf("srtf", kExercises[2].processes));
  using Fault = report::GanttFault;
  struct Case {
    const char* chart;
    Fault fault;
    const char* message;  // empty when right
  };
  const Case cases[] = {
      {"idle 0-2, P2 2-3, P1 3-6, idle 6-9, P3 9-11, P5 11-12, P4 12-14", Fault::kNone, ""},
      // Any case, spaces around the dash and commas, an en dash, a bare id, a
      // stretch in two pieces, a spreadsheet's quotes and empty cells after.
      {"IDLE 0 - 2 ,p2 2-3,P1 3\xE2\x80\x93"
       "6,  idle 6-9, 3 9-10, P3 10-11, P5 11-12, \"P4 12-14\",,,",
       Fault::kNone, ""},
      {"idle 0-2, P2 2-3, P1 3-6, idle 6-9, P4 9-11", Fault::kDiffers,
       "segment 5 \"P4 9-11\" differs: the run has P3 from 9 to 11"},
      {"idle 0-2, P2 2-4", Fault::kDiffers,
       "segment 2 \"P2 2-4\" differs: the run has P2 from 2 to 3"},
      {"idle 0-2, P2 2-3, P1 3-5, P3 5-6", Fault::kDiffers,
       "segment 3 \"P1 3-5\" differs: the run has P1 from 3 to 6"},
      {"idle 0-2, P2 2-3, P1 3-6, idle 6-8, P3 8-11", Fault::kDiffers,
       "segment 4 \"idle 6-8\" differs: the run is idle from 6 to 9"},
      {"idle 0-2, P2 2-3, P1 3-6, P3 9-11", Fault::kMissingIdle,
       "segment 4 \"P3 9-11\" leaves out the idle stretch before it: the run is idle from 6 to "
       "9, written \"idle 6-9\""},
      {"P2 2-3, P1 3-6", Fault::kMissingIdle,
       "segment 1 \"P2 2-3\" leaves out the idle stretch before it: the run is idle from 0 to 2, "
       "written \"idle 0-2\""},
      {"idle 0-2, P2 2-3, P1 2-6", Fault::kOverlaps,
       "segment 3 \"P1 2-6\" overlaps segment 2 \"P2 2-3\": it starts at 2, before that one ends "
       "at 3"},
      {"idle 0-2, P1 3-6, P2 2-3", Fault::kOutOfOrder,
       "segment 3 \"P2 2-3\" is out of order: it starts at 2, before segment 2 \"P1 3-6\", which "
       "starts at 3"},
      {"idle 0-2, P2 2-3, P1 4-6", Fault::kGap,
       "segment 3 \"P1 4-6\" leaves a gap: the chart has nothing from 3 to 4, where the run has "
       "P1 from 3 to 6"},
      {"idle 0-2, P2 2-3, P1 3-6, idle 6-9, P3 9-11, P5 11-12, P4 12-14, idle 14-15",
       Fault::kPastEnd, "segment 8 \"idle 14-15\" goes past the end of the run, at tick 14"},
      {"idle 0-2, P2 2-3, P1 3-6, idle 6-9, P3 9-11, P5 11-12, P4 12-16", Fault::kPastEnd,
       "segment 7 \"P4 12-16\" goes past the end of the run, at tick 14"},
      {"idle 0-2, P7 2-3", Fault::kUnknownProcess,
       "segment 2 \"P7 2-3\": the trace has no process P7: its processes are P1 to P5"},
      {"idle 0-2, P2 3-3", Fault::kEmpty, "segment 2 \"P2 3-3\" does not end after it starts"},
      {"idle 0-2, P2 2-3", Fault::kStopsEarly,
       "the chart stops at tick 3, where the run has P1 from 3 to 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chart);
    const Checked r = checked(std::string("id,waiting\ngantt,") + c.chart + "\n", summary);
    ASSERT_EQ(r.message, "");
    EXPECT_EQ(r.gantt.mark, c.fault == Fault::kNone ? report::Mark::kRight : report::Mark::kWrong);
    EXPECT_EQ(r.gantt.fault, c.fault);
    EXPECT_EQ(r.gantt.message, c.message);
  }
  // The chart's row may stand anywhere, even before the header, named
  // "gantt:" or quoted as a spreadsheet writes it.
  for (const char* answers :
       {"Gantt: idle 0-2, P2 2-3, P1 3-6, idle 6-9, P3 9-11, P5 11-12, P4 12-14\nid,waiting\n",
        "id,waiting\n\"gantt\",\"idle 0-2, P2 2-3, P1 3-6, idle 6-9, P3 9-11, P5 11-12, P4 "
        "12-14\",,,\n"}) {
    SCOPED_TRACE(answers);
    EXPECT_EQ(checked(answers, summary).gantt.mark, report::Mark::kRight);
  }
}

// A chart that cannot be read is refused at its line, as other answers are.
TEST(CheckAnswers, AGanttChartThatCannotBeReadIsRefusedAtItsLine) {
  const report::RunSummary summary = runOf(traceOf("srtf", kExercises[0].processes));
  const std::string notASegment =
      "is not a segment: expected a process or idle and its ticks, such as \"P2 1-5\" or \"idle "
      "5-6\"";
  struct Case {
    const char* answers;
    std::int64_t line;
    std::string message;
  };
  const Case cases[] = {
      {"id,waiting\ngantt,P1 0-1, P2 1 5\n", 2, "gantt: segment 2 \"P2 1 5\" " + notASegment},
      {"id,waiting\ngantt,P1 0-1, P2\n", 2, "gantt: segment 2 \"P2\" " + notASegment},
      {"id,waiting\ngantt,P1 0-1, P2 1-5x\n", 2, "gantt: segment 2 \"P2 1-5x\" " + notASegment},
      {"id,waiting\ngantt,P1:0-1\n", 2, "gantt: segment 1 \"P1:0-1\" " + notASegment},
      {"id,waiting\ngantt,A 0-1\n", 2,
       "gantt: segment 1 \"A 0-1\": expected a process (3 or P3) or idle, found \"A\""},
      {"id,waiting\ngantt,P01 0-1\n", 2,
       "gantt: segment 1 \"P01 0-1\": expected a process (3 or P3) or idle, found \"P01\""},
      {"id,waiting\ngantt,P1 0-1,, P2 1-5\n", 2,
       "gantt: segment 2 is empty: expected segments separated by one comma"},
      {"id,waiting\ngantt,P1 0-99999999999\n", 2,
       "gantt: segment 1 \"P1 0-99999999999\": \"99999999999\" is out of range: expected a tick "
       "from 0 to 2147483647"},
      {"id,waiting\ngantt,\"P1 0-1, P2 1-5\n", 2,
       "gantt: the chart opens a quote and does not close it"},
      {"id,waiting\ngantt,\"P1 0-1\" P2 1-5\n", 2,
       "gantt: the chart goes on after a closing quote: \"P2 1-5\""},
      {"id,waiting\ngantt,P1 0-1\n\ngantt,P1 0-1\n", 4, "a second gantt row"},
      {"gantt,P1 0-1\n", 0,
       "the answers have no header: expected a header such as id, arrival, "
       "burst, first_run, completion, turnaround, waiting, response"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    const Checked r = checked(c.answers, summary);
    EXPECT_EQ(r.line, c.line);
    EXPECT_EQ(r.message, c.message);
  }
}

// The largest run the simulator makes, answered in full and backwards, then
// P1 again: every row is read, each looked up by its id, before the second P1
// is refused at its line. (That the reading grows in step with the rows is
// measured in instructions, not here: no test is timed.)
TEST(CheckAnswers, AFullAnswerFileForTheLargestRunIsReadInOnePass) {
  report::RunSummary summary;
  summary.policy = report::Policy::kSjf;
  const int count = trace::kMaxProcesses;
  for (int i = 0; i < count; ++i) {
    summary.processes.push_back({i + 1, 0, 1, 0, i, i + 1});  // P(i+1) waits i ticks
  }
  summary.ticks = summary.expectedTicks = count;
  std::string answers = "id,waiting\n";
  for (int id = count; id > 0; --id) answers += fmt::format("P{},{}\n", id, id - 1);
  answers += "P1,0\n";
  const Checked again = checked(answers, summary);
  EXPECT_EQ(again.line, count + 2);
  EXPECT_EQ(again.message, "a second row for P1");
}

}  // namespace
