// The program with options, run as a user runs it.
#include <gtest/gtest.h>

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
  EXPECT_NE(help.out.find("  -r,--rules RULES            program (default) or textbook: the "
                          "textbook idles\n"
                          "                              before arrivals;"),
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
      {"-p FIFO -n 3", "", 2, "--policy must be sjf or srtf, found \"FIFO\""},
      {"-p sjf -r book -n 3", "", 2, "--rules must be program or textbook, found \"book\""},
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

// With options the run writes one heading in place of the prompts, and from
// the listing on exactly what the session writes for the same count.
TEST(Options, ACountRunsTheSessionsWorkloadUnderAHeading) {
  struct Case {
    std::string args;
    std::string heading;
    std::string input;  // for the session
    std::string prompts;
  };
  const std::vector<Case> cases = {
      {"--policy srtf --count 9", kHeadingSrtf, "9\n2\n", kPrompts + kSrtfPrompt},
      {"--policy sjf --count 9", kHeadingSjf, "9\n1\n", kPrompts},
      {"-p srtf -n 6 -s 77", kHeadingSrtf, "6\n2\n", kPrompts + kSrtfPrompt},
      {"-p sjf -n 6 -s 77", kHeadingSjf, "6\n1\n", kPrompts},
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
// which all of them differ. P1 arrives at 3 with 3 ticks, P2 at 1 with 4, P3 at
// 2 with 1. The program's rules run P2 before it arrives; the program's SJF
// keeps it to its end where SRTF lets P3 in; the textbook idles first, and its
// SRTF lets P3 in on its arrival.
TEST(Options, EachPolicyAndRulesWriteTheirHeadingAndTheirSchedule) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-p srtf", kHeadingSrtf + " 2 2 3 2 2 1 1 1"},
      {"-p srtf -r program", kHeadingSrtf + " 2 2 3 2 2 1 1 1"},
      {"-p sjf", kHeadingSjf + " 2 2 2 2 3 1 1 1"},
      {"-p srtf -r textbook", kHeadingSrtf + ", textbook rules Idle 2 3 2 2 2 1 1 1"},
      {"-p sjf -r textbook", kHeadingSjf + ", textbook rules Idle 2 2 2 2 3 1 1 1"},
  };
  for (const auto& [args, expected] : cases) {
    const Result run = runWith(args + " -l 3:3,1:4,2:1");
    EXPECT_EQ(headingAndTicks(run.out), expected) << args;
    EXPECT_EQ(run.status, 0);
  }
}

// A change of generator, or of the order or ranges of its draws, shows here.
TEST(Options, SeededWorkloadsArePinned) {
  const std::string srtfStart =
      kHeadingSrtf +
      "\nGiven processes with their id\n5 5 1\n\n3 6 2\n\n3 9 3\n\n0 4 4\n\n0 11 5\n\n\n"
      "Running Process:4\n"
      "Ready Queue:  5 | 2 | 3 | 1 |\n\n";
  EXPECT_EQ(runWith("-p srtf -n 5 -s 1").out.substr(0, srtfStart.size()), srtfStart);
  EXPECT_EQ(listingOf(runWith("-p sjf -n 5 -s 1").out),
            "\nGiven processes with their id\n0 10 1\n\n0 6 2\n\n0 9 3\n\n0 4 4\n\n0 1 5");
  EXPECT_EQ(runWith("-p sjf -n 5 -s 1 --print-workload").out,
            "arrival burst\n0 10\n0 6\n0 9\n0 4\n0 1\n");
  EXPECT_EQ(runWith("-p srtf -n 3 -s 18446744073709551615 --print-workload").out,
            "arrival burst\n8 10\n4 13\n6 11\n");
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
    EXPECT_EQ(fromFile.out, runWith(drawn).out);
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
