/*
 * Builds, once a run, a table of preformatted " <id> |" entries indexed by id, which putEntry and
 * putNumber copy whole; an id past the table is formatted when asked for, into one spare slot.
 */
#include "id_texts.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "process_queue.h"

IdText::IdText(int id) : bytes{} {
  char* out = bytes;
  out = std::copy_n(trace::kReadyEntryBefore, trace::kReadyEntryBeforeLength, out);
  out = std::to_chars(out, out + kWidestNumber, id).ptr;
  out = std::copy_n(trace::kReadyEntryAfter, trace::kReadyEntryAfterLength, out);
  bytes[kSize - 1] = static_cast<char>(out - bytes);
}

IdTexts::IdTexts(std::size_t count) {
  // Starting at -1 makes an empty list, or one with only negative ids, give an empty table;
  // example: 3 records with largest id 1000 give min(1001, 70) = 70 entries.
  int largest = -1;
  for (const process* p = queue; p != nullptr; p = p->next) {
    largest = std::max(largest, p->id);
  }
  // A few stray large ids in a short list must not make a huge table.
  const std::size_t size =
      largest < 0 ? 0 : std::min(static_cast<std::size_t>(largest) + 1, 2 * count + 64);
  texts_.reserve(size);
  for (std::size_t id = 0; id < size; ++id) {
    texts_.emplace_back(static_cast<int>(id));
  }
}

char* IdTexts::putEntry(char* out, int id) const {
  const IdText& text = find(id);
  std::memcpy(out, text.bytes, IdText::kSize);
  return out + text.size();
}

char* IdTexts::putNumber(char* out, int id) const {
  const IdText& text = find(id);
  std::memcpy(out, text.bytes + trace::kReadyEntryBeforeLength,
              IdText::kSize - trace::kReadyEntryBeforeLength);
  return out + text.size() - trace::kReadyEntryBeforeLength - trace::kReadyEntryAfterLength;
}

const IdText& IdTexts::formatted(int id) const {
  // spare_ is shared, so the returned text holds only until the next id outside the table is
  // looked up.
  spare_ = IdText(id);
  return spare_;
}
