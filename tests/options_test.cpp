// The program with options, run as a user runs it.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "help_text.h"
#include "program_support.h"
#include "trace_format.h"

namespace {

// Runs the program with the shell words `args` and `input` on standard input.
Result runWith(const std::string& args, const std::string& input = "") {
  return runShell(input, "{prog} " + args + " < {in} > {out} 2> {err}");
}

// The listing of a run: from its header up to the empty line that ends it.
std::string listingOf(const std::string& run) {
  const std::size_t start = run.find("\nGiven processes");
  const std::size_t end = run.find("\n\n\n", start);
  return start == std::string::npos || end == std::string::npos ? ""
                                                                : run.substr(start, end - start);
}

TEST(Options, HelpAndVersionGoToStandardOutput) {
  const Result version = runWith("--version");
  EXPECT_EQ(version.out, "scheduler 0.1.0\n");
  const Result help = runWith("--help");
  EXPECT_NE(help.out.find("--print-workload"), std::string::npos);
  for (const Result& r : {version, help}) {
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  // Within 80 columns, values by their names, and in the program's words.
  EXPECT_EQ(helpFaults(help.out), std::vector<std::string>{});
  EXPECT_NE(help.out.find("  -r,--rules RULES            textbook (default) or program: the "
                          "interactive\n"
                          "                              session's rules, for sjf and srtf\n"),
            std::string::npos)
      << help.out;
  EXPECT_NE(help.out.find("  --version                   Print the version and exit\n"),
            std::string::npos);
  // Nothing lost unseen: a help or version that cannot be written says so.
  for (const char* option : {"--help", "--version"}) {
    const Result full = runShell("", std::string("{prog} ") + option + " > /dev/full 2> {err}");
    EXPECT_EQ(full.err, "scheduler: write error: No space left on device\n") << option;
    EXPECT_EQ(full.status, 1) << option;
  }
}

struct Refusal {
  std::string args;
  std::string input;  // standard input, for --workload -
  int status;
  std::string message;  // the whole line on standard error, without "scheduler: "
};

TEST(Options, RefusalsSayWhatIsWrongAndWriteNothing) {
  const std::vector<Refusal> cases = {
      {"--policy srtf", "", 2, "--policy needs a workload: --count, --processes or --workload"},
      {"--count 5", "", 2, "--count needs --policy"},
      {"-w -", "0 1\n", 2, "--workload needs --policy"},
      {"-p sjf -n 5 -l 1", "", 2,
       "--count and --processes cannot be used together: a workload is either drawn or given"},
      {"-p sjf -l 1 -w -", "", 2, "--processes and --workload cannot be used together"},
      {"-p sjf -s 4 -w -", "", 2,
       "--seed and --workload cannot be used together: a given workload is not drawn"},
      {"-p sjf -n 0", "", 2, "--count must be a whole number from 1 to 100000, found \"0\""},
      {"-p sjf -n 100001", "", 2,
       "--count must be a whole number from 1 to 100000, found \"100001\""},
      {"-p sjf -n 2x", "", 2, "--count must be a whole number from 1 to 100000, found \"2x\""},
      {"-s -3", "", 2,
       "--seed must be a whole number from 0 to 18446744073709551615, found \"-3\""},
      {"-p FIFO -n 3", "", 2,
       "--policy must be fcfs, sjf, srtf, rr, priority or priority-preemptive, found \"FIFO\""},
      {"-p sjf -r book -n 3", "", 2, "--rules must be textbook or program, found \"book\""},
      // Each policy's switches, and the rules the new policies follow.
      {"-p rr -q 0 -n 3", "", 2, "--quantum must be a whole number from 1 to 1000000, found \"0\""},
      {"-p fcfs -q 2 -n 3", "", 2, "--quantum needs --policy rr"},
      {"-q 2", "", 2, "--quantum needs --policy rr"},
      {"-p srtf --requeue before-arrivals -n 3", "", 2, "--requeue needs --policy rr"},
      {"-p rr --requeue later -n 3", "", 2,
       "--requeue must be after-arrivals or before-arrivals, found \"later\""},
      {"-p rr --priority-order high-first -n 3", "", 2,
       "--priority-order needs --policy priority or priority-preemptive"},
      {"-p priority --priority-order up -n 3", "", 2,
       "--priority-order must be low-first or high-first, found \"up\""},
      {"-p RR -r program -n 3", "", 2,
       "--rules program is for sjf and srtf only, the interactive session's policies: rr "
       "follows the textbook's rules"},
      {"-p priority-preemptive -r Program -l 0:1:1", "", 2,
       "--rules program is for sjf and srtf only, the interactive session's policies: "
       "priority-preemptive follows the textbook's rules"},
      {"-p priority -l 0:3,1:2", "", 2,
       "--policy priority needs a priority for every process: arrival:burst:priority items, a "
       "third column, or a priority column"},
      {"-p priority-preemptive -w -", "arrival burst\n0 3\n", 2,
       "--policy priority-preemptive needs a priority for every process: arrival:burst:priority "
       "items, a third column, or a priority column"},
      {"-p fcfs -l 0:3,1:2:4", "", 2,
       "--processes item 2 (\"1:2:4\"): a priority, where the first process has none: every "
       "process has one, or none has"},
      {"-p priority -l 0:3:1000001", "", 2,
       "--processes item 1 (\"0:3:1000001\"): priority must be at most 1000000, found "
       "\"1000001\""},
      {"-l 0:3 -r program --print-workload", "", 2,
       "--rules and --print-workload cannot be used together on a given workload: only draws "
       "follow rules"},
      {"--print-workload", "", 2,
       "--print-workload needs a workload: --count with --policy, --processes or --workload"},
      {"--print-workload -n 3", "", 2, "--count needs --policy, which decides the draws"},
      // What the option parser meets, in the program's words.
      {"--bogus", "", 2, "unknown option \"--bogus\": scheduler --help lists the options"},
      {"-p sjf --bogus=4 -n 3", "", 2,
       "unknown option \"--bogus\": scheduler --help lists the options"},
      {"-x5", "", 2, "unknown option \"-x\": scheduler --help lists the options"},
      {"\"$(printf -- '--\\033[2J')\"", "", 2,
       "unknown option \"--\\x1b[2J\": scheduler --help lists the options"},
      {"-p sjf -n 3 stray more", "", 2,
       "unexpected argument \"stray\": scheduler takes options only"},
      {"-- -p sjf", "", 2, "unexpected argument \"-p\": scheduler takes options only"},
      {"-n 3 -n 4 -p sjf", "", 2, "--count is given twice, but takes one value"},
      {"-p sjf -p srtf --policy sjf -n 3", "", 2, "--policy is given 3 times, but takes one value"},
      {"-p sjf -n", "", 2, "--count needs a value, found none"},
      {"-p sjf --count=", "", 2, "--count needs a value, found none"},
      {"-p sjf -n 3 --print-workload=maybe", "", 2,
       "--print-workload takes no value, found \"maybe\""},
      // The ranges a count is drawn from.
      {"-p srtf -n 3 --arrivals 9-2", "", 2,
       "--arrivals \"9-2\" runs backwards: LO-HI needs LO at most HI"},
      {"-p srtf -n 3 --bursts 0-4", "", 2,
       "--bursts must be LO-HI (or N), whole numbers from 1 to 1000000, found \"0-4\""},
      {"-p srtf -n 3 --arrivals 1-1000001", "", 2,
       "--arrivals must be LO-HI (or N), whole numbers from 0 to 1000000, found "
       "\"1-1000001\""},
      {"-p priority -n 3 --priorities 1-", "", 2,
       "--priorities must be LO-HI (or N), whole numbers from 0 to 1000000, found \"1-\""},
      {"-p srtf -n 3 --arrivals 1--2", "", 2,
       "--arrivals must be LO-HI (or N), whole numbers from 0 to 1000000, found \"1--2\""},
      {"-p srtf -l 0:3 --bursts 1-4", "", 2,
       "--bursts needs --count: only a drawn workload has ranges"},
      {"--arrivals 0-4", "", 2, "--arrivals needs --count: only a drawn workload has ranges"},
      {"-p sjf -n 3 -r program --arrivals 0-4", "", 2,
       "--arrivals goes with the textbook's rules: --rules program draws as the interactive "
       "session does"},
      {"-p rr -n 3 --priorities 1-3", "", 2,
       "--priorities needs --policy priority or priority-preemptive"},
      {"-p srtf -n 3000 --bursts 1-1000000", "", 2,
       "--count 3000 with bursts up to 1000000 could add up to 3000000000 ticks: a run is at "
       "most 2147483647 ticks"},
      // Workloads are read whole before anything is written.
      {"-p sjf -l 0:8,1:4,,3:5", "", 2, "--processes item 3: empty item"},
      {"-p sjf -l 0:8,1:0", "", 2,
       "--processes item 2 (\"1:0\"): burst must be at least 1, found \"0\""},
      {"-p srtf -l 1000001:1", "", 2,
       "--processes item 1 (\"1000001:1\"): arrival must be at most 1000000, found "
       "\"1000001\""},
      {"-p sjf -l ''", "", 2, "--processes: no processes"},
      {"-p sjf -w -", "# jobs\n0 8\n\n2 0\n", 2,
       "standard input:4: burst must be at least 1, found \"0\""},
      {"-p sjf -w -", "0 8\r\n1 x\r\n", 2, "standard input:2: burst is not a whole number: \"x\""},
      // Input reaches the terminal escaped, never as the bytes it holds.
      {"-p sjf -l \"$(printf '1:\\033[2J')\"", "", 2,
       "--processes item 1 (\"1:\\x1b[2J\"): burst is not a whole number: \"\\x1b[2J\""},
      {"-p sjf -w -", "0 8\x1b]0;owned\a\n", 2,
       "standard input:1: burst is not a whole number: \"8\\x1b]0;owned\\x07\""},
      {"-p sjf -w -", "0 8\r1 4\r", 2, "standard input:1: " + kCrOnlyMessage},
      {"-p sjf -w -", "", 2, "standard input: no processes"},
      {"-p sjf -w /nonexistent/jobs.txt", "", 1,
       "cannot open /nonexistent/jobs.txt: No such file or directory"},
      {"-p sjf -w /", "", 1, "cannot read /: Is a directory"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.args + " with input " + ::testing::PrintToString(c.input));
    const Result result = runWith(c.args, c.input);
    EXPECT_EQ(result.err, "scheduler: " + c.message + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, c.status);
  }
}

// With the program's rules the run writes one heading in place of the
// prompts, naming the seed when one is given, and from the listing on exactly
// what the session writes for the same count.
TEST(Options, ACountRunsTheSessionsWorkloadUnderAHeading) {
  struct Case {
    std::string args;
    std::string heading;
    std::string input;  // for the session
    std::string prompts;
  };
  const std::vector<Case> cases = {
      {"--policy srtf --count 9 -r program", kHeadingSrtf, "9\n2\n", kPrompts + kSrtfPrompt},
      {"--policy sjf --count 9 -r program", kHeadingSjf, "9\n1\n", kPrompts},
      {"-p srtf -n 6 -s 77 -r program", kHeadingSrtf + ", seed 77", "6\n2\n",
       kPrompts + kSrtfPrompt},
      {"-p sjf -n 6 -s 77 -r program", kHeadingSjf + ", seed 77", "6\n1\n", kPrompts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result run = runWith(c.args);
    const std::string seed = c.args.find("-s ") == std::string::npos ? "" : "--seed 77";
    const Result session = runWith(seed, c.input);
    ASSERT_EQ(run.out.substr(0, c.heading.size() + 1), c.heading + "\n");
    ASSERT_EQ(session.out.substr(0, c.prompts.size()), c.prompts);
    EXPECT_EQ(run.out.substr(c.heading.size()), session.out.substr(c.prompts.size()));
    EXPECT_EQ(run.status, 0);
  }
}

// The first line of a run and who runs each tick ("Idle" for none), from the
// trace's lines.
std::string headingAndTicks(const std::string& run) {
  std::string out = run.substr(0, run.find('\n'));
  const std::string running = trace::kRunning;
  std::istringstream lines(run);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(running, 0) == 0) out += " " + line.substr(running.size());
    if (line == trace::kIdle) out += " Idle";
  }
  return out;
}

// Each policy and rules pairs a heading with its own loop: one workload on
// which they differ. P1 arrives at 3 with 3 ticks and priority 1, P2 at 1 with
// 4 and priority 3, P3 at 2 with 1 and priority 2. The program's rules run P2
// before it arrives; the program's SJF keeps it to its end where SRTF lets P3
// in; the textbook idles first, and its SRTF lets P3 in on its arrival. A
// policy that does not use priorities lists them all the same.
TEST(Options, EachPolicyAndRulesWriteTheirHeadingAndTheirSchedule) {
  const std::string textbook = ", textbook rules";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-p srtf", kHeadingSrtf + textbook + " Idle 2 3 2 2 2 1 1 1"},
      {"-p srtf -r program", kHeadingSrtf + " 2 2 3 2 2 1 1 1"},
      {"-p sjf -r program", kHeadingSjf + " 2 2 2 2 3 1 1 1"},
      {"-p srtf -r textbook", kHeadingSrtf + textbook + " Idle 2 3 2 2 2 1 1 1"},
      {"-p sjf", kHeadingSjf + textbook + " Idle 2 2 2 2 3 1 1 1"},
      {"-p fcfs", "Policy: FCFS (first come, first served)" + textbook + " Idle 2 2 2 2 3 1 1 1"},
      {"-p rr", "Policy: RR (round robin, quantum 1, requeue after arrivals)" + textbook +
                    " Idle 2 3 2 1 2 1 2 1"},
      {"-p rr -q 2 --requeue BEFORE-arrivals",
       "Policy: RR (round robin, quantum 2, requeue before arrivals)" + textbook +
           " Idle 2 2 3 2 2 1 1 1"},
      {"-p priority", "Policy: priority (without preemption, lower number first)" + textbook +
                          " Idle 2 2 2 2 1 1 1 3"},
      {"-p priority-preemptive",
       "Policy: priority (preemptive, lower number first)" + textbook + " Idle 2 3 1 1 1 2 2 2"},
      {"-p priority-preemptive --priority-order high-first",
       "Policy: priority (preemptive, higher number first)" + textbook + " Idle 2 2 2 2 3 1 1 1"},
  };
  for (const auto& [args, expected] : cases) {
    const Result run = runWith(args + " -l 3:3:1,1:4:3,2:1:2");
    EXPECT_EQ(headingAndTicks(run.out), expected) << args;
    EXPECT_EQ(run.status, 0);
  }
}

// A change of generator, or of the order or ranges of its draws, shows here.
// Under the program's rules each policy draws as its session does.
TEST(Options, SeededWorkloadsArePinned) {
  const std::string srtfStart =
      kHeadingSrtf +
      ", seed 1\nGiven processes with their id\n5 5 1\n\n3 6 2\n\n3 9 3\n\n0 4 4\n\n0 11 5\n\n\n"
      "Running Process:4\n"
      "Ready Queue:  5 | 2 | 3 | 1 |\n\n";
  EXPECT_EQ(runWith("-p srtf -n 5 -s 1 -r program").out.substr(0, srtfStart.size()), srtfStart);
  EXPECT_EQ(listingOf(runWith("-p sjf -n 5 -s 1 -r program").out),
            "\nGiven processes with their id\n0 10 1\n\n0 6 2\n\n0 9 3\n\n0 4 4\n\n0 1 5");
  EXPECT_EQ(runWith("-p sjf -n 5 -s 1 -r program --print-workload").out,
            "# seed 1\narrival burst\n0 10\n0 6\n0 9\n0 4\n0 1\n");
  EXPECT_EQ(runWith("-p srtf -n 3 -s 18446744073709551615 --print-workload -r program").out,
            "# seed 18446744073709551615\narrival burst\n8 10\n4 13\n6 11\n");
  // Without a seed the program's rules keep the session's own draws.
  EXPECT_EQ(runWith("-p sjf -n 2 -r program --print-workload").out,
            runWith("-p sjf -n 2 -r program --print-workload").out);
}

// Under the textbook's rules one seed gives one workload whatever the policy,
// drawn as SRTF's session draws it; the priority policies draw priorities
// after it.
TEST(Options, OneSeedGivesOneWorkloadUnderEveryPolicy) {
  const std::string drawn = "arrival burst\n5 5\n3 6\n3 9\n0 4\n0 11\n";
  for (const char* policy : {"fcfs", "sjf", "srtf", "rr"}) {
    EXPECT_EQ(runWith(std::string("-p ") + policy + " -n 5 -s 1 --print-workload").out,
              "# seed 1\n" + drawn)
        << policy;
  }
  for (const char* policy : {"priority", "priority-preemptive"}) {
    EXPECT_EQ(runWith(std::string("-p ") + policy + " -n 5 -s 1 --print-workload").out,
              "# seed 1\narrival burst priority\n5 5 3\n3 6 1\n3 9 5\n0 4 3\n0 11 2\n")
        << policy;
  }
  EXPECT_EQ(listingOf(runWith("-p priority -n 2 -s 1").out),
            "\nGiven processes with their id\n5 5 1 2\n\n3 6 2 4");
}

// The ranges' defaults draw as the seeds always have; other ranges keep every
// value within them, the same seed drawing the same places in the sequence.
TEST(Options, RangesBoundTheDrawsAndTheirDefaultsDrawAsBefore) {
  for (const char* policy : {"srtf", "priority"}) {
    SCOPED_TRACE(policy);
    const std::string plain = std::string("-p ") + policy + " -n 40 -s 9 --print-workload";
    const std::string ranged = plain + " --arrivals 0-8 --bursts 1-15" +
                               (std::string(policy) == "priority" ? " --priorities 1-5" : "");
    EXPECT_EQ(runWith(ranged).out, runWith(plain).out);
  }
  const Result drawn = runWith(
      "-p priority -n 200 -s 3 --arrivals 5-6 --bursts 7 --priorities 0-1 "
      "--print-workload");
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  std::istringstream lines(drawn.out.substr(drawn.out.find("priority\n") + 9));
  std::set<int> arrivals;
  std::set<int> priorities;
  int rows = 0;
  for (int arrival = 0, burst = 0, priority = 0; lines >> arrival >> burst >> priority; ++rows) {
    arrivals.insert(arrival);
    priorities.insert(priority);
    EXPECT_EQ(burst, 7);
  }
  EXPECT_EQ(rows, 200);
  EXPECT_EQ(arrivals, (std::set<int>{5, 6}));
  EXPECT_EQ(priorities, (std::set<int>{0, 1}));
  // A run draws the same, pinned.
  EXPECT_EQ(listingOf(runWith("-p srtf -n 2 -s 3 --arrivals 5-6 --bursts 7").out),
            "\nGiven processes with their id\n6 7 1\n\n6 7 2");
}

// Without --seed every run draws afresh and names its seed, with which the
// same run comes again.
TEST(Options, AFreshSeedIsNamedAndRepeatsTheRun) {
  const Result first = runWith("-p rr -q 2 -n 8");
  const Result second = runWith("-p rr -q 2 -n 8");
  ASSERT_EQ(first.status, 0);
  const std::string prefix =
      "Policy: RR (round robin, quantum 2, requeue after arrivals), textbook rules, seed ";
  ASSERT_EQ(first.out.substr(0, prefix.size()), prefix);
  const std::string seed = first.out.substr(prefix.size(), first.out.find('\n') - prefix.size());
  EXPECT_NE(first.out, second.out);  // two 64-bit seeds alike: once in 2^64 runs
  EXPECT_EQ(runWith("-p rr -q 2 -n 8 -s " + seed).out, first.out);

  const Result printed = runWith("-p priority -n 4 --print-workload");
  ASSERT_EQ(printed.out.rfind("# seed ", 0), 0U) << printed.out;
  const std::string printedSeed = printed.out.substr(7, printed.out.find('\n') - 7);
  EXPECT_EQ(runWith("-p priority -n 4 --print-workload -s " + printedSeed).out, printed.out);
}

// A workload handed out as a file, or the report's CSV of a run, runs again
// exactly as the run it came from.
TEST(Options, WorkloadsReadBackGiveTheSameRun) {
  for (const char* policy : {"sjf", "srtf"}) {
    SCOPED_TRACE(policy);
    const std::string drawn = std::string("-p ") + policy + " -n 12 -s 42";
    const Result printed = runWith(drawn + " --print-workload");
    ASSERT_EQ(printed.status, 0);
    const Result fromFile = runWith(std::string("-p ") + policy + " -w -", printed.out);
    // The same run, but for the seed the drawn run names in its heading.
    const std::string run = runWith(drawn).out;
    const std::size_t seedAt = run.find(", seed 42\n");
    ASSERT_NE(seedAt, std::string::npos);
    EXPECT_EQ(fromFile.out, run.substr(0, seedAt) + run.substr(seedAt + 9));
    EXPECT_EQ(fromFile.status, 0);

    // The report's CSV, Windows line endings and figures left empty included.
    const std::string csv =
        "id,arrival,burst,first_run,completion,turnaround,waiting,response\r\n"
        "1,0,8,0,8,8,0,0\r\n"
        "2,1,4,8,12,11,7,7\r\n"
        "3,2,9,17,,,,\r\n"
        "4,3,5,12,17,14,9,9\r\n";
    const std::string given = std::string("-p ") + policy + " -l 0:8,1:4,2:9,3:5";
    EXPECT_EQ(runWith(std::string("-p ") + policy + " -w -", csv).out, runWith(given).out);
  }
}

}  // namespace
