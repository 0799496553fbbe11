// Reading workloads: files, the report's CSV, lists on the command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "expected_texts.h"
#include "workload.h"
#include "workload_reader.h"

// How a failed comparison shows a process, found by GoogleTest next to Job.
void PrintTo(const Job& job, std::ostream* out) {
  *out << job.arrival << ":" << job.burst;
  if (job.priority != kNoPriority) *out << ":" << job.priority;
}

namespace {

// What reading `text` as a file gives: the processes, or the message.
struct Outcome {
  Workload jobs;
  std::string error;
};

Outcome readText(const std::string& text) {
  try {
    return {readWorkloadText(text, "jobs.txt"), ""};
  } catch (const WorkloadError& e) {
    return {{}, e.what()};
  }
}

// The same text read from a stream, as `--workload` reads it.
Outcome readStream(const std::string& text) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  std::fwrite(text.data(), 1, text.size(), file.get());
  std::rewind(file.get());
  try {
    return {readWorkloadFile(file.get(), "jobs.txt"), ""};
  } catch (const WorkloadError& e) {
    return {{}, e.what()};
  }
}

// Reads `text` both ways, which must agree, and returns what they give.
Outcome readFile(const std::string& text) {
  Outcome fromText = readText(text);
  const Outcome fromStream = readStream(text);
  EXPECT_EQ(fromText.jobs, fromStream.jobs) << ::testing::PrintToString(text);
  EXPECT_EQ(fromText.error, fromStream.error) << ::testing::PrintToString(text);
  return fromText;
}

TEST(WorkloadFile, ReadsProcessesInEveryAcceptedLayout) {
  const std::vector<std::pair<std::string, Workload>> cases = {
      {"0 8\n1 4\n", {{0, 8}, {1, 4}}},
      {"# exercise 3\n\n0\t8\n  1 ,4  \n2,9 # the long one\n", {{0, 8}, {1, 4}, {2, 9}}},
      {"0 8\r\n\r\n1 4\r\n", {{0, 8}, {1, 4}}},
      {"\xEF\xBB\xBF"
       "arrival,burst\n0,8\n",
       {{0, 8}}},  // a spreadsheet's byte order mark
      {"0 8\n1 4", {{0, 8}, {1, 4}}},
      {"0, 8\n1 ,\t4\n", {{0, 8}, {1, 4}}},  // blanks on either side of a comma
      {"007 01\n1000000 1000000\n", {{7, 1}, {1000000, 1000000}}},
      // Headers: columns taken by name, in any order and case.
      {"arrival burst\n0 8\n", {{0, 8}}},
      {"Burst,Arrival\n8,0\n4,1\n", {{0, 8}, {1, 4}}},
      // A spreadsheet's header: names of several words between commas, any
      // case and spacing, other columns ignored; the rows as ever.
      {"Process,Arrival Time,Burst Time\nP1,0,5\nP2 2 3\n", {{0, 5}, {2, 3}}},
      {"\xEF\xBB\xBF"
       "BURST  TIME , process,arrival\ttime,Priority\r\n5,P1,0,2\r\n",
       {{0, 5, 2}}},
      // Priorities: a third column without a header, or one named priority.
      {"0 8 3\n1 4 0\n", {{0, 8, 3}, {1, 4, 0}}},
      {"# seed 7\narrival burst priority\n0 8 1000000\n", {{0, 8, 1000000}}},
      {"priority,burst,arrival\n2,8,0\n", {{0, 8, 2}}},
      // The report's CSV, with the figures of an unfinished process empty.
      {"id,arrival,burst,first_run,completion,turnaround,waiting,response\n"
       "1,0,8,0,8,8,0,0\n"
       "2,2,9,8,,,,\n",
       {{0, 8}, {2, 9}}},
  };
  for (const auto& [text, jobs] : cases) {
    const Outcome got = readFile(text);
    EXPECT_EQ(got.error, "") << ::testing::PrintToString(text);
    EXPECT_EQ(got.jobs, jobs) << ::testing::PrintToString(text);
  }
}

TEST(WorkloadFile, RefusesTheFirstFaultNamingItsLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "jobs.txt: no processes"},
      {"# nothing yet\n\n", "jobs.txt: no processes"},
      {"arrival burst\n", "jobs.txt: no processes"},
      {"0 8\n1\n", "jobs.txt:2: expected arrival and burst, found 1 field"},
      {"0 8 3 1\n", "jobs.txt:1: expected arrival and burst, found 4 fields"},
      {"0,,8\n", "jobs.txt:1: burst is missing"},
      {"0 8,\n", "jobs.txt:1: priority is missing"},
      // The first process decides whether every line gives a priority.
      {"0 8\n1 4 2\n", "jobs.txt:2: expected arrival and burst, found 3 fields"},
      {"0 8 2\n1 4\n", "jobs.txt:2: expected arrival, burst and priority, found 2 fields"},
      {"0 8 1000001\n", "jobs.txt:1: priority must be at most 1000000, found \"1000001\""},
      {"0 8 -1\n", "jobs.txt:1: priority must be at least 0, found \"-1\""},
      {"arrival,burst,priority\n0,8,\n", "jobs.txt:2: priority is missing"},
      {"arrival,burst,priority,Priority\n", "jobs.txt:1: the header names priority twice"},
      {"0 8\n1 4\n2 0\n", "jobs.txt:3: burst must be at least 1, found \"0\""},
      {"0 -1\n", "jobs.txt:1: burst must be at least 1, found \"-1\""},
      {"0 1000001\n", "jobs.txt:1: burst must be at most 1000000, found \"1000001\""},
      {"0 99999999999999999999\n",
       "jobs.txt:1: burst must be at most 1000000, found \"99999999999999999999\""},
      {"-1 5\n", "jobs.txt:1: arrival must be at least 0, found \"-1\""},
      {"0 1.5\n", "jobs.txt:1: burst is not a whole number: \"1.5\""},
      {"0 8\narrival burst\n", "jobs.txt:2: arrival is not a whole number: \"arrival\""},
      // What is shown of the input is escaped: a NUL, a terminal's commands.
      {std::string("0 8\0\n", 5), "jobs.txt:1: burst is not a whole number: \"8\\x00\""},
      {"\x1b[2J 1\n", "jobs.txt:1: arrival is not a whole number: \"\\x1b[2J\""},
      // A carriage return counts only before a line feed: lines that end in
      // CR alone are refused, even where a comment would hide them.
      {"0 8\r1 4\r2 9\r3 5\r", "jobs.txt:1: " + kCrOnlyMessage},
      {"# exercise 3\r0 8\r1 4\r", "jobs.txt:1: " + kCrOnlyMessage},
      {"\xEF\xBB\xBF\r0 8\n", "jobs.txt:1: " + kCrOnlyMessage},
      {"0 8\r\n# part two\r1 4\r\n", "jobs.txt:2: " + kCrOnlyMessage},
      {"0 8\r\r\n", "jobs.txt:1: " + kCrOnlyMessage},
      {"arrival,time\n",
       "jobs.txt:1: the header names no burst column: expected one named \"burst\" or \"burst "
       "time\""},
      {"Process,Arrival Time\n",
       "jobs.txt:1: the header names no burst column: expected one named \"burst\" or \"burst "
       "time\""},
      {"burst\n",
       "jobs.txt:1: the header names no arrival column: expected one named "
       "\"arrival\" or \"arrival time\""},
      {"arrival,burst,Arrival\n", "jobs.txt:1: the header names arrival twice"},
      {"Arrival Time,burst,arrival\n", "jobs.txt:1: the header names arrival twice"},
      // Without commas blanks separate the names: these are four columns.
      {"Arrival Time Burst Time\n0 5\n",
       "jobs.txt:2: expected 4 fields as the header names, found 2"},
      {"Process,Arrival Time,Burst Time\nP 1,0,5\n",
       "jobs.txt:2: expected 3 fields as the header names, found 4"},
      {"id,arrival,burst\n1,0\n", "jobs.txt:2: expected 3 fields as the header names, found 2"},
      {"0 8\n#" + std::string(5000, '-') + "\n", "jobs.txt:2: line longer than 4096 characters"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(readFile(text).error, message) << ::testing::PrintToString(text.substr(0, 60));
  }
}

TEST(WorkloadFile, HoldsToTheLimitsOfAWholeWorkload) {
  std::string most;
  for (int i = 0; i < workload_limits::kMaxProcesses; ++i) most += "0 1\n";
  EXPECT_EQ(readText(most).jobs.size(), 100000U);
  EXPECT_EQ(readText(most + "0 1\n").error, "jobs.txt:100001: more than 100000 processes");

  // 2147 bursts of a million ticks fit in an int; one more does not.
  std::string longest;
  for (int i = 0; i < 2147; ++i) longest += "0 1000000\n";
  EXPECT_EQ(readText(longest).error, "");
  EXPECT_EQ(readText(longest + "0 1000000\n").error,
            "jobs.txt:2148: the bursts add up to more than 2147483647 ticks");
  // Exactly 2147483647 ticks is the longest run; a tick more is refused.
  EXPECT_EQ(readText(longest + "5 483647\n").jobs.size(), 2148U);
  EXPECT_EQ(readText(longest + "5 483648\n").error,
            "jobs.txt:2148: the bursts add up to more than 2147483647 ticks");
}

// The longest line is counted without its line end, LF or CR LF alike, and
// without the byte order mark of a first line; a longer one is refused, never
// read cut, however long it is.
TEST(WorkloadFile, CountsALinesLengthWithoutItsEndOrByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  // Arrival 0 written with as many zeros as make the line `length` long.
  const auto line = [](std::size_t length) { return std::string(length - 4, '0') + " 753"; };
  for (const std::string& start : {std::string(), bom}) {
    for (const std::string end : {"\n", "\r\n"}) {
      const std::string how = ::testing::PrintToString(start + "..." + end);
      const Outcome longest = readFile(start + line(4096) + end + "1 4" + end);
      EXPECT_EQ(longest.error, "") << how;
      EXPECT_EQ(longest.jobs, (Workload{{0, 753}, {1, 4}})) << how;
      for (const std::size_t length : {4097U, 4098U, 4099U, 10000U}) {
        EXPECT_EQ(readFile(start + line(length) + end + "1 4" + end).error,
                  "jobs.txt:1: line longer than 4096 characters")
            << how << " " << length;
        EXPECT_EQ(readFile(start + "1 4" + end + line(length) + end).error,
                  "jobs.txt:2: line longer than 4096 characters")
            << how << " " << length;
      }
    }
  }
  // A carriage return past where a line can end is part of a line too long.
  EXPECT_EQ(readFile(line(5000) + "\r0 8\n").error, "jobs.txt:1: line longer than 4096 characters");
}

TEST(ProcessList, ReadsItemsAndBareBursts) {
  const std::vector<std::pair<std::string, Workload>> cases = {
      {"0:8,1:4,2:9,3:5", {{0, 8}, {1, 4}, {2, 9}, {3, 5}}},
      {" 3 , 1 : 2 ", {{0, 3}, {1, 2}}},
      {"5", {{0, 5}}},
      {"0:10:3, 0:1:1 ,2: 2 :0", {{0, 10, 3}, {0, 1, 1}, {2, 2, 0}}},
  };
  for (const auto& [list, jobs] : cases) {
    EXPECT_EQ(readProcessList(list, "--processes"), jobs) << list;
  }
}

TEST(ProcessList, RefusesTheFirstFaultNamingItsItem) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "--processes: no processes"},
      {" ", "--processes: no processes"},
      {"1,,2", "--processes item 2: empty item"},
      {"1,", "--processes item 2: empty item"},
      {"4,1:0", "--processes item 2 (\"1:0\"): burst must be at least 1, found \"0\""},
      {":5", "--processes item 1 (\":5\"): arrival is missing"},
      {"1:", "--processes item 1 (\"1:\"): burst is missing"},
      {"a", "--processes item 1 (\"a\"): burst is not a whole number: \"a\""},
      {"1:2:3:4", "--processes item 1 (\"1:2:3:4\"): priority is not a whole number: \"3:4\""},
      {"1:2:", "--processes item 1 (\"1:2:\"): priority is missing"},
      {"1:2:1000001",
       "--processes item 1 (\"1:2:1000001\"): priority must be at most 1000000, found "
       "\"1000001\""},
      // Every item gives a priority, or none does.
      {"0:3,1:2:3",
       "--processes item 2 (\"1:2:3\"): a priority, where the first process has none: every "
       "process has one, or none has"},
      {"0:3:1,4",
       "--processes item 2 (\"4\"): no priority, where the first process has one: every "
       "process has one, or none has"},
      {"0:8,\x1b[31m",
       "--processes item 2 (\"\\x1b[31m\"): burst is not a whole number: "
       "\"\\x1b[31m\""},
      // Past 40 characters what is shown is cut.
      {"1:" + std::string(50, '7'), "--processes item 1 (\"1:" + std::string(38, '7') +
                                        "\"...): burst must be at most 1000000, found \"" +
                                        std::string(40, '7') + "\"..."},
  };
  for (const auto& [list, message] : cases) {
    try {
      readProcessList(list, "--processes");
      ADD_FAILURE() << list << ": no error";
    } catch (const WorkloadError& e) {
      EXPECT_EQ(e.what(), message) << list;
    }
  }
}

}  // namespace
