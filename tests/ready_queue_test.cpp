// The ready queues read many bytes at a time: every entry found wherever the
// 64-byte blocks fall, the same refusals as an entry-by-entry reading, and the
// policy judged from the processes' standings as it would be entry by entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "least_tree.h"
#include "made_up_trace.h"
#include "queue_text.h"
#include "ready_queue_scanner.h"
#include "trace_reader.h"
#include "write_run.h"

namespace {

using report::InputError;
using report::ReadyQueueScanner;

const std::string kPrefix = trace::kReadyQueue;

// " <id> |" for each id.
std::string entriesOf(const std::vector<std::uint32_t>& ids) {
  std::string out;
  for (const std::uint32_t id : ids) out += " " + std::to_string(id) + " |";
  return out;
}

// The ids less one: what the scanner tells of each entry.
std::vector<std::uint32_t> indicesOf(std::vector<std::uint32_t> ids) {
  for (std::uint32_t& id : ids) --id;
  return ids;
}

// What the scanner tells of the last queue's processes, as a vector.
std::vector<std::uint32_t> listedBy(ReadyQueueScanner& scanner, const std::string& text) {
  const ReadyQueueScanner::Listed listed = scanner.processes(text, kPrefix.size());
  return {listed.begin(), listed.end()};
}

// `text` in a buffer of its own exact size, so that the sanitizer build
// catches a read past its end.
struct Alone {
  explicit Alone(const std::string& text)
      : bytes(std::make_unique<char[]>(text.size())), size(text.size()) {
    std::copy(text.begin(), text.end(), bytes.get());
  }
  std::string_view view() const { return {bytes.get(), size}; }
  std::unique_ptr<char[]> bytes;
  std::size_t size;
};

// Scans `text` from a buffer of its own exact size.
ReadyQueueScanner::Scan scanAlone(ReadyQueueScanner& scanner, const std::string& text,
                                  std::int64_t tick, bool record) {
  return scanner.scan(Alone(text).view(), kPrefix.size(), tick, record);
}

// Distinct ids from `pool` whose entries fill exactly `length` bytes, taking
// 2-digit ids (5 bytes) and 3-digit ones (6 bytes).
std::vector<std::uint32_t> idsFilling(std::size_t length) {
  for (std::size_t threes = 0; 6 * threes <= length; ++threes) {
    if ((length - 6 * threes) % 5 != 0) continue;
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < threes; ++i) ids.push_back(100 + i);
    for (std::uint32_t i = 0; i < (length - 6 * threes) / 5; ++i) ids.push_back(10 + i);
    return ids;
  }
  return {};
}

// Entries of every width, 1 to 6 digits (the widest read digit by digit), in
// any order, so that they straddle the 16- and 64-byte blocks at every
// offset; and lines ending just before, at and just after a block's end.
TEST(ReadyQueueScanner, ReadsEveryEntryWhereverTheBlocksFall) {
  constexpr std::uint32_t kProcesses = 100005;
  ReadyQueueScanner scanner(kProcesses);
  std::vector<std::vector<std::uint32_t>> lines = {{}, {1}, {kProcesses}, {100000, 7, 99999}};
  for (const std::size_t length : {20u, 50u, 51u, 63u, 64u, 65u, 127u, 128u, 129u, 192u, 193u}) {
    lines.push_back(idsFilling(length));
  }
  std::mt19937 random(7);
  const std::uint32_t widths[] = {9, 99, 999, 9999, 99999, kProcesses};
  for (int i = 0; i < 300; ++i) {
    std::vector<std::uint32_t> ids;
    for (std::size_t count = 1 + random() % 60; ids.size() < count;) {
      const auto id =
          static_cast<std::uint32_t>(1 + random() % widths[random() % std::size(widths)]);
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    lines.push_back(ids);
  }
  std::int64_t tick = 0;
  for (const std::vector<std::uint32_t>& ids : lines) {
    const std::string text = kPrefix + entriesOf(ids);
    SCOPED_TRACE(text.substr(0, 100));
    for (const bool record : {true, false}) {
      const ReadyQueueScanner::Scan scan = scanAlone(scanner, text, ++tick, record);
      EXPECT_EQ(scan.stop, ReadyQueueScanner::Stop::kEnd) << "at " << scan.at;
      EXPECT_EQ(scanner.size(), ids.size());
      EXPECT_EQ(listedBy(scanner, text), indicesOf(ids));
    }
  }
}

// Every process of a large run in one queue: the entries that miss their
// first slot or two are found too. Named again at the same tick, or after it
// is barred, a process stops the scan at its entry.
TEST(ReadyQueueScanner, FindsEveryProcessOnceATick) {
  constexpr std::uint32_t kProcesses = 100005;
  ReadyQueueScanner scanner(kProcesses);
  std::vector<std::uint32_t> ids(kProcesses);
  for (std::uint32_t i = 0; i < kProcesses; ++i) ids[i] = i + 1;
  std::shuffle(ids.begin(), ids.end(), std::mt19937(3));
  const std::string all = kPrefix + entriesOf(ids);
  ASSERT_EQ(scanAlone(scanner, all, 1, false).stop, ReadyQueueScanner::Stop::kEnd);
  EXPECT_EQ(scanner.size(), kProcesses);

  const std::string twice = kPrefix + entriesOf({ids[5], ids[1], ids[9], ids[5]});
  const ReadyQueueScanner::Scan again = scanAlone(scanner, twice, 2, true);
  EXPECT_EQ(again.stop, ReadyQueueScanner::Stop::kBarred);
  EXPECT_EQ(again.at, kPrefix.size() + entriesOf({ids[5], ids[1], ids[9]}).size());
  EXPECT_EQ(again.index, ids[5] - 1);
  EXPECT_EQ(listedBy(scanner, twice), indicesOf({ids[5], ids[1], ids[9]}));

  scanner.bar(ids[2] - 1, ReadyQueueScanner::kNever);
  for (const std::int64_t tick : {3, 4}) {
    const ReadyQueueScanner::Scan barred = scanAlone(scanner, all, tick, false);
    EXPECT_EQ(barred.stop, ReadyQueueScanner::Stop::kBarred);
    EXPECT_EQ(barred.at, kPrefix.size() + entriesOf({ids[0], ids[1]}).size());
    EXPECT_EQ(barred.index, ids[2] - 1);
  }
}

// What an entry-by-entry reading refuses in a tick's ready queue, given the
// processes listed, the one running and those finished: the message, or
// nothing when each entry is fine.
std::string plainRefusal(std::string_view line, std::uint32_t processes, int running,
                         const std::vector<bool>& finished) {
  std::vector<bool> named(processes + 1);
  for (std::size_t at = kPrefix.size(); at < line.size();) {
    const std::string_view rest = line.substr(at);
    std::size_t end = 1;
    while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
    const std::string_view digits = rest.substr(1, end - 1);
    if (rest[0] != ' ' || digits.empty() || digits[0] == '0' || rest.substr(end, 2) != " |") {
      return "expected \" <id> |\" in the ready queue, found " + report::quoted(rest);
    }
    const std::uint64_t id = digits.size() > 10 ? 0 : std::stoull(std::string(digits));
    const std::string process = "the ready queue lists process ";
    if (id < 1 || id > processes) {
      const std::string shown =
          digits.size() <= 20 ? std::string(digits) : std::string(digits.substr(0, 20)) + "...";
      return process + shown + ", which is not listed";
    }
    const std::string which = process + std::to_string(id) + ", which ";
    if (static_cast<int>(id) == running) return which + "is running";
    if (finished[id]) return which + "has finished";
    if (named[id]) return process + std::to_string(id) + " twice";
    named[id] = true;
    at += end + 2;
  }
  return "";
}

// One byte of a long ready queue changed, left out or added, at every offset:
// the trace is refused on that line, for the reason an entry-by-entry reading
// gives.
TEST(ReadyQueueScanner, RefusesAsAnEntryByEntryReadingWouldAtEveryOffset) {
  // 80 processes, all arrived at once, so that early queues hold them all:
  // entries of 1 and 2 digits over some 400 bytes.
  std::vector<Values> records;
  std::mt19937 random(11);
  for (int id = 1; id <= 80; ++id) records.emplace_back(0, 1 + random() % 6, id);
  const std::string text = traceOf(records, {trace::kHeadingSrtf});
  // The ready queue of tick 4: its line, its number, who runs and who finished.
  std::size_t start = 0;
  std::int64_t number = 1;
  int running = 0;
  std::vector<int> ran(81);
  for (int tick = 0; tick <= 4; ++tick) {
    const std::size_t runningAt = text.find("Running Process:", start);
    running = std::stoi(text.substr(runningAt + 16));
    ++ran[static_cast<std::size_t>(running)];
    start = text.find('\n', runningAt) + 1;
  }
  number += std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n');
  const std::string line = text.substr(start, text.find('\n', start) - start);
  ASSERT_EQ(line.rfind(kPrefix, 0), 0u);
  ASSERT_GT(line.size(), 350u);
  std::vector<bool> finished(81);
  for (const auto& [arrival, burst, id] : records) {
    finished[static_cast<std::size_t>(id)] = ran[static_cast<std::size_t>(id)] == burst;
  }
  finished[static_cast<std::size_t>(running)] = false;  // only after its tick

  // The trace read up to that line, once: the refusal comes before any line
  // after it.
  report::TraceReader head;
  head.feed(text.substr(0, start));
  int refused = 0;
  for (std::size_t at = kPrefix.size(); at <= line.size(); ++at) {
    std::vector<std::string> changed;
    for (const char c : {'x', ' ', '|', '0', '\0'}) {
      if (at < line.size()) changed.push_back(line.substr(0, at) + c + line.substr(at + 1));
      changed.push_back(line.substr(0, at) + c + line.substr(at));
    }
    if (at < line.size()) changed.push_back(line.substr(0, at) + line.substr(at + 1));
    for (const std::string& edited : changed) {
      const std::string expected = plainRefusal(edited, 80, running, finished);
      if (expected.empty()) continue;
      ++refused;
      try {
        report::TraceReader reader = head;
        reader.feed(edited + "\n");
        reader.finish();
        ADD_FAILURE() << "accepted: " << edited;
      } catch (const InputError& e) {
        EXPECT_EQ(e.line(), number) << e.what();
        EXPECT_EQ(e.what(), expected) << "at " << at;
      }
    }
  }
  EXPECT_GT(refused, 2000);
}

// The tick, running process and least-ranked other of the first tick that
// breaks shortest remaining time first, ranking every process at each tick:
// by its arrival or the tick, whichever is later, then its work left; ties
// go to the lower id. Ticks of -1 when none does.
struct ExpectedBreach {
  int tick = -1;
  int runner = 0;
  int rival = 0;
};
ExpectedBreach firstBreach(const std::vector<std::pair<int, int>>& listing,
                           const std::vector<int>& ticks) {
  std::vector<int> left;
  for (const auto& [arrival, burst] : listing) left.push_back(burst);
  const auto rank = [&](std::size_t i, int tick) {
    return std::pair(std::max(listing[i].first, tick), left[i]);
  };
  for (std::size_t tick = 0; tick < ticks.size(); ++tick) {
    const auto runner = static_cast<std::size_t>(ticks[tick] - 1);
    const int now = static_cast<int>(tick);
    std::size_t best = runner;
    for (std::size_t i = 0; i < listing.size(); ++i) {
      if (i != runner && left[i] > 0 && (best == runner || rank(i, now) < rank(best, now)))
        best = i;
    }
    if (best != runner && rank(best, now) < rank(runner, now)) {
      return {now, ticks[tick], static_cast<int>(best) + 1};
    }
    --left[runner];
  }
  return {};
}

// Random schedules of random workloads, with every queue right: a trace is
// refused at the first tick that breaks SRTF, on its running line, naming
// the process that should have run, as ranking every entry would; else read
// whole.
TEST(ReadyQueueScanner, JudgesThePolicyAsRankingEveryEntryWould) {
  std::mt19937 random(5);
  int breached = 0;
  for (int run = 0; run < 400; ++run) {
    std::vector<std::pair<int, int>> listing(1 + random() % 7);
    int total = 0;
    for (auto& [arrival, burst] : listing) {
      arrival = static_cast<int>(random() % 6);
      burst = 1 + static_cast<int>(random() % 4);
      total += burst;
    }
    // Mostly the process SRTF would run, now and then another with work left.
    std::vector<int> left;
    for (const auto& [arrival, burst] : listing) left.push_back(burst);
    std::vector<int> ticks;
    for (int tick = 0; tick < total; ++tick) {
      std::vector<int> candidates;
      for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] > 0) candidates.push_back(static_cast<int>(i) + 1);
      }
      const auto rank = [&](int id) {
        const auto& [arrival, burst] = listing[static_cast<std::size_t>(id - 1)];
        return std::pair(std::max(arrival, tick), left[static_cast<std::size_t>(id - 1)]);
      };
      int chosen = *std::min_element(candidates.begin(), candidates.end(),
                                     [&](int a, int b) { return rank(a) < rank(b); });
      if (random() % 8 == 0) chosen = candidates[random() % candidates.size()];
      ticks.push_back(chosen);
      --left[static_cast<std::size_t>(chosen - 1)];
    }
    const std::string text = madeUp(trace::kHeadingSrtf, listing, ticks);
    const ExpectedBreach expected = firstBreach(listing, ticks);
    SCOPED_TRACE(text);
    try {
      report::TraceReader reader;
      reader.feed(text);
      reader.finish();
      EXPECT_EQ(expected.tick, -1) << "accepted";
    } catch (const InputError& e) {
      ++breached;
      ASSERT_NE(expected.tick, -1) << e.what();
      EXPECT_EQ(e.line(), lineOfTick(text, expected.tick)) << e.what();
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("tick " + std::to_string(expected.tick) + " runs P" +
                                  std::to_string(expected.runner) + " (",
                              0),
                0u)
          << message;
      const std::string rival = " P" + std::to_string(expected.rival);
      EXPECT_TRUE(message.find(rival + " ") != std::string::npos ||
                  message.find(rival + ",") != std::string::npos)
          << message;
    }
  }
  EXPECT_GT(breached, 50);
}

// Two queues compared many bytes at a time part where a byte-by-byte
// comparison would, wherever that falls against the 16-, 64- and 256-byte
// stretches, and read nothing past either's end.
TEST(QueueText, TwoQueuesPartWhereTheFirstByteDiffers) {
  for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 255u, 256u, 257u, 600u}) {
    const std::string same = entriesOf(idsFilling(700)).substr(0, size);
    for (std::size_t at = 0; at <= size; ++at) {
      std::string b = same;
      if (at < size) b[at] = '#';
      const Alone x(same);
      const Alone y(b);
      EXPECT_EQ(report::sharedLength(x.view(), y.view()), at) << size;
      // One shorter than the other: they part where the shorter ends.
      const Alone shorter(same.substr(0, at));
      EXPECT_EQ(report::sharedLength(x.view(), shorter.view()), at) << size;
      EXPECT_EQ(report::sharedLength(shorter.view(), x.view()), at) << size;
    }
  }
}

// The least of every value but one, as a dispatch's rival is found with the
// running process set aside: against the plain minimum, for trees of every
// size up to 9 (most not a power of two, so leaves lie at two depths), as
// values change and some go (kNone), ties among them.
TEST(LeastTree, LeastBesidesOneIsTheLeastOfTheOthers) {
  std::mt19937 random(20270412);
  for (std::size_t count = 1; count <= 9; ++count) {
    std::vector<std::uint64_t> values(count);
    for (std::uint64_t& v : values) v = std::uniform_int_distribution<std::uint64_t>(0, 5)(random);
    report::LeastTree tree(count, [&values](std::size_t i) { return values[i]; });
    for (int change = 0; change < 20; ++change) {
      for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t others = report::LeastTree::kNone;
        for (std::size_t j = 0; j < count; ++j) {
          if (j != i) others = std::min(others, values[j]);
        }
        ASSERT_EQ(tree.leastBesides(i), others) << count << " values, besides " << i;
      }
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
      values[at] = change % 4 == 3 ? report::LeastTree::kNone
                                   : std::uniform_int_distribution<std::uint64_t>(0, 5)(random);
      tree.set(at, values[at]);
    }
  }
}

// An entry is found only where it starts after a bar or at the start, within
// the places looked at: never as the tail of a longer id, never past the
// queue's end, wherever the 16-byte steps fall.
TEST(QueueText, FindsAnEntryOnlyWhereOneStarts) {
  const std::vector<std::uint32_t> ids = {112, 12, 2, 7, 3456, 45, 1000, 10, 100, 99999, 9, 1};
  const std::string text = entriesOf(ids);
  const Alone listed(text);
  std::size_t start = 0;
  for (const std::uint32_t id : ids) {
    const std::string entry = entriesOf({id});
    SCOPED_TRACE(entry);
    EXPECT_EQ(report::findEntry(listed.view(), entry, 0, std::string_view::npos), start);
    EXPECT_EQ(report::findEntry(listed.view(), entry, start, start), start);
    EXPECT_EQ(report::findEntry(listed.view(), entry, start + 1, std::string_view::npos),
              std::string_view::npos);
    if (start > 0) {
      EXPECT_EQ(report::findEntry(listed.view(), entry, 0, start - 1), std::string_view::npos);
    }
    // Its tail stands at a place where no entry starts.
    EXPECT_EQ(report::findEntry(listed.view(), entry.substr(1), 0, std::string_view::npos),
              std::string_view::npos);
    start += entry.size();
  }
  for (const std::string absent : {" 11 |", " 999 |", " 0 |", " 99998 |"}) {
    EXPECT_EQ(report::findEntry(listed.view(), absent, 0, std::string_view::npos),
              std::string_view::npos)
        << absent;
  }
  // The last entry found in a queue of each length, up to its last byte.
  for (std::size_t size = 4; size <= 70; ++size) {
    const std::string filled = entriesOf(idsFilling(size - 4)) + " 1 |";
    if (filled.size() != size) continue;
    const Alone alone(filled);
    EXPECT_EQ(report::findEntry(alone.view(), " 1 |", 0, std::string_view::npos), size - 4);
  }
}

}  // namespace
