#pragma once

#include <cstddef>

// Where `sort` reads the last group of equal keys (the largest key, M) again
// from, on a list whose keys already ascend: the group of `size` records that
// starts at position `first` (counted from 0) comes out as its old order read
// from its element (2 - first) mod size round. Both `sort` on a list in order
// and the settled tick loop, which never runs the ordering, rely on it.
//
// Why, in terms of the pairwise exchange (see process_queue.cpp, whose ring
// this is): pass 0 moves every value one place along and the last one to the
// head, so the group g[0..m) starts as the ring g[m-1], g[0], ..., g[m-2],
// at the head and at positions first+1 .. first+m-1, all consecutive. Turned
// by `first` passes to r[0..m), its values leave the ring in the order r[1],
// r[0], r[m-1], r[m-2], ..., r[3], each put ahead of those before it, and r[2]
// is left last. So the group comes out as r read from r[3] round: g read from
// g[(2 - first) mod m] round.
//
// Worked example: first 4, size 3 (E F G after A B C D): (2 - 4) mod 3 = 1, so
// E F G comes out as F G E.
constexpr std::size_t lastGroupTurn(std::size_t first, std::size_t size) {
  return (2 + size - first % size) % size;
}
