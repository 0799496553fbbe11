// The page --html writes: every tick's ready queue read back as the trace
// gives it, the data inside the page safe from any file name, the page's own
// limit, and the command around it. The page in a browser is tested by
// tests/browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_doc.h"
#include "parse_run.h"
#include "render_page.h"
#include "report_command.h"
#include "scratch_files.h"
#include "tick_log.h"
#include "trace_reader.h"

namespace {

// The page's data block, as the script reads it.
std::string pageData(const std::string& page) {
  const std::string open = "<script type=\"application/json\" id=\"page-data\">";
  const std::size_t from = page.find(open);
  if (from == std::string::npos) return {};
  const std::size_t start = from + open.size();
  return page.substr(start, page.find("</script>", start) - start);
}

// The ready queues kept at `pointer` (an array, one a tick), read back the
// way the page's script reads them.
std::vector<std::vector<int>> decodeQueues(const JsonDoc& doc, const std::string& pointer) {
  std::vector<std::vector<int>> queues;
  std::vector<int> before;
  for (std::size_t t = 0; t < doc.size(pointer); ++t) {
    const std::string tick = pointer + "/" + std::to_string(t);
    std::vector<int> ids;
    for (std::size_t i = 0; i < doc.size(tick); ++i) {
      const std::string item = tick + "/" + std::to_string(i);
      if (doc[item].front() != '[') {
        ids.push_back(static_cast<int>(doc.integer(item)));
        continue;
      }
      const std::int64_t start = doc.integer(item + "/0");
      const std::int64_t length = doc.integer(item + "/1");
      for (std::int64_t k = 0; k < (length < 0 ? -length : length); ++k) {
        const std::int64_t at = length < 0 ? start - k : start + k;
        EXPECT_TRUE(at >= 0 && at < static_cast<std::int64_t>(before.size())) << item;
        if (at >= 0 && at < static_cast<std::int64_t>(before.size())) {
          ids.push_back(before[static_cast<std::size_t>(at)]);
        }
      }
    }
    queues.push_back(ids);
    before = ids;
  }
  return queues;
}

std::vector<std::vector<int>> loggedQueues(const std::string& trace, report::TickLog& log) {
  report::TraceReader reader(false, &log);
  reader.feed(trace);
  reader.finish();
  return decodeQueues(JsonDoc("[" + std::string(log.queuesBefore(log.kept())) + "]"), "");
}

// Every tick's queue, kept as the change from the tick before, reads back as
// the trace gives it under every policy and rule set: the program's queue
// that turns equals around every tick, round robin's that turns a process
// to its tail, idle ticks, arrivals, queues of hundreds.
TEST(PageTicks, EveryReadyQueueReadsBackAsTheTraceGivesIt) {
  const std::vector<std::string> commands = {
      "printf '60\\n2\\n' | \"$SCHEDULER\"",
      "printf '60\\n1\\n' | \"$SCHEDULER\"",
      "\"$SCHEDULER\" -p rr -q 1 -n 300 --seed 7",
      "\"$SCHEDULER\" -p rr -q 3 --requeue before-arrivals -n 40 --seed 2",
      "\"$SCHEDULER\" -p fcfs -l 0:3,2:6,4:4,6:5,8:2",
      "\"$SCHEDULER\" -p priority-preemptive -n 40 --seed 5",
      "\"$SCHEDULER\" -p srtf -l 4:2,4:2,9:3,9:1",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const Result simulated = run(command);
    ASSERT_EQ(simulated.status, 0) << simulated.err;
    const ParsedRun parsed = parseRun(simulated.out.substr(simulated.out.find("Given")));
    report::TickLog log(report::kPageTickBytes);
    const std::vector<std::vector<int>> queues = loggedQueues(simulated.out, log);
    EXPECT_FALSE(log.full());
    EXPECT_EQ(queues, parsed.ready);
  }
}

// Past its budget the log keeps the ticks before, whole, and none after.
TEST(PageTicks, ALogPastItsBudgetKeepsTheTicksBefore) {
  const Result simulated = run("\"$SCHEDULER\" -p rr -q 1 -n 30 --seed 3");
  const ParsedRun parsed = parseRun(simulated.out.substr(simulated.out.find("Given")));
  report::TickLog log(600);
  const std::vector<std::vector<int>> queues = loggedQueues(simulated.out, log);
  EXPECT_TRUE(log.full());
  ASSERT_GT(queues.size(), 10u);
  ASSERT_LT(queues.size(), parsed.ready.size());
  EXPECT_EQ(queues, std::vector<std::vector<int>>(
                        parsed.ready.begin(),
                        parsed.ready.begin() + static_cast<std::ptrdiff_t>(queues.size())));
  EXPECT_LE(log.bytesBefore(log.kept()) + 4 * queues.size(), 600u) << "what it holds, at most";
}

// The page of a run that passes the page's limit shows the ticks that fit,
// whole, and says what it left out; one that fits says nothing of the kind.
TEST(PageTicks, APagePastItsLimitShowsWhatFitsAndSaysWhatItLeftOut) {
  const Result simulated = run("\"$SCHEDULER\" -p rr -q 1 -l 0:400,0:400,0:400");
  report::NamedRun named;
  named.name = "run.txt";
  for (const std::size_t budget : {std::size_t{20000}, report::kPageTickBytes}) {
    SCOPED_TRACE(budget);
    report::TickLog log(budget);
    report::TraceReader reader(true, &log);
    reader.feed(simulated.out);
    named.run = reader.finish();
    named.figures = report::computeFigures(named.run);
    report::Output out;
    report::renderPage(out, {{named, log}}, false, budget);
    const JsonDoc data(pageData(out.text()));
    const std::int64_t shown = data.integer("/runs/0/shown");
    EXPECT_EQ(data.size("/runs/0/queues"), static_cast<std::size_t>(shown));
    const std::size_t segments = data.size("/runs/0/segments");
    ASSERT_GT(segments, 0u);
    EXPECT_EQ(data.integer("/runs/0/segments/" + std::to_string(segments - 1)), shown);
    const std::size_t events = data.size("/runs/0/events");
    if (budget == report::kPageTickBytes) {
      EXPECT_EQ(shown, 1200);
      EXPECT_EQ(data["/runs/0/left_out"], "null");
      EXPECT_EQ(data["/runs/0/events/" + std::to_string(events - 1) + "/1"], "\"completion\"");
      continue;
    }
    EXPECT_GT(shown, 20);
    EXPECT_LT(shown, 1200);
    EXPECT_LT(out.text().size(), budget + 60000) << "the script and style aside, the limit holds";
    EXPECT_LT(data.integer("/runs/0/events/" + std::to_string(events - 1) + "/0"), shown);
    EXPECT_NE(data["/runs/0/left_out"].find("This page shows ticks 0 to " +
                                            std::to_string(shown - 1) + " of the 1200"),
              std::string::npos)
        << data["/runs/0/left_out"];
  }
}

// A file's name reaches the page's data; whatever it holds, it cannot end
// the data's element early, open a comment there, or break the JSON, and
// bytes that are not UTF-8 do not stop the page.
TEST(PageCommand, NoFileNameCanBreakOutOfThePagesData) {
  const std::string dir = scratchPath("hostile");
  ASSERT_EQ(run("rm -rf '" + dir + "' && mkdir -p '" + dir + "/<!--<script>alert(1)<'").status, 0);
  const std::string trace = dir + "/<!--<script>alert(1)</script>\xff.txt";
  ASSERT_EQ(run("\"$SCHEDULER\" -p srtf -l 0:2,1:1 > '" + trace + "'").status, 0);
  const std::string page = dir + "/page.html";
  const Result made = run("\"$REPORT\" --html '" + page + "' '" + trace + "' '" + trace + "'");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string html = readFile(page);
  std::size_t ends = 0;
  for (std::size_t at = html.find("</script"); at != std::string::npos;
       at = html.find("</script", at + 1)) {
    ++ends;
  }
  EXPECT_EQ(ends, 2u) << "the data's element and the script's, no other";
  EXPECT_EQ(html.find("<!--"), std::string::npos);
  const JsonDoc data(pageData(html));
  EXPECT_EQ(data["/runs/1/file"], "\"" + dir + "/<!--<script>alert(1)</script>\xef\xbf\xbd.txt\"");
  EXPECT_EQ(run("rm -rf '" + dir + "'").status, 0);
}

std::string quotedPath(const std::string& name) { return "'" + scratchPath(name) + "'"; }

// The page is written beside the report, which goes to standard output as it
// would without it: of a run, of runs side by side, and of an exercise.
TEST(PageCommand, WritesThePageBesideTheReport) {
  const std::string fcfs = quotedPath("fcfs.txt");
  const std::string rr = quotedPath("rr.txt");
  const std::string page = quotedPath("page.html");
  ASSERT_EQ(run("\"$SCHEDULER\" -p fcfs -l 0:3,2:6,4:4,6:5,8:2 > " + fcfs +
                " && \"$SCHEDULER\" -p rr -q 4 -l 0:3,2:6,4:4,6:5,8:2 > " + rr)
                .status,
            0);
  struct Case {
    std::string options;
    std::string runs;      // the data's runs
    std::string practice;  // the data's practice
    std::string title;     // the page's title
  };
  const std::vector<Case> cases = {
      {fcfs, "1", "false",
       "FCFS (first come, first served), textbook rules: 5 processes, 20 ticks"},
      {fcfs + " " + rr, "2", "false", "2 runs side by side"},
      {"--exercise " + rr, "1", "true",
       "Exercise: RR (round robin, quantum 4, requeue after arrivals), textbook rules, 5 "
       "processes"},
      {"--exercise --format csv " + rr, "1", "true",
       "Exercise: RR (round robin, quantum 4, requeue after arrivals), textbook rules, 5 "
       "processes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Result alone = run("\"$REPORT\" " + c.options);
    const Result both = run("\"$REPORT\" --html " + page + " " + c.options);
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.out, alone.out);
    EXPECT_EQ(both.err, "");
    const std::string html = readFile(scratchPath("page.html"));
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(html.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                        "'none'; script-src 'sha256-"),
              std::string::npos);
    EXPECT_NE(html.find("<title>" + c.title + "</title>"), std::string::npos);
    const JsonDoc data(pageData(html));
    EXPECT_EQ(std::to_string(data.size("/runs")), c.runs);
    EXPECT_EQ(data["/practice"], c.practice);
    EXPECT_EQ(data.integer("/runs/0/shown"), 20);
  }
  // The key of the exercise is the run's figures: P2 completes at 17.
  const JsonDoc data(pageData(readFile(scratchPath("page.html"))));
  EXPECT_EQ(data["/runs/0/processes/1"], "[2,2,6,3,17,15,9,1,0]");
  EXPECT_EQ(data["/runs/0/averages"], "[10.0,6.0,3.6]");
  EXPECT_EQ(data["/same_workload"], "");
  for (const std::string& path : {fcfs, rr, page}) run("rm -f " + path);
}

// A run of more processes than a page shows is refused, naming the limit,
// and leaves no page behind.
TEST(PageCommand, RefusesMoreProcessesThanAPageShows) {
  const std::string trace = scratchPath("many.txt");
  std::string listing = "\nGiven processes with their id\n";
  for (std::size_t id = 1; id <= report::kPageProcesses + 1; ++id) {
    listing += "0 1 " + std::to_string(id) + "\n\n";
  }
  writeFile(trace, listing + "\n");
  const std::string page = scratchPath("many.html");
  const Result refused = run("\"$REPORT\" --html '" + page + "' '" + trace + "'");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "scheduler-report: --html " + page + ": " + trace +
                             " has 10001 processes; a page shows at most 10000\n");
  EXPECT_EQ(run("ls '" + page + "'").status, 2);
  std::remove(trace.c_str());
}

}  // namespace
