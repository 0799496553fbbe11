#include "settled_ticks.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batched_output.h"
#include "last_group_turn.h"
#include "process_queue.h"
#include "trace_format.h"

// Why a tick can be written from a few ready-made texts.
//
// Once the list is settled (see `settledAt`), every process with work left has
// the same arrival after ageing, so the ordering ranks them by time left
// alone, and the keys already ascend when it runs: `sort` then only moves ids
// among records of equal key (`orderInOrderList` in process_queue.cpp). Call a
// run of equal keys a group. Each ordering
// 1. reverses every group but the last where it stands, and
// 2. turns the last group (the most time left): it is read again from its
//    element `lastGroupTurn(p, m)` = (2 - p) mod m on (last_group_turn.h),
//    where m is its size and p its first position in the list, counted from
//    0, finished records included. When no process waits, the last group is a
//    single record and the turn does nothing.
// Ageing changes every key with work left alike, and a process that finishes
// gets an arrival no finished record has, so no process ever joins a group. A
// tick changes only the running process, the front of the first group with
// work left: it leaves that group if others share it, and either finishes,
// joining the end of the finished records, or stands alone in front with one
// tick less left.
//
// Invariant, at the start of every tick: the list is the finished records,
// then the running process if it has work left, then the groups by ascending
// time left, each a fixed set of ids in the order `Group::at` gives, which is
// some turn of them in one direction or the other. Each direction's text,
// written twice over, holds every turn as one contiguous slice. The records
// themselves are brought up to date once, at the end (`writeBack`).
//
// Worked example (a test holds it): A has 1 tick left; B C D have 2; E F G
// have 3. The list is A B C D E F G; the last group, E F G, starts at position
// 4 of 7, so each ordering reads it again from element (2 - 4) mod 3 = 1.
//   tick 0: A runs; ready queue  B C D E F G.  A finishes.
//           Ordering: B C D reversed to D C B; E F G turned to F G E.
//   tick 1: D runs; ready queue  C B F G E.  D leaves its group, 1 tick left.
//           Ordering: C B reversed to B C (D, alone, stays); G E F.
//   tick 2: D runs; ready queue  B C G E F.  D finishes.
//           Ordering: B C reversed to C B; E F G.
//   tick 3: C runs; ready queue  B E F G.

namespace {

// Ready-queue texts of some ids written twice over, and where each id's text
// starts in the first copy: in the second it starts as far again.
struct Texts {
  std::string bytes;
  std::vector<std::size_t> starts;  // one per id, then the first copy's end

  // Becomes the texts of `ids`, twice over.
  void makeOf(const std::vector<int>& ids, const IdTexts& texts) {
    char entry[IdText::kSize];
    for (const int id : ids) {
      starts.push_back(bytes.size());
      bytes.append(entry, static_cast<std::size_t>(texts.putEntry(entry, id) - entry));
    }
    starts.push_back(bytes.size());
    bytes.append(bytes);
  }

  // Where the text at place `i` (up to twice the number of ids) starts.
  std::size_t start(std::size_t i) const {
    const std::size_t size = starts.size() - 1;
    return i <= size ? starts[i] : starts[i - size] + starts[size];
  }

  // The texts at places `first` to `last` - 1.
  std::string_view slice(std::size_t first, std::size_t last) const {
    const std::size_t from = start(first);
    return std::string_view(bytes.data() + from, start(last) - from);
  }

  // Becomes the texts at places `first` to `last` - 1 of `from`, twice over.
  void copySlice(const Texts& from, std::size_t first, std::size_t last) {
    const std::string_view once = from.slice(first, last);
    bytes.assign(once).append(once);
    starts.resize(last - first + 1);
    const std::size_t base = from.start(first);
    for (std::size_t i = first; i <= last; ++i) {
      starts[i - first] = from.start(i) - base;
    }
  }
};

// Room kept for a group's texts and ids as they are made again.
struct Spare {
  Texts forward;
  Texts backward;
  std::vector<int> ids;
};

// One group: processes with the same time left, in the order the list holds
// them. That order is a turn of `ids_` in one direction or the other; the
// texts of both directions are kept twice over, so that every turn is one
// slice of them: only for speed.
class Group {
 public:
  Group(int left, const std::vector<int>& ids, const IdTexts& texts) : left_(left), ids_(ids) {
    forward_.makeOf(ids_, texts);
    backward_.makeOf(std::vector<int>(ids_.rbegin(), ids_.rend()), texts);
  }

  int left() const { return left_; }
  std::size_t size() const { return ids_.size(); }

  // The id at place `i` of the group's order.
  int at(std::size_t i) const {
    const std::size_t k = (offset_ + i) % size();
    return reversed_ ? ids_[size() - 1 - k] : ids_[k];
  }
  int front() const { return at(0); }

  // The ready-queue text of the group's order.
  std::string_view text() const { return current().slice(offset_, offset_ + size()); }

  // The order read backwards.
  void reverse() {
    reversed_ = !reversed_;
    offset_ = offset_ == 0 ? 0 : size() - offset_;
  }

  // The order read again from its place `places` (below the size) on.
  void turn(std::size_t places) {
    offset_ += places;
    offset_ -= offset_ >= size() ? size() : 0;
  }

  // The front leaves the group, which keeps at least one id: its order from
  // place 1 on becomes the new forward order. Both texts are copied from
  // slices of the old ones. Say the ids are E F G and the order is F G E,
  // read forwards from place 1: what is left, G E, is places 2 and 3 of the
  // forward text E F G E F G; read backwards, E G, it is places 2 and 3 of
  // the backward text G F E G F E, where the order read backwards (E G F)
  // starts, without the old front. The texts are made in `spare`, which gets
  // the old ones, so that their room is used again: only for speed.
  void dropFront(Spare& spare) {
    const std::size_t count = size();
    spare.ids.resize(count - 1);
    for (std::size_t i = 1; i < count; ++i) {
      spare.ids[i - 1] = at(i);
    }
    const std::size_t backwards = offset_ == 0 ? 0 : count - offset_;
    spare.forward.copySlice(current(), offset_ + 1, offset_ + count);
    spare.backward.copySlice(other(), backwards, backwards + count - 1);
    std::swap(forward_, spare.forward);
    std::swap(backward_, spare.backward);
    std::swap(ids_, spare.ids);
    reversed_ = false;
    offset_ = 0;
  }

 private:
  const Texts& current() const { return reversed_ ? backward_ : forward_; }
  const Texts& other() const { return reversed_ ? forward_ : backward_; }

  int left_;
  std::vector<int> ids_;
  Texts forward_;
  Texts backward_;
  bool reversed_ = false;
  std::size_t offset_ = 0;
};

// A process that finished on the way, and its arrival then.
struct Finished {
  int id;
  int arrival;
};

// The process on the processor: it stands alone in front of the groups.
struct Running {
  int id;
  int left;
};

// Leaves the list as `sort` would have left it after the same ticks. The
// finished records that stood first were never touched, but each ordering
// reversed every group of equal keys among them.
void writeBack(const std::vector<process*>& places, std::size_t finishedAtStart, bool reversedOdd,
               const std::vector<Finished>& finished, const Running* running,
               const std::vector<Group>& groups, int arrival) {
  if (reversedOdd) {
    for (std::size_t first = 0; first < finishedAtStart;) {
      std::size_t last = first + 1;
      while (last < finishedAtStart && places[last]->arrival == places[first]->arrival) {
        ++last;
      }
      for (std::size_t i = first, j = last - 1; i < j; ++i, --j) {
        std::swap(places[i]->id, places[j]->id);
      }
      first = last;
    }
  }
  std::size_t at = finishedAtStart;
  const auto store = [&places, &at](int arrivalThen, int left, int id) {
    process& p = *places[at++];
    p.arrival = arrivalThen;
    p.burst = left;
    p.id = id;
  };
  for (const Finished& f : finished) {
    store(f.arrival, 0, f.id);
  }
  if (running != nullptr) {
    store(arrival, running->left, running->id);
  }
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    for (std::size_t i = 0; i < group->size(); ++i) {
      store(arrival, group->left(), group->at(i));
    }
  }
}

}  // namespace

bool settledAt(int tick) {
  bool waiting = false;  // a record with work left was seen
  const process* previous = nullptr;
  for (const process* p = queue; p != nullptr; previous = p, p = p->next) {
    if (p->burst == 0) {
      if (waiting || p->arrival > tick) {
        return false;
      }
    } else if (p->burst < 0 || p->arrival != tick) {
      return false;
    } else {
      waiting = true;
    }
    if (previous != nullptr &&
        std::make_pair(p->arrival, p->burst) < std::make_pair(previous->arrival, previous->burst)) {
      return false;
    }
  }
  return true;
}

void runSettledTicks(int tick, int ticks, const IdTexts& ids) {
  std::vector<process*> places;
  for (process* p = queue; p != nullptr; p = p->next) {
    places.push_back(p);
  }
  const std::size_t finishedAtStart = static_cast<std::size_t>(
      std::find_if(places.begin(), places.end(), [](const process* p) { return p->burst != 0; }) -
      places.begin());
  std::size_t unfinished = places.size() - finishedAtStart;

  // The groups, the last one (most time left) first, so that the first, whose
  // front runs next, is at the back.
  std::vector<Group> groups;
  for (std::size_t last = places.size(); last > finishedAtStart;) {
    std::size_t first = last - 1;
    while (first > finishedAtStart && places[first - 1]->burst == places[last - 1]->burst) {
      --first;
    }
    std::vector<int> members;
    for (std::size_t i = first; i < last; ++i) {
      members.push_back(places[i]->id);
    }
    groups.emplace_back(places[last - 1]->burst, std::move(members), ids);
    last = first;
  }

  std::vector<Finished> finished;
  Running running{0, 0};
  bool busy = false;  // `running` has work left
  Spare spare;
  BatchedOutput out;
  const int start = tick;
  for (; tick < ticks && unfinished > 0; ++tick) {
    if (!busy) {
      // The front of the first group starts and leaves its group.
      Group& first = groups.back();
      running = {first.front(), first.left()};
      busy = true;
      if (first.size() > 1) {
        first.dropFront(spare);
      } else {
        groups.pop_back();
      }
    }

    char line[trace::kRunningLength + IdText::kSize + 1];
    char* end = std::copy_n(trace::kRunning, trace::kRunningLength, line);
    end = ids.putNumber(end, running.id);
    *end++ = '\n';
    out.put(std::string_view(line, static_cast<std::size_t>(end - line)));
    if (!groups.empty()) {
      out.put(trace::kReadyQueue);
      for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        out.put(group->text());
      }
    }
    out.put(trace::kTickEnd);
    out.endTick();

    // The running process works one tick; ageing moves every arrival to
    // tick + 1, a finished process's included.
    if (--running.left == 0) {
      finished.push_back({running.id, tick + 1});
      busy = false;
      --unfinished;
    }

    // The ordering: the running process, alone, stays where it is.
    for (std::size_t g = 1; g < groups.size(); ++g) {
      groups[g].reverse();
    }
    if (!groups.empty()) {
      // The last group stands at the end of the list.
      const std::size_t size = groups.front().size();
      groups.front().turn(lastGroupTurn(places.size() - size, size));
    }
  }
  out.flush();
  writeBack(places, finishedAtStart, (tick - start) % 2 == 1, finished, busy ? &running : nullptr,
            groups, tick);
}
