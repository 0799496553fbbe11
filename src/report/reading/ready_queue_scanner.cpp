#include "ready_queue_scanner.h"

#include <array>
#include <charconv>
#include <cstring>

#include "trace_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace report {

namespace {

constexpr std::size_t kWidestId = 10;  // digits of the largest 32-bit id
constexpr char kSpace = trace::kReadyEntryBefore[0];
constexpr char kBar = trace::kReadyEntryAfter[1];
// The scanner takes an entry to be a space, the id, a space and a bar.
static_assert(trace::kReadyEntryBeforeLength == 1 && trace::kReadyEntryAfterLength == 2 &&
              trace::kReadyEntryAfter[0] == kSpace);

// The key of an empty slot: eight bars. A key read from a queue has one bar
// at most (see keyOf()), so none is this one.
constexpr std::uint64_t kEmpty = 0x7c7c7c7c7c7c7c7cu;
static_assert(kBar == 0x7c);

// Bit i set when bytes[i] is a bar, for the 64 bytes from `bytes`.
std::uint64_t barsOf(const char* bytes) {
#if defined(__SSE2__)
  const __m128i bar = _mm_set1_epi8(kBar);
  std::uint64_t bars = 0;
  for (std::size_t i = 0; i < 64; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, bar)));
    bars |= std::uint64_t{found} << i;
  }
  return bars;
#else
  std::uint64_t bars = 0;
  for (std::size_t i = 0; i < 64; ++i) bars |= std::uint64_t{bytes[i] == kBar} << i;
  return bars;
#endif
}

// Odd numbers from the splitmix64 sequence, to try as the table's multiplier.
std::uint64_t nextMultiplier(std::uint64_t& state) {
  std::uint64_t z = state += 0x9e3779b97f4a7c15u;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return (z ^ (z >> 31)) | 1;
}

}  // namespace

ReadyQueueScanner::ReadyQueueScanner(std::size_t processes) {
  // Each process's key, while it has one.
  std::vector<std::uint64_t> keys;
  for (std::size_t id = 1; id <= processes; ++id) {
    char entry[kKeyBytes + kWidestId] = {kSpace};
    char* const end = std::to_chars(entry + 1, entry + sizeof entry - 1, id).ptr;
    *end = kSpace;
    const std::string_view text(entry, static_cast<std::size_t>(end + 1 - entry));
    if (text.size() >= kKeyBytes) break;  // this id and the ones after it have none
    keys.push_back(keyOf(text));
  }
  slotOf_.resize(keys.size());
  namedAtUnkeyed_.assign(processes - keys.size(), -1);
  // At most a quarter of the slots are taken, so that most entries are found
  // at the first slot they try. Of a few multipliers, the one that leaves the
  // fewest keys away from their first slot.
  int bits = 4;
  while ((std::size_t{1} << bits) < 4 * keys.size()) ++bits;
  shift_ = 64 - bits;
  tableSlots_ = std::size_t{1} << bits;
  std::uint64_t state = 0;
  multiplier_ = nextMultiplier(state);
  for (std::size_t tries = 1, fewest = displaced(multiplier_, keys); tries < 16 && fewest > 0;
       ++tries) {
    const std::uint64_t multiplier = nextMultiplier(state);
    const std::size_t count = displaced(multiplier, keys);
    if (count < fewest) {
      fewest = count;
      multiplier_ = multiplier;
    }
  }
  place(keys);
}

// How many of `keys` would not be at their home, the table filled in order
// with `multiplier`.
std::size_t ReadyQueueScanner::displaced(std::uint64_t multiplier,
                                         const std::vector<std::uint64_t>& keys) const {
  std::vector<std::uint8_t> taken(tableSlots_);
  std::size_t count = 0;
  for (const std::uint64_t key : keys) {
    std::size_t at = key * multiplier >> shift_;
    count += taken[at];
    while (taken[at] != 0) at = (at + 1) & (tableSlots_ - 1);
    taken[at] = 1;
  }
  return count;
}

// Fills the table with `keys`, each at the first free slot from its home.
void ReadyQueueScanner::place(const std::vector<std::uint64_t>& keys) {
  slots_.assign(tableSlots_ + 1, {kEmpty, -1});
  processOf_.assign(slots_.size(), 0);
  for (std::size_t index = 0; index < keys.size(); ++index) {
    std::size_t at = home(keys[index]);
    while (slots_[at].key != kEmpty) at = (at + 1) & (tableSlots_ - 1);
    slots_[at].key = keys[index];
    slotOf_[index] = static_cast<std::uint32_t>(at);
    processOf_[at] = static_cast<std::uint32_t>(index);
  }
}

// The last `length` bytes before `end`, 1 to 8 of them, as the high bytes of
// an integer, zeros below them. More than 8: the last (length mod 256) bytes
// when that is 1 to 8, else none; bytes of the entry alone, none of them a
// bar, so that no key read from a queue has a bar anywhere but in its lowest
// byte. One load and one mask, whatever the length (only for speed).
std::uint64_t ReadyQueueScanner::keyOf(const char* end, std::size_t length) {
  static constexpr auto kMasks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (std::size_t n = 1; n <= kKeyBytes; ++n) masks[n] = ~std::uint64_t{0} << (64 - 8 * n);
    return masks;
  }();
  std::uint64_t bytes = 0;
  std::memcpy(&bytes, end - kKeyBytes, kKeyBytes);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  bytes = __builtin_bswap64(bytes);
#endif
  return bytes & kMasks[static_cast<std::uint8_t>(length)];
}

// The key of `entry`, " <id> " (at most 7 bytes), after a bar.
std::uint64_t ReadyQueueScanner::keyOf(std::string_view entry) {
  char bytes[kKeyBytes] = {};
  bytes[kKeyBytes - entry.size() - 1] = kBar;
  std::memcpy(bytes + kKeyBytes - entry.size(), entry.data(), entry.size());
  return keyOf(bytes + kKeyBytes, entry.size() + 1);
}

ReadyQueueScanner::Scan ReadyQueueScanner::scan(std::string_view text, std::size_t from,
                                                std::int64_t tick, bool record) {
  recorded_ = record;
  if (!record) return scanEntries<false>(text, from, tick);
  // The shortest entry, " 1 |", takes 4 bytes.
  const std::size_t most = (text.size() - from) / 4;
  if (processes_.size() < most) processes_.resize(most);
  return scanEntries<true>(text, from, tick);
}

template <bool kRecord>
ReadyQueueScanner::Scan ReadyQueueScanner::scanEntries(std::string_view text, std::size_t from,
                                                       std::int64_t tick) {
  // Copies in locals, which the stores below cannot change (only for speed).
  const char* const data = text.data();
  const char* const end = data + text.size();
  Slot* const slots = slots_.data();
  const std::uint64_t multiplier = multiplier_;
  const int shift = shift_;
  std::uint32_t* const recorded = processes_.data();
  std::size_t count = 0;

  const char* before = data + from - 1;  // the byte before the entry being read
  for (const char* block = data + from; block < end; block += 64) {
    std::uint64_t bars = end - block >= 64 ? barsOf(block) : lastBars(block, data, end);
    while (bars != 0) {
      // Most entries: found at the first slot they try, else the next, and
      // not barred. The loop calls no function, so that what it needs stays
      // in registers (only for speed).
      const char* barAt = nullptr;
      for (; bars != 0; bars &= bars - 1) {
        barAt = block + __builtin_ctzll(bars);
        const std::uint64_t key = keyOf(barAt, static_cast<std::size_t>(barAt - before));
        std::size_t at = key * multiplier >> shift;
        if (slots[at].key != key && slots[++at].key != key) break;
        if (slots[at].namedAt >= tick) break;
        slots[at].namedAt = tick;
        if (kRecord) recorded[count] = processOf_[at];
        ++count;
        before = barAt;
      }
      if (bars == 0) break;
      // The others, one at a time: the first of a queue, those further from
      // their first slot or too long for a key, and the refused.
      const auto entry = static_cast<std::size_t>(before + 1 - data);
      const std::optional<std::uint32_t> index =
          find(text, entry, static_cast<std::size_t>(barAt - before - 1));
      std::int64_t* const named = index ? namedAt(*index) : nullptr;
      if (named == nullptr || *named >= tick) {
        read_ = count;
        if (named == nullptr) return {Stop::kMalformed, entry, 0};
        return {Stop::kBarred, entry, *index};
      }
      *named = tick;
      if (kRecord) recorded[count] = *index;
      ++count;
      before = barAt;
      bars &= bars - 1;
    }
  }
  read_ = count;
  if (before + 1 != end) return {Stop::kMalformed, static_cast<std::size_t>(before + 1 - data), 0};
  return {};
}

// The bars of the bytes from `block` to `end`, fewer than 64: those of the
// text's last 64 bytes shifted, or of each byte in turn. No byte past `end`
// is read.
std::uint64_t ReadyQueueScanner::lastBars(const char* block, const char* data, const char* end) {
  const std::ptrdiff_t left = end - block;
  if (end - data >= 64) return barsOf(end - 64) >> (64 - left);
  std::uint64_t bars = 0;
  for (std::ptrdiff_t i = 0; i < left; ++i) bars |= std::uint64_t{block[i] == kBar} << i;
  return bars;
}

// The process of the entry of `length` bytes at `entry`, less one, the slow
// way: by its key in any slot, or digit by digit when it has none.
std::optional<std::uint32_t> ReadyQueueScanner::find(std::string_view text, std::size_t entry,
                                                     std::size_t length) const {
  if (length > 0 && length < kKeyBytes) {
    const std::uint64_t key = keyOf(text.substr(entry, length));
    for (std::size_t at = home(key); slots_[at].key != kEmpty; at = (at + 1) & (tableSlots_ - 1)) {
      if (slots_[at].key == key) return processOf_[at];
    }
    return std::nullopt;
  }
  const std::optional<std::string_view> digits = entryDigits(text, entry);
  if (!digits || digits->size() > kWidestId) return std::nullopt;
  std::uint64_t id = 0;
  for (const char c : *digits) id = id * 10 + static_cast<std::uint64_t>(c - '0');
  if (id > slotOf_.size() + namedAtUnkeyed_.size()) return std::nullopt;
  return static_cast<std::uint32_t>(id - 1);
}

ReadyQueueScanner::Listed ReadyQueueScanner::processes(std::string_view text, std::size_t from) {
  if (!recorded_) {
    // Read again, the plain way.
    if (processes_.size() < read_) processes_.resize(read_);
    std::size_t at = from;
    for (std::size_t i = 0; i < read_; ++i) {
      const std::optional<std::string_view> digits = entryDigits(text, at);
      std::uint32_t id = 0;
      std::from_chars(digits->data(), digits->data() + digits->size(), id);
      processes_[i] = id - 1;
      at += digits->size() + 3;
    }
    recorded_ = true;
  }
  return {processes_.data(), read_};
}

std::optional<std::string_view> entryDigits(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || text[at] != kSpace || text[at + 1] < '1' || text[at + 1] > '9') {
    return std::nullopt;
  }
  std::size_t end = at + 1;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (text.substr(end, 2) != trace::kReadyEntryAfter) return std::nullopt;
  return text.substr(at + 1, end - at - 1);
}

}  // namespace report
