#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace report {

// Reads the ready queues of a run's ticks, " <id> |" once for each waiting
// process: most of a trace's bytes. Each entry must name a listed process,
// and one that the tick's queue may name: not one it named already, nor one
// barred from it (the running one, or one that has finished).
//
// Only for speed, it does not read the entries byte by byte. It finds their
// bars 64 bytes at a time, then looks the text of each up in a table that
// holds, for each listed process, the text of its entry and the last tick
// whose queue may not name it: one lookup checks the entry's form, finds its
// process and whether it may stand there. An entry so costs about the same
// whatever its length, and none waits for the one before it.
class ReadyQueueScanner {
 public:
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

  // For the processes 1 .. `processes`, none of them barred yet.
  explicit ReadyQueueScanner(std::size_t processes = 0);

  // Bars process `index` + 1 from the queues of the ticks up to `tick`
  // (kNever: from every queue).
  void bar(std::uint32_t index, std::int64_t tick) { *namedAt(index) = tick; }

  enum class Stop {
    kEnd,        // every entry read
    kMalformed,  // not " <id> |", or a process not listed (see entryDigits())
    kBarred,     // a process the queue may not name (again)
  };
  struct Scan {
    Stop stop = Stop::kEnd;
    std::size_t at = 0;       // where the entry that stopped the scan starts
    std::uint32_t index = 0;  // with kBarred, the process it names, less one
  };

  // Reads the entries of tick `tick`'s queue `text` from `from` on, where at
  // least 8 bytes of `text` come before `from`, up to the first it refuses,
  // and bars each process read from the rest of the tick's queue. With
  // `record`, keeps what processes() tells.
  Scan scan(std::string_view text, std::size_t from, std::int64_t tick, bool record);

  // The processes a queue names, in order, each as its id less one.
  class Listed {
   public:
    Listed(const std::uint32_t* first, std::size_t size) : first_(first), size_(size) {}
    const std::uint32_t* begin() const { return first_; }
    const std::uint32_t* end() const { return first_ + size_; }
    std::size_t size() const { return size_; }
    std::uint32_t front() const { return *first_; }
    std::uint32_t operator[](std::size_t i) const { return first_[i]; }

   private:
    const std::uint32_t* first_;
    std::size_t size_;
  };

  // Tells that this tick's queue, of `entries` entries, was read another way
  // (see RunReader::readyLine()): processes() reads them from its text.
  void took(std::size_t entries) {
    read_ = entries;
    recorded_ = false;
  }

  // How many entries the last scan() read.
  std::size_t size() const { return read_; }
  // The processes they name: kept by that scan when it was to record them,
  // else read again from `text`, which must be the queue it read whole, from
  // the same `from`.
  Listed processes(std::string_view text, std::size_t from);

 private:
  // An entry is looked up by its key: its text up to its bar and the byte
  // before it, "| <id> ", as the high bytes of an integer. The byte before is
  // the bar of the entry before; the first entry, after none, is looked up
  // as if it were one. 8 bytes hold the ids up to 99999; longer ones are read
  // digit by digit.
  static constexpr std::size_t kKeyBytes = 8;
  static std::uint64_t keyOf(const char* end, std::size_t length);
  static std::uint64_t keyOf(std::string_view entry);

  std::size_t home(std::uint64_t key) const { return key * multiplier_ >> shift_; }
  std::size_t displaced(std::uint64_t multiplier, const std::vector<std::uint64_t>& keys) const;
  void place(const std::vector<std::uint64_t>& keys);
  template <bool kRecord>
  Scan scanEntries(std::string_view text, std::size_t from, std::int64_t tick);
  static std::uint64_t lastBars(const char* block, const char* data, const char* end);
  std::optional<std::uint32_t> find(std::string_view text, std::size_t entry,
                                    std::size_t length) const;
  std::int64_t* namedAt(std::uint32_t index) {
    return index < slotOf_.size() ? &slots_[slotOf_[index]].namedAt
                                  : &namedAtUnkeyed_[index - slotOf_.size()];
  }

  // Per slot, side by side so that an entry costs one memory access (only for
  // speed): the key, and the last tick whose queue may not name its process.
  struct Slot {
    std::uint64_t key;
    std::int64_t namedAt;
  };
  // An open-addressing table of the processes' keys, a quarter full at most,
  // then an empty slot: the one after a key's first is always there to try.
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> processOf_;      // per slot
  std::vector<std::uint32_t> slotOf_;         // per process with a key: the first ones
  std::vector<std::int64_t> namedAtUnkeyed_;  // per process without a key: the others
  std::size_t tableSlots_ = 0;                // a power of two
  std::uint64_t multiplier_ = 0;
  int shift_ = 0;  // 64 less the bits of a slot's number

  std::size_t read_ = 0;
  bool recorded_ = false;
  // What processes() tells, its first read_. It only grows, so that a tick
  // does not fill it anew (only for speed).
  std::vector<std::uint32_t> processes_;
};

// The digits of the entry " <id> |" at `at`, read byte by byte, or nothing
// when `text` does not go on with one there: a space, a number without a
// leading zero, then " |".
std::optional<std::string_view> entryDigits(std::string_view text, std::size_t at);

}  // namespace report
