// The report's formats on small runs whose schedule is known, against
// reports checked by hand and kept under golden/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "compare.h"
#include "json_doc.h"
#include "made_up_trace.h"
#include "metrics.h"
#include "render.h"
#include "report_golden.h"
#include "run_reader.h"
#include "run_wording.h"
#include "scratch_files.h"
#include "trace_reader.h"
#include "write_run.h"

namespace {

struct Known {
  const char* name;
  std::vector<Values> records;
  bool srtf;
};

const std::vector<Known>& knownRuns() {
  static const std::vector<Known> runs = {
      // Process 3 arrives with the least work and takes over; a preemption.
      {"worked", {{2, 3, 1}, {0, 4, 2}, {1, 1, 3}}, true},
      // Equal keys: the order of ties decides who runs.
      {"ties", {{0, 2, 1}, {0, 2, 2}, {0, 2, 3}}, true},
      // Nothing has arrived at tick 0, so process 1 runs early: negative figures.
      {"early", {{5, 2, 1}, {7, 1, 2}}, true},
      {"sjf", {{0, 3, 1}, {0, 1, 2}, {0, 2, 3}}, false},
  };
  return runs;
}

struct Rendered {
  std::string text;
  std::string csv;
  std::string json;
  std::string svg;
};

Rendered renderAll(const std::string& trace, int width = 80, bool timeline = true) {
  report::TraceReader reader;
  reader.feed(trace);
  const report::RunSummary run = reader.finish();
  const report::Figures figures = report::computeFigures(run);
  Rendered out;
  report::Output text;
  report::renderText(text, run, figures, {width, timeline});
  out.text = text.text();
  report::Output csv;
  report::renderCsv(csv, run);
  out.csv = csv.text();
  report::Output json;
  report::renderJson(json, run, figures);
  out.json = json.text();
  report::Output svg;
  report::renderSvg(svg, run, figures);
  out.svg = svg.text();
  return out;
}

TEST(ReportFormats, KnownRunsMatchTheirCheckedReports) {
  for (const Known& known : knownRuns()) {
    SCOPED_TRACE(known.name);
    const Rendered out = renderAll(traceOf(known.records, promptLines(known.srtf)));
    expectGolden(std::string(known.name) + ".txt", out.text);
    expectGolden(std::string(known.name) + ".csv", out.csv);
    expectGolden(std::string(known.name) + ".json", out.json);
  }
}

// The events of a run, in words and in JSON: a preemption, a tie that
// preempts, runs before arrival, and SJF's switches after completions.
TEST(ReportFormats, ExplanationsMatchTheirCheckedReports) {
  struct Case {
    const char* name;
    std::vector<Values> records;
    bool srtf;
  };
  const std::vector<Case> cases = {
      {"worked", knownRuns()[0].records, true},
      // P6 arrives at 5 with 8 ticks, as many as P2 has left, and takes over.
      {"tie", {{1, 2, 1}, {0, 11, 2}, {5, 11, 3}, {1, 13, 4}, {6, 2, 5}, {5, 8, 6}}, true},
      {"early", knownRuns()[2].records, true},
      {"sjf", knownRuns()[3].records, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    report::TraceReader reader(true);
    reader.feed(traceOf(c.records, promptLines(c.srtf)));
    const report::RunSummary run = reader.finish();
    const report::Figures figures = report::computeFigures(run);
    report::Output text;
    report::renderText(text, run, figures, {80, false, true});
    const std::string& whole = text.text();
    const std::size_t from = whole.find("\nEvents");
    const std::size_t to = whole.find("\nProcesses");
    ASSERT_LT(from, to);
    expectGolden(std::string(c.name) + ".events.txt", whole.substr(from + 1, to - from - 1));
    report::Output json;
    report::renderJson(json, run, figures, true);
    const JsonDoc doc(json.text());  // well formed
    EXPECT_GT(doc.size("/events"), run.processes.size());
    const std::size_t events = json.text().find("  \"events\": ");
    ASSERT_NE(events, std::string::npos);
    expectGolden(std::string(c.name) + ".events.json", json.text().substr(events));
  }
}

// Strings reach the JSON as the JSON library writes them, whether they go
// out as they are (plain ASCII) or through the library: here file names,
// read back by the library.
TEST(ReportFormats, JsonStringsReadBackAsWritten) {
  report::TraceReader reader;
  reader.feed(traceOf({{0, 2, 1}, {1, 1, 2}}));
  report::NamedRun named{"", reader.finish(), {}};
  named.figures = report::computeFigures(named.run);
  const std::vector<std::pair<std::string, std::string>> names = {
      {"run.txt", "\"run.txt\""},
      {"say \"hi\".txt", "\"say \\\"hi\\\".txt\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"tab\there\n", "\"tab\\there\\n\""},
      {"caf\xC3\xA9 ~", "\"caf\xC3\xA9 ~\""},
      {"\x7F\x01", "\"\x7F\\u0001\""},
  };
  std::vector<report::NamedRun> runs;
  for (const auto& n : names) {
    named.name = n.first;
    runs.push_back(named);
  }
  report::Output json;
  report::renderJsonRuns(json, runs, report::compareRuns(runs), false);
  const JsonDoc doc(json.text());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(doc["/runs/" + std::to_string(i) + "/file"], names[i].second) << names[i].first;
  }
}

// A run of the simulator read back and explained in JSON.
struct Explained {
  std::string text;  // the text report at a width that folds no event
  std::string json;
};

Explained explainedRun(const std::string& trace) {
  report::TraceReader reader(true);
  reader.feed(trace);
  const report::RunSummary run = reader.finish();
  const report::Figures figures = report::computeFigures(run);
  report::Output text;
  report::renderText(text, run, figures, {1000, false, true});
  report::Output json;
  report::renderJson(json, run, figures, true);
  return {text.text(), json.text()};
}

// Who keeps the processor as others arrive, and round robin's quanta running
// out, under every policy: the "keeps" and "quantum_end" events of hand-made
// runs, worked out by hand, and no others.
TEST(ReportFormats, ExplanationsTellWhoKeepsTheProcessorAndWhereAQuantumEndGoes) {
  struct Case {
    const char* name;
    Policy policy;
    Rules rules;
    Workload jobs;
    PolicySettings settings;
    std::vector<std::string> lines;
  };
  const auto rr = [](int quantum, Requeue requeue) {
    return PolicySettings{quantum, requeue, PriorityOrder::kLowFirst, {}};
  };
  const auto withOrder = [](PriorityOrder order) {
    return PolicySettings{1, Requeue::kAfterArrivals, order, {}};
  };
  const Workload threeArriving = {{0, 3}, {1, 4}, {2, 2}};
  const Workload alone = {{0, 5}, {4, 2}};
  const std::vector<Case> cases = {
      {"rr, quantum 2, behind the arrival",
       Policy::kRoundRobin,
       Rules::kTextbook,
       threeArriving,
       rr(2, Requeue::kAfterArrivals),
       {"tick 1: P1 keeps the processor with 2 left, 1 tick into its quantum of 2 ticks; P2 (4 "
        "left) arrived and joins the empty ready queue",
        "tick 2: P1's quantum of 2 ticks runs out with 1 left; it goes behind P3, which arrived "
        "at this tick",
        "tick 4: P2's quantum of 2 ticks runs out with 2 left; it goes behind P1"}},
      {"rr, quantum 2, ahead of the arrival",
       Policy::kRoundRobin,
       Rules::kTextbook,
       threeArriving,
       rr(2, Requeue::kBeforeArrivals),
       {"tick 1: P1 keeps the processor with 2 left, 1 tick into its quantum of 2 ticks; P2 (4 "
        "left) arrived and joins the empty ready queue",
        "tick 2: P1's quantum of 2 ticks runs out with 1 left; it goes behind P2 and ahead of P3, "
        "which arrived at this tick",
        "tick 4: P2's quantum of 2 ticks runs out with 2 left; it goes behind P3"}},
      {"rr, quantum 2, alone then behind the arrival",
       Policy::kRoundRobin,
       Rules::kTextbook,
       alone,
       rr(2, Requeue::kAfterArrivals),
       {"tick 2: P1's quantum of 2 ticks runs out with 3 left; nobody is waiting, so it keeps the "
        "processor on a fresh quantum",
        "tick 4: P1's quantum of 2 ticks runs out with 1 left; it goes behind P2, which arrived "
        "at this tick"}},
      {"rr, quantum 2, alone then ahead of the arrival",
       Policy::kRoundRobin,
       Rules::kTextbook,
       alone,
       rr(2, Requeue::kBeforeArrivals),
       {"tick 2: P1's quantum of 2 ticks runs out with 3 left; nobody is waiting, so it keeps the "
        "processor on a fresh quantum",
        "tick 4: P1's quantum of 2 ticks runs out with 1 left; it goes ahead of P2, which arrived "
        "at this tick, into an empty ready queue, so it keeps the processor on a fresh quantum"}},
      {"rr, quantum 3, two arrivals join behind a waiting one",
       Policy::kRoundRobin,
       Rules::kTextbook,
       {{0, 5}, {0, 3}, {1, 1}, {1, 2}},
       rr(3, Requeue::kAfterArrivals),
       {"tick 1: P1 keeps the processor with 4 left, 1 tick into its quantum of 3 ticks; P3 (1 "
        "left) and P4 (2 left) arrived and join the ready queue in that order, behind P2",
        "tick 3: P1's quantum of 3 ticks runs out with 2 left; it goes behind P4"}},
      {"srtf, more and as much time left",
       Policy::kSrtf,
       Rules::kTextbook,
       {{0, 4}, {1, 5}, {1, 3}, {2, 6}},
       {},
       {"tick 1: P1 keeps the processor with 3 left; P2 (5 left) and P3 (3 left) arrived: only a "
        "process with less time left takes over, and on a tie the running process keeps the "
        "processor",
        "tick 2: P1 keeps the processor with 2 left; P4 (6 left) arrived: only a process with "
        "less time left takes over"}},
      {"srtf under the program's rules, a tie",
       Policy::kSrtf,
       Rules::kProgram,
       {{0, 3}, {1, 2}},
       {},
       {"tick 1: P1 keeps the processor with 2 left; P2 (2 left) arrived: only a process with "
        "less time left takes over, and on a tie the queue's order puts P1 first"}},
      {"sjf",
       Policy::kSjf,
       Rules::kTextbook,
       {{0, 3}, {1, 2}, {1, 1}},
       {},
       {"tick 1: P1 keeps the processor with 2 left; P2 (burst 2) and P3 (burst 1) arrived: SJF "
        "lets a process that starts run to its end"}},
      // P3 arrives as P2 finishes: nobody keeps anything.
      {"fcfs",
       Policy::kFcfs,
       Rules::kTextbook,
       {{0, 2}, {1, 1}, {3, 1}},
       {},
       {"tick 1: P1 keeps the processor with 1 left; P2 (1 left) arrived: FCFS lets a process "
        "that starts run to its end"}},
      {"priority",
       Policy::kPriority,
       Rules::kTextbook,
       {{0, 3, 2}, {1, 1, 1}},
       withOrder(PriorityOrder::kLowFirst),
       {"tick 1: P1 keeps the processor with priority 2; P2 (priority 1) arrived: priority "
        "without preemption lets a process that starts run to its end"}},
      {"priority-preemptive, low first",
       Policy::kPriorityPreemptive,
       Rules::kTextbook,
       {{0, 3, 2}, {1, 1, 2}, {1, 2, 5}},
       withOrder(PriorityOrder::kLowFirst),
       {"tick 1: P1 keeps the processor with priority 2; P2 (priority 2) and P3 (priority 5) "
        "arrived: only a higher priority takes over, not an equal one; the lower number is the "
        "higher priority"}},
      // P3 arrives with a higher priority and takes over: a dispatch.
      {"priority-preemptive, high first",
       Policy::kPriorityPreemptive,
       Rules::kTextbook,
       {{0, 3, 5}, {1, 1, 2}, {2, 1, 7}},
       withOrder(PriorityOrder::kHighFirst),
       {"tick 1: P1 keeps the processor with priority 5; P2 (priority 2) arrived: only a higher "
        "priority takes over; the higher number is the higher priority"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Explained out = explainedRun(chosenRunOf(c.policy, c.rules, c.jobs, c.settings));
    const JsonDoc doc(out.json);
    std::vector<std::string> told;
    for (std::size_t i = 0; i < doc.size("/events"); ++i) {
      const std::string at = "/events/" + std::to_string(i);
      const std::string kind = doc[at + "/event"];
      if (kind != "\"keeps\"" && kind != "\"quantum_end\"") continue;
      const std::string text = doc[at + "/text"];
      told.push_back("tick " + doc[at + "/tick"] + ": " + text.substr(1, text.size() - 2));
    }
    EXPECT_EQ(told, c.lines);
    // The text report says the same, each on its own line.
    for (const std::string& line : c.lines) {
      EXPECT_NE(out.text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << out.text;
    }
  }
}

// Where the new lines stand within a tick: after the tick's arrivals, before
// the dispatch that follows a quantum's end; and what a program reads of them.
TEST(ReportFormats, KeepingAndQuantumEndsStandAfterTheArrivalsWithTheirFigures) {
  const Explained out =
      explainedRun(chosenRunOf(Policy::kRoundRobin, Rules::kTextbook, {{0, 3}, {1, 4}, {2, 2}},
                               {2, Requeue::kBeforeArrivals, PriorityOrder::kLowFirst, {}}));
  EXPECT_NE(out.text.find("tick 2: P3 arrives, burst 2\n"
                          "tick 2: P1's quantum of 2 ticks runs out with 1 left; it goes behind "
                          "P2 and ahead of P3, which arrived at this tick\n"
                          "tick 2: P2 (4 left) takes over from P1 (1 left): the quantum of 2 "
                          "ticks ran out for P1"),
            std::string::npos)
      << out.text;
  const JsonDoc doc(out.json);
  // Arrival, dispatch, arrival, keeps, arrival, quantum end.
  EXPECT_EQ(doc["/events/3/event"], "\"keeps\"");
  EXPECT_EQ(doc["/events/3/arrivals"], "[{\"id\":2,\"left\":4}]");
  EXPECT_EQ(doc["/events/3/quantum_used"], "1");
  EXPECT_EQ(doc["/events/3/behind"], "null");
  EXPECT_EQ(doc["/events/5/event"], "\"quantum_end\"");
  EXPECT_EQ(doc["/events/5/id"], "1");
  EXPECT_EQ(doc["/events/5/left"], "1");
  EXPECT_EQ(doc["/events/5/quantum"], "2");
  EXPECT_EQ(doc["/events/5/behind"], "2");
  EXPECT_EQ(doc["/events/5/ahead_of"], "3");
  EXPECT_EQ(doc["/events/5/fresh_quantum"], "false");

  const JsonDoc fresh(
      explainedRun(chosenRunOf(Policy::kRoundRobin, Rules::kTextbook, {{0, 5}, {4, 2}},
                               {2, Requeue::kBeforeArrivals, PriorityOrder::kLowFirst, {}}))
          .json);
  // Arrival, dispatch, quantum end, arrival, quantum end.
  EXPECT_EQ(fresh["/events/2/fresh_quantum"], "true");
  EXPECT_EQ(fresh["/events/2/arrivals"], "[]");
  EXPECT_EQ(fresh["/events/4/behind"], "null");
  EXPECT_EQ(fresh["/events/4/ahead_of"], "2");
  EXPECT_EQ(fresh["/events/4/fresh_quantum"], "true");

  const JsonDoc priority(
      explainedRun(chosenRunOf(Policy::kPriorityPreemptive, Rules::kTextbook,
                               {{0, 3, 2}, {1, 1, 4}},
                               {1, Requeue::kAfterArrivals, PriorityOrder::kLowFirst, {}}))
          .json);
  EXPECT_EQ(priority["/events/3/event"], "\"keeps\"");
  EXPECT_EQ(priority["/events/3/priority"], "2");
  EXPECT_EQ(priority["/events/3/arrivals"], "[{\"id\":2,\"left\":1,\"priority\":4}]");
}

TEST(ReportFormats, NegativeFiguresAreShownAsTheyAreAndMarked) {
  const Rendered out = renderAll(traceOf({{5, 2, 1}, {7, 1, 2}}));
  EXPECT_NE(out.csv.find("\n1,5,2,0,2,-3,-5,-5\n"), std::string::npos) << out.csv;
  EXPECT_NE(out.text.find("-5*"), std::string::npos);
  const JsonDoc json(out.json);
  EXPECT_EQ(json["/ran_before_arrival"], "[1,2]");
  EXPECT_EQ(json["/averages/waiting"], "-5.0");
}

TEST(ReportFormats, ACutTraceLeavesUnknownFiguresEmpty) {
  const std::string trace = traceOf({{2, 3, 1}, {0, 4, 2}, {1, 1, 3}});
  // The first three ticks only.
  std::size_t cut = 0;
  for (int i = 0; i < 4; ++i) cut = trace.find("Running Process:", cut + 1);
  const Rendered out = renderAll(trace.substr(0, cut));
  EXPECT_EQ(out.csv,
            "id,arrival,burst,first_run,completion,turnaround,waiting,response\n"
            "1,2,3,2,,,,0\n2,0,4,0,,,,0\n3,1,1,1,2,1,0,0\n");
  const JsonDoc json(out.json);
  EXPECT_EQ(json["/complete"], "false");
  EXPECT_EQ(json["/ticks"], "3");
  EXPECT_EQ(json["/processes/0/completion"], "null");
  EXPECT_EQ(json["/averages/turnaround"], "1.0");
  EXPECT_NE(out.text.find("3 of 8 ticks"), std::string::npos);
  EXPECT_NE(out.text.find("Unfinished: P1 and P2."), std::string::npos);
}

struct Told {
  const char* name;
  std::string trace;
  const char* title;     // of the text report
  const char* svgTitle;  // of the picture
  const char* stops;     // the warning; "" for a whole trace
};

// The text, the picture, the JSON (and the command's warning, see its tests)
// tell a run and how far its trace goes in the same words.
TEST(ReportFormats, EveryFormatTellsHowFarTheTraceGoes) {
  const std::string worked = traceOf({{2, 3, 1}, {0, 4, 2}, {1, 1, 3}});
  std::size_t fourthTick = 0;
  for (int i = 0; i < 4; ++i) fourthTick = worked.find("Running Process:", fourthTick + 1);
  const std::size_t listing = worked.find("Given");
  const std::vector<Told> cases = {
      {"one tick", traceOf({{0, 1, 1}}, {trace::kHeadingSjf}),
       "SJF (shortest job first): 1 process, 1 tick", "SJF: 1 process, 1 tick", ""},
      {"cut in the ticks", worked.substr(0, fourthTick),
       "SRTF (shortest remaining time first): 3 processes, 3 of 8 ticks (the trace stops early)",
       "SRTF: 3 processes, 3 of 8 ticks (the trace stops early)",
       "the trace stops early: 3 of 8 ticks seen"},
      {"cut in the listing", worked.substr(listing, worked.find("0 4 2") - listing),
       "Policy unknown (the trace starts at the listing): 1 process, the trace stops inside the "
       "listing",
       "Policy unknown: 1 process, the trace stops inside the listing",
       "the trace stops inside the listing, after 1 process: no tick was seen"},
  };
  for (const Told& c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered out = renderAll(c.trace);
    EXPECT_EQ(out.text.substr(0, out.text.find('\n')), c.title);
    EXPECT_NE(out.svg.find(std::string(">") + c.svgTitle + "</text>"), std::string::npos);
    const JsonDoc json(out.json);
    std::string sentence = c.stops;
    if (sentence.empty()) {
      EXPECT_EQ(json["/stops_early"], "null");
      EXPECT_EQ(out.text.find("The trace stops"), std::string::npos);
      continue;
    }
    EXPECT_EQ(json["/stops_early"], "\"" + std::string(c.stops) + "\"");
    sentence[0] = 'T';
    EXPECT_NE(out.text.find("\n" + sentence + ".\n"), std::string::npos) << out.text;
  }
}

TEST(ReportFormats, ARunOfNoProcessesIsAnEmptyReport) {
  const Rendered out = renderAll(traceOf({}));
  EXPECT_EQ(out.csv, "id,arrival,burst,first_run,completion,turnaround,waiting,response\n");
  const JsonDoc json(out.json);
  EXPECT_EQ(json["/complete"], "true");
  EXPECT_EQ(json["/processes"], "[]");
  EXPECT_EQ(json["/averages/waiting"], "null");
  EXPECT_NE(out.text.find("(no ticks)"), std::string::npos);
}

// "1 tick", "1 process": the singular wherever the report counts one.
TEST(ReportFormats, OneIsCountedInTheSingular) {
  const std::string whole = traceOf({{0, 1, 1}}, promptLines(false));
  const std::string listed = whole.substr(0, whole.find(trace::kRunning));
  const std::string cutInListing = listed.substr(0, listed.rfind("\n\n"));
  struct Case {
    std::string trace;
    std::vector<std::string> inText;
    std::string inPicture;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {whole,
       {": 1 process, 1 tick\n", "Averages over the 1 finished process\n"},
       ": 1 process, 1 tick<",
       ""},
      {listed,
       {"0 of 1 tick (the trace stops early)", "The trace stops early: 0 of 1 tick seen."},
       "0 of 1 tick (the trace stops early)<",
       "the trace stops early: 0 of 1 tick seen"},
      {cutInListing,
       {},
       "",
       "the trace stops inside the listing, after 1 process: no tick was seen"},
  };
  for (const Case& c : cases) {
    report::TraceReader reader;
    reader.feed(c.trace);
    const report::RunSummary run = reader.finish();
    const Rendered out = renderAll(c.trace);
    for (const std::string& part : c.inText)
      EXPECT_NE(out.text.find(part), std::string::npos) << out.text;
    EXPECT_NE(out.svg.find(c.inPicture), std::string::npos) << c.inPicture;
    EXPECT_EQ(report::stopsEarly(run), c.warning);
  }
}

// The lines of `text` after the line `after` up to the line `until`.
std::vector<std::string> linesBetween(const std::string& text, const std::string& after,
                                      const std::string& until) {
  const std::size_t from = text.find("\n" + after + "\n");
  const std::size_t to = text.find("\n" + until + "\n", from);
  EXPECT_NE(to, std::string::npos) << after;
  std::istringstream in(text.substr(from + after.size() + 2, to - from - after.size() - 2));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The chart and the timeline fold to the width they are given, and use it:
// their longest line falls short of it by less than one step of either.
TEST(ReportFormats, GanttChartAndTimelineFoldToTheWidth) {
  std::vector<Values> records;
  for (int i = 0; i < 60; ++i) records.emplace_back(i % 9, 1 + i % 15, i + 1);
  const std::string trace = traceOf(records);
  for (int width : {20, 37, 80, 200}) {
    const std::string text = renderAll(trace, width).text;
    const std::vector<std::pair<const char*, std::vector<std::string>>> parts = {
        {"chart", linesBetween(text, "Gantt chart",
                               "Timeline (# running, . waiting: arrived and "
                               "in the ready queue,")},
        {"timeline",
         linesBetween(text, "blank: not there, before its arrival or after it finished)",
                      "Processes")}};
    for (const auto& [part, lines] : parts) {
      std::size_t longest = 0;
      for (const std::string& line : lines) {
        EXPECT_LE(line.size(), static_cast<std::size_t>(width)) << part << ": " << line;
        longest = std::max(longest, line.size());
      }
      EXPECT_GT(longest + 10, static_cast<std::size_t>(width)) << part << " at width " << width;
    }
  }
}

// One element of an SVG: its opening tag, and the text up to the next tag.
struct Element {
  std::string tag;
  std::string text;

  // The value of attribute `name`, "" when there is none.
  std::string attribute(const std::string& name) const {
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return "";
    const std::size_t from = at + name.size() + 3;
    return tag.substr(from, tag.find('"', from) - from);
  }
  double number(const std::string& name) const {
    const std::string value = attribute(name);
    EXPECT_NE(value, "") << name << " in " << tag;
    return std::strtod(value.c_str(), nullptr);
  }
};

// The elements `<tag ...>` of `svg` whose class is `cls` ("" for none), in
// order.
std::vector<Element> elements(const std::string& svg, const std::string& tag,
                              const std::string& cls) {
  std::vector<Element> out;
  for (std::size_t at = svg.find("<" + tag + " "); at != std::string::npos;
       at = svg.find("<" + tag + " ", at + 1)) {
    const std::size_t close = svg.find('>', at);
    Element e{svg.substr(at, close + 1 - at),
              svg.substr(close + 1, svg.find('<', close) - close - 1)};
    if (e.attribute("class") == cls) out.push_back(e);
  }
  return out;
}

// Where the picture puts ticks and rows, read from its own axis and labels.
struct Geometry {
  double x0 = 0;            // of tick 0
  double perTick = 0;       // pixels
  std::map<int, double> y;  // of each process's label, near the middle of its row
  double pitch = 18;        // from one row to the next: the least, when there is one row

  double x(std::int64_t tick) const { return x0 + static_cast<double>(tick) * perTick; }
};

Geometry geometryOf(const std::string& svg) {
  Geometry g;
  const std::vector<Element> ticks = elements(svg, "text", "tick");
  EXPECT_GE(ticks.size(), 3u);  // two numbered ticks and the axis's name
  if (ticks.size() < 3) return g;
  g.x0 = ticks[0].number("x");
  g.perTick = (ticks[1].number("x") - g.x0) / std::stod(ticks[1].text);
  for (const Element& label : elements(svg, "text", "label")) {
    g.y[std::stoi(label.text.substr(1))] = label.number("y");
  }
  if (g.y.size() > 1) g.pitch = std::next(g.y.begin())->second - g.y.begin()->second;
  return g;
}

// Whether a bar lies on the row whose label stands at `row`: its middle is
// nearer that label than half the way to the next row's.
bool onRow(const Element& bar, const Geometry& g, double row) {
  return std::abs(bar.number("y") + bar.number("height") / 2 - row) < g.pitch / 2;
}

// Whether a bar spans ticks [from, to) on the row whose label stands at `row`.
void expectBar(const Element& bar, const Geometry& g, std::int64_t from, std::int64_t to,
               double row) {
  EXPECT_NEAR(bar.number("x"), g.x(from), 0.01);
  EXPECT_NEAR(bar.number("width"), g.x(to) - g.x(from), 0.01);
  EXPECT_TRUE(onRow(bar, g, row)) << "bar at y " << bar.number("y") << ", row at " << row;
}

// A row per process in id order, a bar per run segment at its ticks, and the
// time each process spent in the run, from its arrival, as a pale bar.
TEST(ReportFormats, SvgDrawsEachProcessAndSegmentAtItsTicks) {
  std::vector<Known> runs = knownRuns();
  // Cut after three ticks: the unfinished stay in the picture to its end.
  runs.push_back({"cut", {{2, 3, 1}, {0, 4, 2}, {1, 1, 3}}, true});
  for (const Known& known : runs) {
    SCOPED_TRACE(known.name);
    std::string trace = traceOf(known.records, promptLines(known.srtf));
    if (known.name == std::string("cut")) {
      std::size_t cut = 0;
      for (int i = 0; i < 4; ++i) cut = trace.find("Running Process:", cut + 1);
      trace.resize(cut);
    }
    report::TraceReader reader;
    reader.feed(trace);
    const report::RunSummary run = reader.finish();
    const std::string svg = renderAll(trace).svg;
    const Geometry g = geometryOf(svg);

    ASSERT_EQ(g.y.size(), run.processes.size());
    for (std::size_t i = 1; i < run.processes.size(); ++i) {
      EXPECT_LT(g.y.at(static_cast<int>(i)), g.y.at(static_cast<int>(i + 1)));
    }

    const std::vector<Element> segments = elements(svg, "rect", "run");
    ASSERT_EQ(segments.size(), run.segments.size());
    std::size_t i = 0;
    for (const report::Segment& s : run.segments) {
      SCOPED_TRACE("segment " + std::to_string(i));
      expectBar(segments[i++], g, s.start, s.end, g.y.at(s.id));
    }

    std::vector<Element> waits = elements(svg, "rect", "wait");
    // The legend shows one as its key, above the rows.
    const double firstRow = g.y.empty() ? 0 : g.y.begin()->second;
    waits.erase(
        std::remove_if(waits.begin(), waits.end(),
                       [&](const Element& e) { return e.number("y") < firstRow - g.pitch; }),
        waits.end());
    for (const report::ProcessRun& p : run.processes) {
      SCOPED_TRACE("process " + std::to_string(p.id));
      const std::int64_t from = std::min<std::int64_t>(p.arrival, run.ticks);
      const std::int64_t to = p.completion >= 0 ? p.completion : run.ticks;
      const double row = g.y.at(p.id);
      const auto wait = std::find_if(waits.begin(), waits.end(),
                                     [&](const Element& e) { return onRow(e, g, row); });
      if (to <= from) {
        EXPECT_EQ(wait, waits.end()) << "no wait drawn";
        continue;
      }
      ASSERT_NE(wait, waits.end());
      expectBar(*wait, g, from, to, row);
      waits.erase(wait);
    }
    EXPECT_TRUE(waits.empty()) << "a wait on no process's row";
  }
  expectGolden("worked.svg", renderAll(traceOf(knownRuns()[0].records)).svg);
}

TEST(ReportFormats, SvgIsWellFormed) {
  const std::string xmllint = XMLLINT;
  if (xmllint.empty()) GTEST_SKIP() << "xmllint is not installed: the SVG's form goes unchecked";
  for (const Known& known : knownRuns()) {
    const std::string path = scratchPath(std::string(known.name) + ".svg");
    writeFile(path, renderAll(traceOf(known.records, promptLines(known.srtf))).svg);
    EXPECT_EQ(std::system(("'" + xmllint + "' --noout '" + path + "'").c_str()), 0) << known.name;
    std::remove(path.c_str());
  }
}

// A trace that names no policy is not held to one, so it may switch process
// on every tick: past a bound, its segments and dispatches wait in a
// temporary file. The chart, the timeline, the events and the picture show
// them as from a run held whole.
TEST(ReportFormats, ALongRunNamingNoPolicyHoldsFewSegmentsAndReportsThemAll) {
  constexpr int kBurst = 50000;
  report::TraceReader reader(true);
  reader.feed(madeUp("", {{0, kBurst}, {3, kBurst}}, takingTurns(kBurst)));
  const report::RunSummary run = reader.finish();
  constexpr std::size_t kHeld = report::RunReader::kHeldAtLeast;
  ASSERT_GT(run.segments.size(), kHeld);
  EXPECT_LE(run.segments.held(), kHeld);
  EXPECT_EQ(run.dispatches.size(), run.segments.size());
  EXPECT_LE(run.dispatches.held(), kHeld);

  report::RunSummary whole;
  whole.policy = run.policy;
  whole.processes = run.processes;
  for (const report::Segment& s : run.segments) whole.segments.push_back(s);
  for (const report::Dispatch& d : run.dispatches) whole.dispatches.push_back(d);
  whole.ticks = run.ticks;
  whole.expectedTicks = run.expectedTicks;
  ASSERT_EQ(whole.segments.held(), run.segments.size());

  const auto rendered = [](const report::RunSummary& r) {
    const report::Figures figures = report::computeFigures(r);
    report::Output out;
    report::renderText(out, r, figures, {100, true, true});
    report::renderSvg(out, r, figures);
    return out.text();
  };
  const std::string fromFile = rendered(run);
  EXPECT_TRUE(fromFile == rendered(whole)) << "the reports differ";
  EXPECT_NE(fromFile.find("| P1 | P2 | P1 |"), std::string::npos);
}

}  // namespace

// What the picture must show at any size, read back from the SVG text.
namespace svg {

struct Element {
  std::map<std::string, std::string> attributes;
  std::string text;  // up to the next tag; for a bar, the text of its <title>
  double number(const std::string& name) const { return std::stod(attributes.at(name)); }
};

// Every element that begins with `start`, such as `<text class="tick"`.
std::vector<Element> elements(const std::string& svg, const std::string& start) {
  std::vector<Element> out;
  for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    const std::size_t end = svg.find('>', at);
    const std::string tag = svg.substr(at, end - at);
    Element e;
    for (std::size_t q = tag.find("=\""); q != std::string::npos; q = tag.find("=\"", q + 2)) {
      const std::size_t nameStart = tag.rfind(' ', q) + 1;
      e.attributes[tag.substr(nameStart, q - nameStart)] =
          tag.substr(q + 2, tag.find('"', q + 2) - q - 2);
    }
    std::size_t textStart = end + 1;
    if (svg.compare(textStart, 7, "<title>") == 0) textStart += 7;
    e.text = svg.substr(textStart, svg.find('<', textStart) - textStart);
    out.push_back(e);
  }
  return out;
}

// A run made directly, without a trace: `count` processes of `burst` ticks
// each, run one after the other.
report::RunSummary runOf(int count, int burst) {
  report::RunSummary run;
  for (int id = 1; id <= count; ++id) {
    const std::int64_t start = std::int64_t{id - 1} * burst;
    run.processes.push_back({id, id % 9, burst, 0, start, start + burst});
    run.segments.push_back({id, start, start + burst});
  }
  run.ticks = std::int64_t{count} * burst;
  run.expectedTicks = run.ticks;
  return run;
}

std::string draw(const report::RunSummary& run) {
  report::Output out;
  report::renderSvg(out, run, report::computeFigures(run));
  return out.text();
}

}  // namespace svg

TEST(SvgPicture, EveryRowLabelledEveryBarWithItsTicksAndTheLastTickNumbered) {
  std::vector<std::pair<std::string, report::RunSummary>> runs;
  for (const Known& known : knownRuns()) {
    report::TraceReader reader;
    reader.feed(traceOf(known.records, promptLines(known.srtf)));
    runs.emplace_back(known.name, reader.finish());
  }
  for (const auto& [count, burst] : {std::pair{1, 1}, {1, 2}, {50, 6}, {51, 2}, {300, 7}}) {
    runs.emplace_back(std::to_string(count) + " x " + std::to_string(burst),
                      svg::runOf(count, burst));
  }
  for (const auto& [name, run] : runs) {
    SCOPED_TRACE(name);
    const std::string picture = svg::draw(run);

    // A label a row, in id order, the rows at least a line of 12 px text apart.
    const auto labels = svg::elements(picture, "<text class=\"label\"");
    ASSERT_EQ(labels.size(), run.processes.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i].text, "P" + std::to_string(i + 1));
      if (i > 0) {
        EXPECT_GE(labels[i].number("y") - labels[i - 1].number("y"), 14.0);
      }
    }

    const auto bars = svg::elements(picture, "<rect class=\"run\"");
    ASSERT_EQ(bars.size(), run.segments.size());
    std::size_t bar = 0;
    for (const report::Segment& s : run.segments) {
      EXPECT_EQ(bars[bar++].text, fmt::format("P{} runs from tick {} to {}", s.id, s.start, s.end));
    }

    // The numbers under the axis: 0 first, the last tick last, none touching.
    std::vector<svg::Element> ticks;
    double axisY = 0;
    for (const auto& e : svg::elements(picture, "<text class=\"tick\"")) {
      if (e.text == "tick") continue;  // the axis's name
      if (e.number("y") > axisY) ticks.clear();
      axisY = std::max(axisY, e.number("y"));
      if (e.number("y") == axisY) ticks.push_back(e);
    }
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().text, "0");
    EXPECT_EQ(ticks.back().text, std::to_string(run.ticks));
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      EXPECT_GE(ticks[i].number("x") - ticks[i - 1].number("x"), 40.0) << ticks[i].text;
    }

    // The figures stand beside the rows of a small run only.
    const bool table = picture.find("<text class=\"head\"") != std::string::npos;
    EXPECT_EQ(table, !run.processes.empty() && run.processes.size() <= 50);
  }
}

TEST(SvgPicture, NeighboursHaveClearlyDifferentColours) {
  const std::string picture = svg::draw(svg::runOf(300, 1));
  const auto bars = svg::elements(picture, "<rect class=\"run\"");
  ASSERT_EQ(bars.size(), 300u);
  const auto rgb = [](const std::string& hex) {
    return std::array<int, 3>{std::stoi(hex.substr(1, 2), nullptr, 16),
                              std::stoi(hex.substr(3, 2), nullptr, 16),
                              std::stoi(hex.substr(5, 2), nullptr, 16)};
  };
  for (std::size_t i = 1; i < bars.size(); ++i) {
    const auto a = rgb(bars[i - 1].attributes.at("fill"));
    const auto b = rgb(bars[i].attributes.at("fill"));
    double distance = 0;
    for (std::size_t k = 0; k < 3; ++k) distance += std::pow(a[k] - b[k], 2);
    EXPECT_GE(std::sqrt(distance), 100.0) << "P" << i << " and P" << i + 1;
  }
}

// The chart to draw on shows nothing of the run: a labelled row a process, a
// line between every two ticks up to the run's length rounded up to a
// multiple of 5, the numbers under them, and no bar, wait or figure.
TEST(SvgPicture, TheBlankChartHasARowAProcessAndAColumnATickAndNothingFilledIn) {
  for (const auto& [count, burst, span] :
       {std::tuple{1, 1, 5}, {4, 5, 20}, {3, 7, 25}, {50, 6, 300}, {2, 1000, 2000}}) {
    SCOPED_TRACE(std::to_string(count) + " x " + std::to_string(burst));
    report::RunSummary run = svg::runOf(count, burst);
    run.policy = report::Policy::kFcfs;
    report::Output out;
    report::renderSvgBlank(out, run, "Exercise 07");
    const std::string picture = out.text();
    EXPECT_NE(picture.find(">Exercise 07</text>"), std::string::npos);
    const auto labels = svg::elements(picture, "<text class=\"label\"");
    ASSERT_EQ(labels.size(), run.processes.size());
    EXPECT_EQ(labels.back().text, "P" + std::to_string(count));
    // The lines across the rows, one at every tick from 0 to the span.
    std::vector<double> columns;
    for (const auto& line : svg::elements(picture, "<line class=\"grid\"")) {
      if (line.attributes.at("x1") == line.attributes.at("x2"))
        columns.push_back(line.number("x1"));
    }
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(span) + 1);
    std::vector<std::string> numbers;
    for (const auto& e : svg::elements(picture, "<text class=\"tick\"")) {
      if (e.text != "tick") numbers.push_back(e.text);
    }
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front(), "0");
    EXPECT_EQ(numbers.back(), std::to_string(span));
    // Where a tick is wide enough, every one is numbered.
    if (span <= 25) {
      EXPECT_EQ(numbers.size(), static_cast<std::size_t>(span) + 1);
    }
    for (const char* filled : {"class=\"run\"", "class=\"wait\"", "class=\"idle\"",
                               "class=\"figure\"", "class=\"head\""}) {
      EXPECT_EQ(picture.find(filled), std::string::npos) << filled;
    }
  }
}
