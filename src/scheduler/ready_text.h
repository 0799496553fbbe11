#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "id_texts.h"

// The ready queue's text, kept as processes enter and leave the queue rather
// than written entry by entry on every tick, with room before it for the
// tick's first lines and after it for the tick's end, so that a whole tick is
// one slice of it: only for speed.
//
// Invariant: bytes [begin, end) are the entries " <id> |" of the waiting
// processes in queue order; there are at least kLead bytes before `begin`
// and kTail after `end`. What lies outside [begin, end) is free: a process
// that leaves the front only moves `begin` on, one that joins the back is
// written at `end`, one that joins in between moves the shorter side aside.
// When the back runs out of room the text moves to the front of the buffer,
// which holds twice the widest queue, so that this happens at most once per
// queue's worth of entries that left.
//
// Worked example, round robin with quantum 1 over P1 P2 P3, P1 running:
//   text " 2 | 3 |"  tick "Running Process:1\nReady Queue:  2 | 3 |\n\n"
//   P1's quantum ends: " 1 |" is written at `end`; P2 starts: `begin` moves
//   past " 2 |". text " 3 | 1 |", and the tick's first lines are written
//   just before it, over what P2's entry was:
//   tick "Running Process:2\nReady Queue:  3 | 1 |\n\n".
// Each tick costs the few bytes that changed, however long the queue.
class ReadyText {
 public:
  // Room for a queue whose entries take at most `widest` bytes.
  ReadyText(std::size_t widest, const IdTexts& ids);

  bool empty() const { return begin_ == end_; }

  // The bytes of the entries.
  std::size_t size() const { return end_ - begin_; }

  // The entry of `id` leaves the front.
  void popFront(int id) { begin_ += ids_.entrySize(id); }

  // The entry of `id` joins the back.
  void pushBack(int id);

  // The entry of `id` joins at byte `offset` of the entries, where an entry
  // starts or at the end.
  void insert(std::size_t offset, int id);

  // Empties the queue.
  void clear() { begin_ = end_ = kLead; }

  // A whole tick on which `running` runs with this queue behind it. Valid
  // until the queue next changes.
  std::string_view tick(int running);

 private:
  // Room for the tick's first lines: the running process's line and the ready
  // queue's heading.
  static constexpr std::size_t kLead = 64;
  // Room after the entries for the tick's end; an entry joining the back
  // needs IdText::kSize bytes, which the buffer holds on top.
  static constexpr std::size_t kTail = IdText::kSize;

  // Moves the entries to the front of the buffer.
  void compact();

  const IdTexts& ids_;
  std::vector<char> bytes_;
  std::size_t begin_ = kLead;
  std::size_t end_ = kLead;
};
