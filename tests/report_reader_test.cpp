// Reading a run's trace back: what it gives, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "made_up_trace.h"
#include "metrics.h"
#include "trace_reader.h"
#include "write_run.h"

namespace {

using report::InputError;
using report::RunSummary;
using report::TraceReader;

RunSummary read(const std::string& text) {
  TraceReader reader;
  reader.feed(text);
  return reader.finish();
}

// Ticks that run each process, as (id, start, end) triples.
std::vector<std::tuple<int, std::int64_t, std::int64_t>> segmentsOf(const RunSummary& run) {
  std::vector<std::tuple<int, std::int64_t, std::int64_t>> out;
  for (const auto& s : run.segments) out.emplace_back(s.id, s.start, s.end);
  return out;
}

// The same text with Windows line endings.
std::string withCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

const std::vector<Values> kWorked = {{2, 3, 1}, {0, 4, 2}, {1, 1, 3}};

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The same text with old Macintosh line endings.
std::string crOnly(std::string text) {
  std::replace(text.begin(), text.end(), '\n', '\r');
  return text;
}

TEST(TraceReader, ReadsTheListingAndEveryTick) {
  const RunSummary run = read(traceOf(kWorked));
  EXPECT_EQ(run.policy, report::Policy::kSrtf);
  EXPECT_TRUE(run.complete());
  EXPECT_EQ(run.ticks, 8);
  ASSERT_EQ(run.processes.size(), 3u);
  EXPECT_EQ(run.processes[0].arrival, 2);
  EXPECT_EQ(run.processes[0].burst, 3);
  EXPECT_EQ(run.processes[1].firstRun, 0);
  EXPECT_EQ(run.processes[1].completion, 8);
  EXPECT_EQ(run.processes[2].completion, 2);
  using S = std::tuple<int, std::int64_t, std::int64_t>;
  EXPECT_EQ(segmentsOf(run), (std::vector<S>{{2, 0, 1}, {3, 1, 2}, {1, 2, 5}, {2, 5, 8}}));
}

// The policy is the one the opening names: the choice made at the menu, or
// the heading of a run started with options. A trace that starts at the
// listing names none.
TEST(TraceReader, PolicyComesFromTheOpening) {
  const std::vector<Values> records = {{0, 2, 1}, {0, 1, 2}};
  const std::string srtf = traceOf(records, promptLines(true));
  const std::string sjf = traceOf(records, promptLines(false));
  const std::string listing(trace::kListingHeaderLine);
  const std::vector<std::pair<std::string, report::Policy>> cases = {
      {srtf, report::Policy::kSrtf},
      {sjf, report::Policy::kSjf},
      {traceOf(records, {trace::kHeadingSjf}), report::Policy::kSjf},
      {traceOf(records, {trace::kHeadingSrtf}), report::Policy::kSrtf},
      // With or without the line break before the listing.
      {srtf.substr(srtf.find(listing)), report::Policy::kUnknown},
      {sjf.substr(sjf.find(listing) - 1), report::Policy::kUnknown},
  };
  for (const auto& [text, policy] : cases) {
    const RunSummary run = read(text);
    EXPECT_EQ(run.policy, policy) << text.substr(0, 40);
    EXPECT_TRUE(run.complete());
    EXPECT_EQ(segmentsOf(run), segmentsOf(read(sjf)));
  }
}

TEST(TraceReader, WhereThePiecesBreakChangesNothing) {
  const std::string text = traceOf({{0, 2, 1}, {0, 2, 2}, {0, 2, 3}, {1, 3, 4}});
  const RunSummary whole = read(text);
  for (std::size_t piece : {1u, 2u, 3u, 7u, 64u}) {
    TraceReader reader;
    for (std::size_t at = 0; at < text.size(); at += piece) reader.feed(text.substr(at, piece));
    const RunSummary run = reader.finish();
    EXPECT_EQ(segmentsOf(run), segmentsOf(whole)) << "pieces of " << piece;
    EXPECT_TRUE(run.complete());
  }
}

// CR LF line ends, and a byte order mark before the first line, as the
// workload and answers readers take them; also when the pieces split the
// mark or the line end.
TEST(TraceReader, WindowsLineEndsAndAByteOrderMarkReadLikeThePlainTrace) {
  const std::string text = traceOf(kWorked);
  const std::string mark(input_text::kByteOrderMark);
  const std::string listingOnly = text.substr(text.find(trace::kListingHeaderLine));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {withCrLf(text), text},
      {mark + text, text},
      {mark + withCrLf(text), text},
      {mark + listingOnly, listingOnly},
  };
  for (const auto& [variant, plain] : cases) {
    for (const std::size_t piece : {1u, 2u, 4096u}) {
      TraceReader reader;
      for (std::size_t at = 0; at < variant.size(); at += piece) {
        reader.feed(variant.substr(at, piece));
      }
      const RunSummary run = reader.finish();
      EXPECT_EQ(segmentsOf(run), segmentsOf(read(plain))) << variant.substr(0, 8);
      EXPECT_EQ(run.policy, read(plain).policy);
      EXPECT_TRUE(run.complete());
    }
  }
}

TEST(TraceReader, NoProcessesIsAnEmptyRun) {
  const RunSummary run = read(traceOf({}, promptLines(false)));
  EXPECT_TRUE(run.complete());
  EXPECT_TRUE(run.processes.empty());
  EXPECT_EQ(run.ticks, 0);
}

TEST(TraceReader, ATraceThatStopsEarlyKeepsWhatItSaw) {
  const std::string text = traceOf(kWorked);
  // Cut inside tick 3's running line: ticks 0 to 2 count, the partial line not.
  const std::size_t cut = text.find("Running Process:1", text.find("Running Process:1") + 1) + 10;
  const RunSummary run = read(text.substr(0, cut));
  EXPECT_FALSE(run.complete());
  EXPECT_EQ(run.ticks, 3);
  EXPECT_EQ(run.expectedTicks, 8);
  EXPECT_EQ(run.processes[2].completion, 2);
  EXPECT_EQ(run.processes[0].completion, -1);

  // Cut inside the listing: the processes listed so far, no tick.
  const RunSummary listing = read(text.substr(0, text.find("0 4 2") + 3));
  EXPECT_FALSE(listing.listingComplete);
  EXPECT_EQ(listing.processes.size(), 1u);
}

// A trace cut anywhere is still what the simulator wrote, as far as it goes:
// it reads as a run that stops early, or, cut before the listing, as one
// with no simulation; never as a broken line.
TEST(TraceReader, EveryCutOfARealTraceIsAcceptedAsFarAsItGoes) {
  const std::vector<std::string_view> prompts = promptLines(false);
  const std::vector<std::string> traces = {
      traceOf(kWorked),
      traceOf({{0, 2, 1}, {0, 1, 2}}, prompts),
      traceOf({{0, 2, 1}, {0, 1, 2}}, {trace::kHeadingSjf}),
      traceOf({{1, 1, 1}}, {trace::kHeadingSrtf}),
      joinLines(prompts) + "\n" + std::string(trace::kInvalidChoiceLine),
      joinLines(prompts) + "\n" + std::string(trace::kTooManyLine) + "\n",
  };
  for (const std::string& whole : traces) {
    for (const std::string& text : {whole, withCrLf(whole)}) {
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        try {
          read(text.substr(0, cut));
        } catch (const InputError& e) {
          EXPECT_EQ(e.line(), 0) << "cut at " << cut << ": " << e.what();
        }
      }
    }
  }
}

struct BadTrace {
  std::string name;
  std::string text;
  std::int64_t line;    // the line the message names; 0 for none
  std::string message;  // a part of the message
};

// Replaces the first `from` in `text`, after `after`.
std::string edited(std::string text, const std::string& from, const std::string& to,
                   const std::string& after = "") {
  const std::size_t at = text.find(from, text.find(after));
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(TraceReader, RefusesWhatTheSimulatorNeverWrites) {
  // Lines: 1-4 prompts and menu, 5 the SRTF prompt, 6 the listing header,
  // 7-11 the listing, 12 and 13 its end, ticks from line 14 (three lines each).
  const std::string good = traceOf(kWorked);
  const std::string prompts = joinLines(promptLines(false));
  const std::string sjfHeading = traceOf(kWorked, {trace::kHeadingSjf});
  const std::vector<BadTrace> cases = {
      {"empty", "", 0, "the input is empty"},
      {"exit", prompts, 0, "ended at the menu (EXIT)"},
      {"invalid", prompts + "\n" + std::string(trace::kInvalidChoiceLine), 0,
       "invalid menu choice"},
      {"too many", prompts + "\n" + std::string(trace::kTooManyLine) + "\n", 0, "too large"},
      {"too many, another limit",
       edited(prompts + "\n" + std::string(trace::kTooManyLine) + "\n", "100000", "5"), 6,
       "expected the listing"},
      {"more after too many", prompts + "\n" + std::string(trace::kTooManyLine) + "\n\n", 7,
       "expected the end of the trace after the refused count"},
      {"invalid choice, then more", prompts + "\n" + std::string(trace::kInvalidChoiceLine) + "\n",
       6, "expected the listing"},
      {"heading, then prompts", std::string(trace::kHeadingSjf) + "\n" + prompts, 2,
       "expected the listing"},
      {"heading changed", edited(sjfHeading, "SJF", "FCFS"), 1, "or the listing"},
      {"endless first line", std::string(std::size_t{1} << 17, 'x'), 1, "line is too long"},
      {"not a trace", "hello\n", 1, "expected \"Enter the no. of processes : 1.SJF\""},
      {"menu line changed", edited(good, " 2.SRTF\n", " 2.SRTF!\n"), 2, "expected \" 2.SRTF\""},
      {"menu lines left out", edited(good, " 2.SRTF\n 3.EXIT\n\n", ""), 2, "expected \" 2.SRTF\""},
      {"a line before the listing", edited(good, "process \nGiven", "process \nhello\nGiven"), 6,
       "expected the listing"},
      {"listing header changed", edited(good, "with their id", "with their ID"), 6,
       "expected the listing"},
      {"first line changed", edited(good, "1.SJF", "1.SJFxyz"), 1, "or the listing"},
      {"leading zero in the listing", edited(good, "0 4 2", "0 04 2"), 9,
       "expected a listed process"},
      {"minus zero in the listing", edited(good, "0 4 2", "-0 4 2"), 9,
       "expected a listed process"},
      {"leading zero in a running id", edited(good, "Running Process:2", "Running Process:02"), 14,
       "Running Process:<id>"},
      {"leading zero in the ready queue",
       edited(good, "Ready Queue:  3 | 1 |", "Ready Queue:  03 | 1 |"), 15, "\" <id> |\""},
      {"ids out of order", edited(good, "0 4 2", "0 4 3"), 9, "expected process 2"},
      {"id repeated", edited(good, "0 4 2", "0 4 1"), 9, "expected process 2"},
      {"id lower than the one before", edited(good, "1 1 3", "1 1 1"), 11, "expected process 3"},
      {"too many after the SRTF prompt",
       joinLines(promptLines(true)) + "\n" + std::string(trace::kTooManyLine) + "\n", 6,
       "expected the listing"},
      {"ready line past the limit, no line break",
       good.substr(0, good.find("Ready Queue:")) + "Ready Queue: " + repeated(" 1 |", 20000), 15,
       "line is too long: over 65575 bytes"},
      {"CR alone ends the lines", crOnly(good), 1, "carriage return alone"},
      {"CR alone after a byte order mark", std::string(input_text::kByteOrderMark) + crOnly(good),
       1, "carriage return alone"},
      {"a byte order mark alone", std::string(input_text::kByteOrderMark), 0, "the input is empty"},
      {"two byte order marks", repeated(std::string(input_text::kByteOrderMark), 2) + good, 1,
       "found \"\\xef\\xbb\\xbfEnter the no."},
      {"a byte order mark, then a fault",
       std::string(input_text::kByteOrderMark) +
           edited(good, "Ready Queue:  3 | 1 |", "Ready Queue:  3 |1 |"),
       15, "\" <id> |\""},
      {"negative arrival", edited(good, "0 4 2", "-1 4 2"), 9, "negative arrival"},
      {"zero burst", edited(good, "0 4 2", "0 0 2"), 9, "burst of 0"},
      {"beyond 32 bits", edited(good, "0 4 2", "4294967296 4 2"), 9, "32-bit"},
      {"listing gap", edited(good, "2 3 1\n\n", "2 3 1\nx\n"), 8, "empty line"},
      {"unlisted process", edited(good, "Running Process:2", "Running Process:4"), 14,
       "not listed"},
      {"huge id", edited(good, "Running Process:2", "Running Process:99999999999"), 14,
       "not listed"},
      {"finished process runs", edited(good, "Running Process:1", "Running Process:3", "Process:3"),
       20, "no work left"},
      {"no ready queue", edited(good, "Ready Queue:  3 | 1 |", ""), 15, "expected the ready queue"},
      {"ready queue missing one", edited(good, "Ready Queue:  3 | 1 |", "Ready Queue:  3 |"), 15,
       "lists 1 processes, but 2"},
      {"ready queue twice", edited(good, "Ready Queue:  3 | 1 |", "Ready Queue:  3 | 3 |"), 15,
       "process 3 twice"},
      {"ready queue lists the runner",
       edited(good, "Ready Queue:  3 | 1 |", "Ready Queue:  2 | 1 |"), 15, "which is running"},
      {"ready queue lists a finished one",
       edited(good, "Ready Queue:  2 |", "Ready Queue:  3 |", "Running Process:1"), 21,
       "which has finished"},
      {"ready queue malformed", edited(good, "Ready Queue:  3 | 1 |", "Ready Queue:  3 |1 |"), 15,
       "\" <id> |\""},
      {"ready queue ends in a number", edited(good, "Ready Queue:  3 | 1 |", "Ready Queue:  3 | 1"),
       15, "\" <id> |\""},
      {"ready queue id of many digits",
       edited(good, "Ready Queue:  3 | 1 |", "Ready Queue:  3 | 100000000000000000001 |"), 15,
       "lists process 10000000000000000000..., which is not listed"},
      {"ready queue where none belongs", good.substr(0, good.size() - 2) + "Ready Queue:  1 |\n\n",
       36, "expected an empty line"},
      {"running line changed", edited(good, "Running Process:2", "Running process:2"), 14,
       "Running Process:<id>"},
      {"more after the end", good + "Running Process:1\n", 38, "end of the trace"},
      {"cut inside a line that does not fit",
       good.substr(0, good.find("Running Process:3")) + "Runx", 17, "does not fit"},
  };
  for (const BadTrace& c : cases) {
    try {
      read(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), c.line) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
}

// A tick that breaks the run's policy is refused on its "Running Process"
// line; ties are not judged, and a trace that does not say its policy is not
// held to one.
TEST(TraceReader, RefusesATickThatBreaksThePolicy) {
  const std::vector<std::pair<int, int>> textbook = {{0, 8}, {1, 4}, {2, 9}, {3, 5}};
  const std::vector<int> fcfs = [] {
    std::vector<int> ticks;
    for (const auto& [id, burst] : {std::pair{1, 8}, {2, 4}, {3, 9}, {4, 5}}) {
      ticks.insert(ticks.end(), static_cast<std::size_t>(burst), id);
    }
    return ticks;
  }();
  struct Breach {
    const char* name;
    std::string text;
    int tick;
    const char* message;
  };
  const std::vector<Breach> cases = {
      {"first come, first served labelled SRTF", madeUp(trace::kHeadingSrtf, textbook, fcfs), 1,
       "tick 1 runs P1 (7 left) while P2 has arrived with 4 left"},
      {"SJF preempted", madeUp(trace::kHeadingSjf, textbook, {1, 2, 2, 2, 2}), 1,
       "tick 1 runs P2, but P1 has not finished (7 left)"},
      {"SJF starts a longer job",
       madeUp(trace::kHeadingSjf, {{0, 3}, {1, 5}, {1, 2}}, {1, 1, 1, 2, 2, 2, 2, 2, 3, 3}), 3,
       "tick 3 starts P2 (burst 5) while P3 has arrived with burst 2"},
      {"runs before arrival while another has arrived",
       madeUp(trace::kHeadingSrtf, {{2, 1}, {0, 1}}, {1, 2}), 0,
       "tick 0 runs P1 (1 left) before its arrival at 2 while P2 has arrived with 1 left"},
      {"runs the later of two that have not arrived",
       madeUp(trace::kHeadingSrtf, {{3, 1}, {2, 1}}, {1, 2}), 0,
       "while nothing has arrived and P2 arrives first, at 2"},
  };
  for (const Breach& c : cases) {
    try {
      read(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), lineOfTick(c.text, c.tick)) << c.name;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
  // Equal time left either way round; the same runs with no policy named.
  EXPECT_NO_THROW(read(madeUp(trace::kHeadingSrtf, {{0, 2}, {0, 2}}, {2, 2, 1, 1})));
  EXPECT_NO_THROW(read(madeUp(trace::kHeadingSrtf, {{0, 2}, {0, 2}}, {1, 1, 2, 2})));
  EXPECT_NO_THROW(read(madeUp("", textbook, fcfs)));
}

// Cut one tick short, or while a preempted process still waits: the figures
// count what was seen.
TEST(TraceReader, ACutTraceCountsWhatItSaw) {
  const std::string whole = traceOf(kWorked);
  const RunSummary short1 = read(whole.substr(0, whole.rfind("Running Process:")));
  EXPECT_EQ(short1.ticks, 7);
  EXPECT_FALSE(short1.complete());
  EXPECT_EQ(short1.processes[1].completion, -1);

  // P2 runs tick 0, P3 takes over, P1 follows: P2 never finishes here.
  std::size_t cut = 0;
  for (int tick = 0; tick < 4; ++tick) cut = whole.find("Running Process:", cut) + 1;
  const RunSummary preempted = read(whole.substr(0, cut - 1));
  const report::Figures figures = report::computeFigures(preempted);
  EXPECT_EQ(preempted.ticks, 3);
  EXPECT_EQ(figures.contextSwitches, 2);
  EXPECT_EQ(figures.preemptions, 1);
}

// Each line in a buffer of its own exact size, so that the sanitizer build
// catches a read of the byte after a line, whatever the line holds.
TEST(RunReader, ReadsNoByteBeyondALine) {
  const std::vector<std::string> lasts = {
      "Ready Queue:  2 | 3 |", "Ready Queue:  2 | 3", "Ready Queue:  2 | 3 ", "Ready Queue:  2 |3",
      "Ready Queue:  2 | ",    "Ready Queue:  2 |  ", "Ready Queue: ",        "Ready Queue:  |",
      "Ready Queue:  2",       "Ready Queue:  ",      "Ready Queue",          "Running Process:1",
  };
  for (const std::string& last : lasts) {
    report::RunReader reader(report::Policy::kSrtf);
    try {
      for (const std::string_view text : {std::string_view("0 1 1"),
                                          {},
                                          {"0 1 2"},
                                          {},
                                          {"0 1 3"},
                                          {},
                                          {},
                                          {"Running Process:1"},
                                          {last}}) {
        const auto copy = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), copy.get());
        reader.line(std::string_view(copy.get(), text.size()));
      }
    } catch (const report::LineError&) {
    }
  }
}

TEST(TraceReader, QuotesInputSafelyInMessages) {
  EXPECT_EQ(report::quoted("a\x1b[2J\"b\\"), "\"a\\x1b[2J\\\"b\\\\\"");
  EXPECT_EQ(report::quoted(std::string(50, 'x')), "\"" + std::string(40, 'x') + "\"...");
}

// Records past the bound go to the file and come back in order, read from
// any of them on, across the file's chunks and into those held in memory;
// the last stays in memory, where the reader lengthens it; a copy holds its
// own.
TEST(SpillList, GivesBackEveryRecordInOrderHoldingFewInMemory) {
  for (const std::size_t limit : {2u, 3u, 5000u}) {
    for (const int count : {0, 1, 3, 10000}) {
      SCOPED_TRACE(std::to_string(count) + " records, " + std::to_string(limit) + " in memory");
      report::SpillList<report::Segment> list("the test's records");
      list.holdAtMost(limit);
      for (int i = 0; i < count; ++i) {
        list.push_back({i % 7, i, i});
        list.back().end = i + 1;
        ASSERT_LE(list.held(), limit);
      }
      ASSERT_EQ(list.size(), static_cast<std::size_t>(count));
      const report::SpillList<report::Segment> copy = list;
      const std::vector<const report::SpillList<report::Segment>*> lists = {&list, &copy};
      for (const auto* records : lists) {
        for (const int from : {0, count / 2, count}) {
          report::SpillList<report::Segment>::Reader reader(*records,
                                                            static_cast<std::size_t>(from));
          for (int i = from; i < count; ++i) {
            const report::Segment* s = reader.next();
            ASSERT_NE(s, nullptr) << i;
            ASSERT_EQ(std::tuple(s->id, s->start, s->end), std::tuple(i % 7, i, i + 1)) << i;
          }
          EXPECT_EQ(reader.next(), nullptr);
        }
      }
    }
  }
}

}  // namespace
