/*
 * Keeps the ready queue's text in one buffer with free bytes on both sides, so that tick writes
 * the running line just before the entries and the tick's end just after them, and returns the
 * whole tick as one slice.
 */
#include "ready_text.h"

#include <algorithm>
#include <cstring>

#include "trace_format.h"

static_assert(trace::kRunningLength + kWidestNumber + 1 + trace::kReadyQueueLength <= 64,
              "a tick's first lines must fit in the room before the entries");

// Twice the widest queue makes compaction rare, plus IdText::kSize for the full entry putEntry
// copies at end_ and kTail for the tick's end.
ReadyText::ReadyText(std::size_t widest, const IdTexts& ids)
    : ids_(ids), bytes_(kLead + 2 * widest + IdText::kSize + kTail) {}

void ReadyText::compact() {
  std::memmove(bytes_.data() + kLead, bytes_.data() + begin_, size());
  end_ = kLead + size();
  begin_ = kLead;
}

void ReadyText::pushBack(int id) {
  if (end_ + IdText::kSize + kTail > bytes_.size()) compact();
  end_ = static_cast<std::size_t>(ids_.putEntry(bytes_.data() + end_, id) - bytes_.data());
}

void ReadyText::insert(std::size_t offset, int id) {
  char entry[IdText::kSize];
  // Formatted into a local buffer first, so its width is known before the entries are moved aside,
  // and putEntry's full IdText::kSize-byte copy does not land on the text.
  const std::size_t width = static_cast<std::size_t>(ids_.putEntry(entry, id) - entry);
  // The shorter side moves, if there is room for it. There is always room on
  // one side: with no room ahead, the text ends in the first half of the
  // buffer, which holds twice the widest queue.
  const bool roomAhead = begin_ >= kLead + width;
  const bool roomBehind = end_ + width + kTail <= bytes_.size();
  // Example: inserting at offset 4 of a 12-byte text moves the 4 bytes ahead of the offset back by
  // the entry's width, when the front has room for them.
  if (roomAhead && (offset <= size() - offset || !roomBehind)) {
    std::memmove(bytes_.data() + begin_ - width, bytes_.data() + begin_, offset);
    begin_ -= width;
  } else {
    char* const at = bytes_.data() + begin_ + offset;
    std::memmove(at + width, at, size() - offset);
    end_ += width;
  }
  std::memcpy(bytes_.data() + begin_ + offset, entry, width);
}

std::string_view ReadyText::tick(int running) {
  char lead[kLead + IdText::kSize];
  char* out = lead;
  out = std::copy_n(trace::kRunning, trace::kRunningLength, out);
  out = ids_.putNumber(out, running);
  *out++ = '\n';
  if (!empty()) out = std::copy_n(trace::kReadyQueue, trace::kReadyQueueLength, out);
  const auto leadSize = static_cast<std::size_t>(out - lead);
  // The kLead bytes before begin_ are kept free, so the lead fits right in front of the entries.
  char* const first = bytes_.data() + begin_ - leadSize;
  std::memcpy(first, lead, leadSize);
  std::memcpy(bytes_.data() + end_, trace::kTickEnd, trace::kTickEndLength);
  return {first, leadSize + size() + trace::kTickEndLength};
}
