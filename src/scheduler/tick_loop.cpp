#include "tick_loop.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "process_queue.h"
#include "stream_error.h"
#include "trace_format.h"

namespace {

// Characters of the widest int, "-2147483648".
constexpr std::size_t kWidestNumber = 11;
// Widest " <id> |" a tick lists.
constexpr std::size_t kWidestEntry =
    trace::kReadyEntryBeforeLength + kWidestNumber + trace::kReadyEntryAfterLength;

// One id's ready-queue text, " <id> |", padded to a fixed size so that it is
// copied in one move; the last byte holds the text's length. A tick is written
// by copying these instead of formatting numbers: only for speed.
struct IdText {
  static constexpr std::size_t kSize = 16;
  static_assert(kWidestEntry < kSize, "the length byte must fit after the widest text");
  char bytes[kSize];

  explicit IdText(int id) : bytes{} {
    char* out = bytes;
    out = std::copy_n(trace::kReadyEntryBefore, trace::kReadyEntryBeforeLength, out);
    out = std::to_chars(out, out + kWidestNumber, id).ptr;
    out = std::copy_n(trace::kReadyEntryAfter, trace::kReadyEntryAfterLength, out);
    bytes[kSize - 1] = static_cast<char>(out - bytes);
  }
  std::size_t size() const { return static_cast<std::size_t>(bytes[kSize - 1]); }
};

// The texts of every id from 0 up to the largest in the list, made once a run.
// Ids outside that range (none in the program's own runs) are formatted when
// written.
class IdTexts {
 public:
  explicit IdTexts(std::size_t count) {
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

  // Writes " <id> |" at `out`, returns its end. Writes up to IdText::kSize bytes.
  char* putEntry(char* out, int id) const {
    const IdText& text = find(id);
    std::memcpy(out, text.bytes, IdText::kSize);
    return out + text.size();
  }

  // Writes the id's number alone at `out`, returns its end. Writes up to
  // IdText::kSize bytes.
  char* putNumber(char* out, int id) const {
    const IdText& text = find(id);
    std::memcpy(out, text.bytes + trace::kReadyEntryBeforeLength,
                IdText::kSize - trace::kReadyEntryBeforeLength);
    return out + text.size() - trace::kReadyEntryBeforeLength - trace::kReadyEntryAfterLength;
  }

 private:
  const IdText& find(int id) const {
    const auto index = static_cast<std::size_t>(id);
    if (index < texts_.size()) {
      return texts_[index];
    }
    spare_ = IdText(id);
    return spare_;
  }

  std::vector<IdText> texts_;
  mutable IdText spare_{0};
};

char* putText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Moves the record's arrival to the next tick if it has arrived by `tick`, so
// that the following ordering ranks the arrived ones by remaining burst alone.
void age(process& p, int tick) {
  if (p.arrival <= tick) {
    ++p.arrival;
  }
}

// Records in the list, and those of them with work left.
struct ListCount {
  std::size_t records = 0;
  std::size_t unfinished = 0;
};

ListCount countList() {
  ListCount count;
  for (const process* p = queue; p != nullptr; p = p->next) {
    ++count.records;
    count.unfinished += p->burst != 0 ? 1 : 0;
  }
  return count;
}

// Room for the widest tick of a list of `count` records, plus the fixed-size
// copy of the last id's text.
std::size_t tickRoom(std::size_t count) {
  return trace::kRunningLength + kWidestNumber + 1 + trace::kReadyQueueLength +
         count * kWidestEntry + trace::kTickEndLength + IdText::kSize;
}

// Starts a tick's text at `out` with its running process; returns its end.
char* putRunning(char* out, const IdTexts& ids, int id) {
  out = putText(out, trace::kRunning);
  out = ids.putNumber(out, id);
  *out++ = '\n';
  return out;
}

// Writes a tick on which no process runs.
void writeIdleTick() {
  const std::string_view idle = trace::kIdle;
  const std::string_view end = trace::kTickEnd;
  requireWritten(std::fwrite(idle.data(), 1, idle.size(), stdout) == idle.size());
  requireWritten(std::fputc('\n', stdout) != EOF);
  requireWritten(std::fwrite(end.data(), 1, end.size(), stdout) == end.size());
}

// Ends the tick's text at `end` and writes all of it, from `text` on.
void writeTick(const char* text, char* end) {
  end = putText(end, trace::kTickEnd);
  const auto size = static_cast<std::size_t>(end - text);
  requireWritten(std::fwrite(text, 1, size, stdout) == size);
}

// The first record with work left; there must be one.
process* firstUnfinished() {
  process* p = queue;
  while (p->burst == 0) {
    p = p->next;
  }
  return p;
}

}  // namespace

void runTicks(int ticks, void (*order)()) {
  // One tick's text is built here and written in one call: a tick lists every
  // waiting process, and a formatted write per id would cost more than the
  // simulation itself.
  const ListCount count = countList();
  std::size_t unfinished = count.unfinished;  // ordering never changes it
  const IdTexts ids(count.records);
  std::vector<char> text(tickRoom(count.records));

  for (int tick = 0; tick < ticks && unfinished > 0; ++tick) {
    process* running = firstUnfinished();
    char* out = putRunning(text.data(), ids, running->id);
    // Ageing touches the running record and every record behind it, the ones
    // the ready queue lists; it is done while listing them, to walk them once
    // (only for speed). The finished records ahead of the running one keep
    // their arrival.
    age(*running, tick);
    if (running->next != nullptr) {
      out = putText(out, trace::kReadyQueue);
      for (process* p = running->next; p != nullptr; p = p->next) {
        out = ids.putEntry(out, p->id);
        age(*p, tick);
      }
    }
    writeTick(text.data(), out);

    if (--running->burst == 0) {
      --unfinished;
    }
    order();
  }
}

void readyRT(int ticks) { runTicks(ticks, sort); }

void readyJF(int ticks) { runTicks(ticks, sort); }

void readyJFWithArrivals(int ticks) {
  const ListCount count = countList();
  std::size_t unfinished = count.unfinished;
  const IdTexts ids(count.records);
  std::vector<char> text(tickRoom(count.records));

  int runningId = 0;
  bool keepsRunning = false;  // the last tick's process has work left
  for (int tick = 0; tick < ticks && unfinished > 0; ++tick) {
    // Finished records stand ahead of the others, as in `runTicks`.
    process* const first = firstUnfinished();
    process* running = first;
    if (keepsRunning) {
      // The ordering moves values between records: the id tells which one.
      while (running->burst == 0 || running->id != runningId) {
        running = running->next;
      }
    }
    runningId = running->id;

    char* out = putRunning(text.data(), ids, runningId);
    bool listed = false;
    for (process* p = first; p != nullptr; p = p->next) {
      if (p->burst == 0) {
        continue;
      }
      age(*p, tick);
      if (p == running) {
        continue;
      }
      if (!listed) {
        out = putText(out, trace::kReadyQueue);
        listed = true;
      }
      out = ids.putEntry(out, p->id);
    }
    writeTick(text.data(), out);

    keepsRunning = --running->burst != 0;
    if (!keepsRunning) {
      --unfinished;
    }
    sort();
  }
}

namespace {

// The order in which the textbook runs arrived processes: least time left,
// then earlier arrival, then lower id.
bool runsBefore(const process* a, const process* b) {
  if (a->burst != b->burst) return a->burst < b->burst;
  if (a->arrival != b->arrival) return a->arrival < b->arrival;
  return a->id < b->id;
}

void runTextbookTicks(int ticks, bool preemptive) {
  const ListCount count = countList();
  std::size_t unfinished = count.unfinished;
  const IdTexts ids(count.records);
  std::vector<char> text(tickRoom(count.records));
  std::vector<process*> ready;  // arrived, with work left, in the order they would run
  ready.reserve(count.records);

  process* running = nullptr;  // the last tick's process while it has work left
  int ran = 0;
  for (int tick = 0; ran < ticks && unfinished > 0; ++tick) {
    ready.clear();
    for (process* p = queue; p != nullptr; p = p->next) {
      if (p->burst != 0 && p->arrival <= tick) ready.push_back(p);
    }
    if (ready.empty()) {
      writeIdleTick();
      continue;
    }
    std::sort(ready.begin(), ready.end(), runsBefore);
    // The running process keeps the processor unless another has strictly
    // less time left (SRTF), or until it finishes (SJF).
    if (running == nullptr || (preemptive && ready.front()->burst < running->burst)) {
      running = ready.front();
    }

    char* out = putRunning(text.data(), ids, running->id);
    bool listed = false;
    for (const process* p : ready) {
      if (p == running) continue;
      if (!listed) {
        out = putText(out, trace::kReadyQueue);
        listed = true;
      }
      out = ids.putEntry(out, p->id);
    }
    writeTick(text.data(), out);

    ++ran;
    if (--running->burst == 0) {
      --unfinished;
      running = nullptr;
    }
  }
}

}  // namespace

void readyRTTextbook(int ticks) { runTextbookTicks(ticks, true); }

void readyJFTextbook(int ticks) { runTextbookTicks(ticks, false); }
