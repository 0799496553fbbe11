#pragma once

#include <cstddef>
#include <string_view>

namespace report {

// Ready queues compared as text, many bytes at a time (only for speed: see
// RunReader::turnedQueue()).

// How many bytes `a` and `b` share from their start.
std::size_t sharedLength(std::string_view a, std::string_view b);

// Where in `queue`, a ready queue's entries " <id> |", the entry `entry`
// starts, looked for from `from` up to `until` (inclusive): a place where
// `entry` stands and after a bar or at the start. `entry` is a whole entry,
// its only bar its last byte, so that what is found is one of `queue`'s
// entries. npos when there is none there.
std::size_t findEntry(std::string_view queue, std::string_view entry, std::size_t from,
                      std::size_t until);

}  // namespace report
