#pragma once

#include <cstddef>
#include <vector>

#include "trace_format.h"

// Characters of the widest int, "-2147483648".
inline constexpr std::size_t kWidestNumber = 11;
// Widest " <id> |" a tick lists.
inline constexpr std::size_t kWidestEntry =
    trace::kReadyEntryBeforeLength + kWidestNumber + trace::kReadyEntryAfterLength;

// One id's ready-queue text, " <id> |", padded to a fixed size so that it is
// copied in one move; the last byte holds the text's length. A tick is written
// by copying these instead of formatting numbers: only for speed.
struct IdText {
  static constexpr std::size_t kSize = 16;
  static_assert(kWidestEntry < kSize, "the length byte must fit after the widest text");
  char bytes[kSize];

  explicit IdText(int id);
  std::size_t size() const { return static_cast<std::size_t>(bytes[kSize - 1]); }
};

// The texts of every id from 0 up to the largest in the list headed by
// `queue`, made once a run. Ids outside that range (none in the program's own
// runs) are formatted when written.
class IdTexts {
 public:
  // `count`: the records in the list.
  explicit IdTexts(std::size_t count);

  // Writes " <id> |" at `out`, returns its end. Writes up to IdText::kSize bytes.
  char* putEntry(char* out, int id) const;

  // The length of " <id> |".
  std::size_t entrySize(int id) const { return find(id).size(); }

  // Writes the id's number alone at `out`, returns its end. Writes up to
  // IdText::kSize bytes.
  char* putNumber(char* out, int id) const;

 private:
  // Inline, as the loops look an id up for every entry they write or skip:
  // only for speed.
  const IdText& find(int id) const {
    const auto index = static_cast<std::size_t>(id);
    return index < texts_.size() ? texts_[index] : formatted(id);
  }
  // The text of an id outside the table, made when asked for.
  const IdText& formatted(int id) const;

  std::vector<IdText> texts_;
  mutable IdText spare_{0};
};
